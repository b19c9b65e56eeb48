#include "scan/exptab.h"

#include <cstring>
#include <vector>

namespace krv::scan {

void EXPTAB(char* line, std::size_t n) {
  // The common case: no tab anywhere, so nothing moves. A tab is no blank,
  // so none found in the whole line means none before its last non-blank.
  if (!containsByte(line, n, '\t')) return;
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

}  // namespace krv::scan
