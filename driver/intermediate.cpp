#include "driver/intermediate.h"

#include "driver/recordcopy.h"

namespace krv::driver {

void MemoryIntermediate::write(std::string_view record, const Origin& origin) {
  text_.append(trimBlanks(record));
  ends_.push_back(text_.size());
  origins_.push(origin);
}

bool MemoryIntermediate::read(recfile::Record& record, Origin& origin) {
  if (next_ >= ends_.size()) return false;
  std::size_t start = next_ == 0 ? 0 : ends_[next_ - 1];
  record.set(1, recfile::Record::kSize,
             std::string_view(text_).substr(start, ends_[next_] - start));
  origin = origins_.at(next_);
  ++next_;
  return true;
}

}  // namespace krv::driver

namespace krv::driver {

namespace {

// How far ahead of phase one's stores a batch's text is asked for.
constexpr std::size_t kOwnAheadBytes = 512;

}  // namespace

void RecordPipe::write(std::string_view record, const Origin& origin) {
  // A spare batch was last read on phase two's core: its lines are asked
  // for a little ahead of the stores that fill them.
  std::size_t n = writing_.ends.size();
  if (writing_.text.size() + kOwnAheadBytes < writing_.text.capacity())
    ownAhead(writing_.text.data() + writing_.text.size() + kOwnAheadBytes);
  if (n % 16 == 0 && n + 64 < writing_.ends.capacity()) ownAhead(writing_.ends.data() + n + 64);
  if (n + 8 < writing_.origins.capacity()) ownAhead(writing_.origins.data() + n + 8);
  writing_.text.append(trimBlanks(record));
  writing_.ends.push_back(static_cast<std::uint32_t>(writing_.text.size()));
  writing_.origins.push_back(origin);
  if (writing_.ends.size() >= kBatchRecords) handOver();
}

void RecordPipe::handOver() {
  writing_.text.append(kRecordSlack, ' ');  // read past the last record, never used
  queue_.put(writing_);
}

void RecordPipe::close() {
  if (!writing_.ends.empty()) handOver();
  queue_.close();
}

bool RecordPipe::read(recfile::Record& record, Origin& origin) {
  const Origin* at = nullptr;
  if (!read(record, at)) return false;
  origin = *at;
  return true;
}

bool RecordPipe::read(recfile::Record& record, const Origin*& origin) {
  while (next_ >= reading_.ends.size()) {
    if (!queue_.take(reading_)) return false;
    next_ = 0;
  }
  std::size_t start = next_ == 0 ? 0 : reading_.ends[next_ - 1];
  std::size_t length = reading_.ends[next_] - start;
  // A record filled before is blank past its last text already; records
  // are short, so most of its 256 positions need no store.
  putRecord(record, std::string_view(reading_.text).substr(start, length),
            &record == filled_ ? filledTo_ : recfile::Record::kSize);
  filled_ = &record;
  filledTo_ = length;
  origin = &reading_.origins[next_];
  ++next_;
  return true;
}

}  // namespace krv::driver
