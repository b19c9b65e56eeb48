#include "driver/sourcereader.h"

#include <string_view>
#include <utility>

#include "driver/recordcopy.h"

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
    while (!stopping_.load(std::memory_order_relaxed) && source_.nextLine(line)) {
      writing_.text.append(line);
      writing_.ends.push_back(static_cast<std::uint32_t>(writing_.text.size()));
      if (writing_.ends.size() >= kBlockLines) handOver();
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

bool SourceReader::next(recfile::Record& record) {
  while (next_ >= reading_.ends.size()) {
    if (!queue_.take(reading_)) return false;
    next_ = 0;
  }
  std::size_t start = next_ == 0 ? 0 : reading_.ends[next_ - 1];
  putRecord(record, std::string_view(reading_.text).substr(start, reading_.ends[next_] - start));
  ++next_;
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
