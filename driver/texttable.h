// Texts kept once each, one after the other in one block of memory, each
// known by the number it got when first kept. A report of a program whose
// labels wrap keeps a text or two for every label; kept so, each costs its
// bytes and a few more, not a string and a hash node of its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace krv::driver {

class TextTable {
 public:
  // The number of `text`, kept now if it is new.
  std::uint32_t keep(std::string_view text);
  std::string_view operator[](std::uint32_t id) const {
    return std::string_view(bytes_).substr(starts_[id], starts_[id + 1] - starts_[id]);
  }
  std::size_t size() const { return starts_.size() - 1; }

 private:
  std::string bytes_;                     // every text, one after the other
  std::vector<std::uint32_t> starts_{0};  // where each begins; the last: the end
  std::vector<std::uint32_t> slots_;      // open addressing: a number + 1, or 0 (free)
};

}  // namespace krv::driver
