#include "driver/intermediate.h"

namespace krv {

void MemoryIntermediate::write(std::string_view record, const Origin& origin) {
  text_.append(trimBlanks(record));
  ends_.push_back(text_.size());
  origins_.push(origin);
}

bool MemoryIntermediate::read(Record& record, Origin& origin) {
  if (next_ >= ends_.size()) return false;
  std::size_t start = next_ == 0 ? 0 : ends_[next_ - 1];
  record = Record(std::string_view(text_).substr(start, ends_[next_] - start));
  origin = origins_.at(next_);
  ++next_;
  return true;
}

}  // namespace krv
