#include "driver/outputstage.h"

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

void OutputStage::line(std::string_view text) {
  text = trimBlanks(text);
  // A block is handed over before a line would take it past its size, so
  // that its memory, reserved once, never grows.
  if (filling_.text.size() + text.size() + 2 > kBlockBytes && !filling_.ends.empty()) handOver();
  if (fresh_) {
    filling_.origins.push_back(*current_);
    fresh_ = false;
  }
  if (filling_.text.capacity() < kBlockBytes) filling_.text.reserve(kBlockBytes);
  filling_.text.append(text);
  filling_.ends.push_back(static_cast<std::uint32_t>(filling_.text.size()));
  filling_.sources.push_back(static_cast<std::uint32_t>(filling_.origins.size() - 1));
  filling_.text.append("\r\n");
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
    while (queue_.take(block)) {
      output_.lines(block.text);
      std::size_t start = 0;
      for (std::size_t i = 0; i < block.ends.size(); ++i) {
        labels_.line(std::string_view(block.text).substr(start, block.ends[i] - start),
                     block.origins[block.sources[i]]);
        start = block.ends[i] + 2;
      }
    }
  } catch (...) {
    fault_ = std::current_exception();
    queue_.cancel();
  }
}

}  // namespace krv::driver
