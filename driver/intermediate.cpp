#include "driver/intermediate.h"

namespace krv::driver {

void MemoryIntermediate::write(std::string_view record, const Origin& origin) {
  text_.append(trimBlanks(record));
  ends_.push_back(text_.size());
  origins_.push(origin);
}

bool MemoryIntermediate::read(recfile::Record& record, Origin& origin) {
  if (next_ >= ends_.size()) return false;
  std::size_t start = next_ == 0 ? 0 : ends_[next_ - 1];
  record = recfile::Record(std::string_view(text_).substr(start, ends_[next_] - start));
  origin = origins_.at(next_);
  ++next_;
  return true;
}

}  // namespace krv::driver

namespace krv::driver {

void RecordPipe::write(std::string_view record, const Origin& origin) {
  writing_.text.append(trimBlanks(record));
  writing_.ends.push_back(static_cast<std::uint32_t>(writing_.text.size()));
  writing_.origins.push_back(origin);
  if (writing_.ends.size() >= kBatchRecords) handOver();
}

void RecordPipe::handOver() {
  std::unique_lock<std::mutex> hold(m_);
  changed_.wait(hold, [this] { return cancelled_ || waiting_.size() < kBatchesWaiting; });
  if (cancelled_) {
    writing_.clear();
    return;
  }
  waiting_.push_back(std::move(writing_));
  if (!spare_.empty()) {
    writing_ = std::move(spare_.back());
    spare_.pop_back();
  }
  writing_.clear();
  hold.unlock();
  changed_.notify_all();
}

void RecordPipe::close() {
  if (!writing_.ends.empty()) handOver();
  {
    std::lock_guard<std::mutex> hold(m_);
    closed_ = true;
  }
  changed_.notify_all();
}

bool RecordPipe::read(recfile::Record& record, Origin& origin) {
  if (next_ >= reading_.ends.size()) {
    std::unique_lock<std::mutex> hold(m_);
    changed_.wait(hold, [this] { return cancelled_ || closed_ || !waiting_.empty(); });
    if (cancelled_ || waiting_.empty()) return false;
    reading_.clear();
    spare_.push_back(std::move(reading_));
    reading_ = std::move(waiting_.front());
    waiting_.pop_front();
    next_ = 0;
    hold.unlock();
    changed_.notify_all();
  }
  std::size_t start = next_ == 0 ? 0 : reading_.ends[next_ - 1];
  record =
      recfile::Record(std::string_view(reading_.text).substr(start, reading_.ends[next_] - start));
  origin = reading_.origins[next_];
  ++next_;
  return true;
}

void RecordPipe::cancel() {
  {
    std::lock_guard<std::mutex> hold(m_);
    cancelled_ = true;
    waiting_.clear();
  }
  changed_.notify_all();
}

}  // namespace krv::driver
