#include "driver/outputstage.h"

#include <cstring>
#include <memory>
#include <utility>

#include "recfile/columns.h"

namespace krv::driver {

OutputStage::OutputStage(WholeFile& output, LabelCheck& labels, const Origin* const& current)
    : output_(output), labels_(labels), current_(current), thread_([this] { run(); }) {}

OutputStage::~OutputStage() {
  if (!thread_.joinable()) return;
  queue_.close();
  thread_.join();
}

void OutputStage::line(std::string_view text, logic::LineKind kind) {
  // A numbered line comes whole, its blanks dropped once it is numbered.
  if (kind != logic::LineKind::kNumbered) text = trimBlanks(text);
  // A block is handed over before a line would take it past its size, so
  // that its memory, made once, never grows.
  if (filling_.size + text.size() > kBlockBytes && !filling_.ends.empty()) handOver();
  if (fresh_) {
    filling_.origins.push_back(*current_);
    fresh_ = false;
  }
  std::size_t need = filling_.size + text.size();
  if (need > filling_.room) {
    // Made once for a block; larger only for a line longer than a block.
    std::size_t room = need > kBlockBytes ? need : kBlockBytes;
    auto bytes = std::make_unique_for_overwrite<char[]>(room);
    if (filling_.size > 0) std::memcpy(bytes.get(), filling_.bytes.get(), filling_.size);
    filling_.bytes = std::move(bytes);
    filling_.room = room;
  }
  // Phase two has just written the line in 16-byte stores: read in pieces
  // of 16 it is read at once, where the library's copy reads wider pieces
  // that straddle two of them and wait for both to land.
  copyInPieces(filling_.bytes.get() + filling_.size, text.data(), text.size());
  filling_.size = need;
  filling_.ends.push_back(static_cast<std::uint32_t>(need));
  filling_.kinds.push_back(kind);
  filling_.sources.push_back(static_cast<std::uint32_t>(filling_.origins.size() - 1));
}

void OutputStage::handOver() {
  queue_.put(filling_);
  fresh_ = true;  // each block starts with the record's origin
}

void OutputStage::finish() {
  if (!filling_.ends.empty()) handOver();
  queue_.close();
  if (thread_.joinable()) thread_.join();
  if (fault_) std::rethrow_exception(std::exchange(fault_, nullptr));
}

void OutputStage::run() {
  try {
    Block block;
    int sequence = 0;  // numbered lines so far, shown modulo 10000, as phase two counts them
    char numbered[80];
    while (queue_.take(block)) {
      std::size_t start = 0;
      for (std::size_t i = 0; i < block.ends.size(); ++i) {
        std::string_view text = block.text().substr(start, block.ends[i] - start);
        start = block.ends[i];
        if (block.kinds[i] == logic::LineKind::kNumbered) {
          sequence = (sequence + 1) % 10000;
          const char* columns = text.data();
          char padded[80];
          if (text.size() < sizeof padded) {
            // Shorter than the 80 columns a pass hands over: blank-padded.
            std::memset(padded, ' ', sizeof padded);
            std::memcpy(padded, text.data(), text.size());
            columns = padded;
          }
          text = logic::numberedLine(columns, sequence, numbered);
        } else if (block.kinds[i] == logic::LineKind::kCounted) {
          sequence = (sequence + 1) % 10000;
        }
        output_.line(text);
        labels_.line(text, block.origins[block.sources[i]]);
      }
    }
  } catch (...) {
    fault_ = std::current_exception();
    queue_.cancel();
  }
}

}  // namespace krv::driver
