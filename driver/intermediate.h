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

#include "driver/linemap.h"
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

// All records in one block of memory, with a LineMap beside them.
class MemoryIntermediate : public Intermediate {
 public:
  void write(std::string_view record, const Origin& origin) override;
  bool read(Record& record, Origin& origin) override;

 private:
  std::string text_;               // the records one after the other
  std::vector<std::size_t> ends_;  // where each record ends in text_
  LineMap origins_;
  std::size_t next_ = 0;
};

}  // namespace krv
