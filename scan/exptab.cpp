#include "scan/exptab.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace krv {

namespace {

// True when a tab stands among the n characters, tested eight at a time: a
// byte of the word XOR tabs is zero exactly where a tab stands.
bool hasTab(const char* p, std::size_t n) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL, kHigh = 0x8080808080808080ULL;
  constexpr std::uint64_t kTabs = kOnes * '\t';
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t x;
    std::memcpy(&x, p + i, sizeof x);
    x ^= kTabs;
    if (((x - kOnes) & ~x & kHigh) != 0) return true;
  }
  for (; i < n; ++i)
    if (p[i] == '\t') return true;
  return false;
}

}  // namespace

void EXPTAB(char* line, std::size_t n) {
  // The common case: no tab anywhere, so nothing moves. A tab is no blank,
  // so none found in the whole line means none before its last non-blank.
  if (!hasTab(line, n)) return;
  std::size_t last = n;  // one past the last non-blank character
  while (last > 0 && line[last - 1] == ' ') --last;

  char out[256];
  std::vector<char> big;
  char* o = out;
  if (n > sizeof out) {
    big.assign(n, ' ');
    o = big.data();
  } else {
    std::memset(o, ' ', n);
  }
  std::size_t k = 0;  // columns filled
  for (std::size_t i = 0; i < last && k < n; ++i) {
    if (line[i] == '\t') {
      k += 8 - k % 8;  // a tab at a stop still writes 8 blanks
      if (k > n) k = n;
    } else {
      o[k++] = line[i];
    }
  }
  std::memcpy(line, o, n);
}

}  // namespace krv
