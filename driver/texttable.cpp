/*
 * Gives equal texts one number by linear probing in a slot table whose entries lead back to the
 * kept texts.
 */
#include "driver/texttable.h"

#include <functional>

namespace krv::driver {

std::uint32_t TextTable::keep(std::string_view text) {
  // With 128 texts in 256 slots, 256 < 258 doubles the table first, even if `text` proves known;
  // the free slots left are what end both probing loops.
  if (slots_.size() < 2 * (size() + 1)) {
    // Twice as many slots (never more than half full), every text placed again.
    std::vector<std::uint32_t> grown(slots_.empty() ? 256 : 2 * slots_.size(), 0);
    slots_.swap(grown);
    std::size_t mask = slots_.size() - 1;
    for (std::uint32_t id = 0; id < size(); ++id) {
      std::size_t i = std::hash<std::string_view>{}((*this)[id]) & mask;
      while (slots_[i] != 0) i = (i + 1) & mask;
      slots_[i] = id + 1;
    }
  }
  std::size_t mask = slots_.size() - 1;
  for (std::size_t i = std::hash<std::string_view>{}(text)&mask;; i = (i + 1) & mask) {
    std::uint32_t slot = slots_[i];
    if (slot == 0) {
      auto id = static_cast<std::uint32_t>(size());
      bytes_.append(text);
      // This end is also the next text's start.
      starts_.push_back(static_cast<std::uint32_t>(bytes_.size()));
      slots_[i] = id + 1;
      return id;
    }
    if ((*this)[slot - 1] == text) return slot - 1;
  }
}

}  // namespace krv::driver
