#include "driver/sourcereader.h"

#include <string_view>
#include <utility>

namespace krv::driver {

SourceReader::SourceReader(SourceFile& source) : source_(source) {
  thread_ = std::thread([this] { read(); });
}

SourceReader::~SourceReader() {
  stop();
}

void SourceReader::read() {
  try {
    std::string_view line;
    // Room for the most a block holds, made once for each block: grown
    // line by line, the text would double past it.
    constexpr std::size_t kMost = kBlockBytes + recfile::kRecordLength + kRecordSlack;
    while (!stopping_.load(std::memory_order_relaxed) && source_.nextLine(line)) {
      if (writing_.text.capacity() < kMost) writing_.text.reserve(kMost);
      writing_.text.append(line);
      writing_.ends.push_back(static_cast<std::uint32_t>(writing_.text.size()));
      if (writing_.ends.size() >= kBlockLines || writing_.text.size() >= kBlockBytes) handOver();
    }
    if (!writing_.ends.empty()) handOver();
  } catch (...) {
    fault_ = std::current_exception();
  }
  queue_.close();
}

void SourceReader::handOver() {
  writing_.text.append(kRecordSlack, ' ');  // read past the last line, never used
  queue_.put(writing_);
}

bool SourceReader::takeBlock() {
  while (next_ >= reading_.ends.size()) {
    if (!queue_.take(reading_)) return false;
    next_ = 0;
  }
  return true;
}

void SourceReader::stop() {
  if (!thread_.joinable()) return;
  stopping_.store(true, std::memory_order_relaxed);
  queue_.cancel();
  thread_.join();
}

void SourceReader::finish() {
  stop();
  if (fault_) std::rethrow_exception(std::exchange(fault_, nullptr));
}

}  // namespace krv::driver
