// The intermediate program between the two passes, as krv keeps it: phase
// one writes records, phase two reads them back in the same order. Each
// record carries its Origin, the line map that ties it to the source.
//
// The passes only ever see write and read, so the store behind them can be
// memory, a file, or a stream between two threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "driver/blockqueue.h"
#include "driver/linemap.h"
#include "driver/origin.h"
#include "recfile/linefile.h"

namespace krv::driver {

class Intermediate {
 public:
  virtual ~Intermediate() = default;
  // One record as phase one writes it (trailing blanks are not kept).
  virtual void write(std::string_view record, const Origin& origin) = 0;
  // The next record, blank-padded, and where it came from; false at the end.
  virtual bool read(recfile::Record& record, Origin& origin) = 0;
};

// All records in one block of memory, with a LineMap beside them.
class MemoryIntermediate : public Intermediate {
 public:
  void write(std::string_view record, const Origin& origin) override;
  bool read(recfile::Record& record, Origin& origin) override;

 private:
  std::string text_;               // the records one after the other
  std::vector<std::size_t> ends_;  // where each record ends in text_
  LineMap origins_;
  std::size_t next_ = 0;
};

// Records handed from phase one on one thread to phase two on another, in
// batches through a BlockQueue: memory stays the same however long the
// program is.
class RecordPipe : public Intermediate {
 public:
  static constexpr std::size_t kBatchRecords = 2048;
  static constexpr std::size_t kBatchesWaiting = 4;

  // Phase one's side.
  void write(std::string_view record, const Origin& origin) override;
  void close();  // no more records: phase two sees the end after the last

  // Phase two's side. A record handed to read again must be as the last
  // read left it: only the positions that held text are blanked again.
  bool read(recfile::Record& record, Origin& origin) override;
  // The same without a copy of the origin: `origin` is pointed at it, which
  // stays as it is until the next read.
  bool read(recfile::Record& record, const Origin*& origin);
  // Phase two takes no more records: what is waiting and whatever phase one
  // still writes is dropped, so phase one never waits for it.
  void cancel() { queue_.cancel(); }

 private:
  struct Batch {
    std::string text;                 // the records one after the other
    std::vector<std::uint32_t> ends;  // where each record ends in text
    std::vector<Origin> origins;
    void clear() {
      text.clear();
      ends.clear();
      origins.clear();
    }
  };

  void handOver();

  BlockQueue<Batch> queue_{kBatchesWaiting};
  alignas(kLineBytes) Batch writing_;  // phase one's own
  alignas(kLineBytes) Batch reading_;  // phase two's own
  std::size_t next_ = 0;
  const recfile::Record* filled_ = nullptr;  // the record the last read filled
  std::size_t filledTo_ = 0;                 // its positions past this were blank
};

}  // namespace krv::driver
