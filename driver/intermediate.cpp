#include "driver/intermediate.h"

namespace krv {

void MemoryIntermediate::write(std::string_view record, const Origin& origin) {
  lines_.emplace_back(trimBlanks(record));
  origins_.push_back(origin);
}

bool MemoryIntermediate::read(Record& record, Origin& origin) {
  if (next_ >= lines_.size()) return false;
  record = Record(lines_[next_]);
  origin = origins_[next_];
  ++next_;
  return true;
}

}  // namespace krv
