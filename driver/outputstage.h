// The last stages of a file-mode translation: the lines phase two writes
// are handed over in blocks to a thread of their own, which numbers them
// and writes them to the output file, and then hands each block on to a
// thread that runs the label check over it, so that phase two's thread does
// nothing but the pass and neither of the others holds it up.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "driver/blockqueue.h"
#include "driver/labelcheck.h"
#include "driver/origin.h"
#include "driver/outputfile.h"
#include "logic/linewriter.h"

namespace krv::driver {

class OutputStage final : public logic::LineStage {
 public:
  static constexpr std::size_t kBlockBytes = 1 << 16;
  static constexpr std::size_t kBlockLines = 4096;  // more than the numbered lines of a block
  // Room for what phase two writes while the writer is held up (a write
  // the system makes wait, a late wake-up), so phase two itself never is.
  static constexpr std::size_t kBlocksWaiting = 8;

  // The stage's thread starts here; `output` and `labels` are its own until
  // finish(). `current` points at where the record phase two handles came
  // from.
  OutputStage(WholeFile& output, LabelCheck& labels, const Origin* const& current);
  OutputStage(const OutputStage&) = delete;
  OutputStage& operator=(const OutputStage&) = delete;
  ~OutputStage();  // as finish(), a failure dropped

  // Phase two's side: a record read (`current` has changed), and each line
  // it writes, numbered here as its kind says.
  void record() { fresh_ = true; }
  void line(std::string_view text, logic::LineKind kind) override;
  // The last lines handed over, and the thread's end waited for; a failure
  // it met is thrown here.
  void finish();

 private:
  struct Block {
    struct Line {
      std::uint32_t end;     // where the line ends in the text
      std::uint16_t source;  // its index in origins
      logic::LineKind kind;
    };
    // The lines as handed over, one after the other, in `size` bytes of a
    // room of `room` made at first use, and `count` of them in `lines`,
    // made at first use for kBlockLines. Phase two's lines are copied in
    // the pieces it wrote them in (see line()).
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
    std::size_t room = 0;
    std::unique_ptr<Line[]> lines;
    std::size_t count = 0;
    std::vector<Origin> origins;  // the records the lines came from
    std::string_view text() const { return std::string_view(bytes.get(), size); }
    void clear() {
      size = 0;
      count = 0;
      origins.clear();
    }
  };
  void handOver();
  void run();
  void check();
  static std::string_view shown(const Block& block, std::size_t i, std::size_t start, int& sequence,
                                char* out);

  WholeFile& output_;
  LabelCheck& labels_;
  BlockQueue<Block> queue_{kBlocksWaiting};
  alignas(kLineBytes) Block filling_;         // phase two's own
  const Origin* const& current_;              // where the record phase two handles came from
  bool fresh_ = true;                         // current_ is not yet in filling_
  BlockQueue<Block> checks_{kBlocksWaiting};  // from the writer to the label check
  alignas(kLineBytes) std::thread thread_;    // the writer
  std::thread checkThread_;                   // the label check
  std::exception_ptr fault_, checkFault_;
};

}  // namespace krv::driver
