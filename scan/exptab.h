// EXPTAB: the tab characters of a source line become blanks up to the next
// tab stop, before any column of the line is read. Stops are every 8
// columns, so the character after a tab lands in column 9, 17, 25, ... 73.
#pragma once

#include <cstddef>

#include "analyser/calcline.h"

namespace krv::scan {

// Expands the tabs of the n characters at `line` in place. Trailing blanks
// are not examined; text pushed beyond the last column is lost.
void EXPTAB(char* line, std::size_t n);

// Most lines hold no tab: the test of the whole line, of a size known
// here, is made in line before any call.
inline void EXPTAB(analyser::StmtLine& line) {
  if (containsByte(line.data(), analyser::StmtLine::kSize, '\t'))
    EXPTAB(line.data(), analyser::StmtLine::kSize);
}

}  // namespace krv::scan
