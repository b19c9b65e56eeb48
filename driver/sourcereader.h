// The lines of a source read on a thread of their own while phase one
// translates the lines before them: the reads, the search for line ends
// and the check of each line are off phase one's thread, which takes the
// lines a block at a time.
//
// The reader stops where its SourceFile stops: at the end, or at a bad line,
// which is then the file's problem once the reader has finished. Stopped
// early, it reads no further than the block it is filling, so a later
// SourceFile::check goes on from there.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "driver/blockqueue.h"
#include "driver/recordcopy.h"
#include "driver/sourcefile.h"
#include "recfile/linefile.h"

namespace krv::driver {

class SourceReader {
 public:
  // A block goes over when it holds either many lines or many bytes; few
  // hand-overs, since each wakes the other thread, and memory the same
  // whatever the lengths of the lines.
  static constexpr std::size_t kBlockLines = 8192;
  static constexpr std::size_t kBlockBytes = 128 * 1024;
  static constexpr std::size_t kBlocksWaiting = 4;

  // Starts reading `source`, which is not touched from here on until finish().
  explicit SourceReader(SourceFile& source);
  SourceReader(const SourceReader&) = delete;
  SourceReader& operator=(const SourceReader&) = delete;
  ~SourceReader();

  // The next line as a record, as SourceFile::next gives it.
  bool next(recfile::Record& record) {
    if (next_ >= reading_.ends.size() && !takeBlock()) return false;
    std::size_t start = next_ == 0 ? 0 : reading_.ends[next_ - 1];
    putRecord(record, std::string_view(reading_.text).substr(start, reading_.ends[next_] - start));
    ++next_;
    return true;
  }
  // Stops the reading where it is and waits for it; a failure of the reading
  // thread is thrown here. Afterwards the source's problem() is its own.
  void finish();

 private:
  struct Block {
    std::string text;                 // the lines one after the other
    std::vector<std::uint32_t> ends;  // where each line ends in text
    void clear() {
      text.clear();
      ends.clear();
    }
  };

  void read();
  bool takeBlock();  // the next block with lines in it; false at the end
  void handOver();
  void stop();

  SourceFile& source_;
  BlockQueue<Block> queue_{kBlocksWaiting};
  std::atomic<bool> stopping_{false};
  std::exception_ptr fault_;
  alignas(kLineBytes) Block writing_;  // the reading thread's own
  alignas(kLineBytes) Block reading_;  // the taker's own
  std::size_t next_ = 0;
  std::thread thread_;
};

}  // namespace krv::driver
