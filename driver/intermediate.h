// The intermediate program between the two passes, as krv keeps it: phase
// one writes records, phase two reads them back in the same order. Each
// record carries its Origin, the line map that ties it to the source.
//
// The passes only ever see write and read, so the store behind them can be
// memory (as here), a file, or a stream between two threads.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "driver/origin.h"
#include "recfile/linefile.h"

namespace krv {

class Intermediate {
 public:
  virtual ~Intermediate() = default;
  // One record as phase one writes it (trailing blanks are not kept).
  virtual void write(std::string_view record, const Origin& origin) = 0;
  // The next record, blank-padded, and where it came from; false at the end.
  virtual bool read(Record& record, Origin& origin) = 0;
};

class MemoryIntermediate : public Intermediate {
 public:
  void write(std::string_view record, const Origin& origin) override;
  bool read(Record& record, Origin& origin) override;
  // The records written, as lines of a file, for a kept intermediate.
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
  std::vector<Origin> origins_;
  std::size_t next_ = 0;
};

}  // namespace krv
