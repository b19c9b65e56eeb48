// Where a line of a translation came from: the line of the user's file and,
// for a line taken from a member, the member and its record number there.
// krv keeps one for every intermediate record and every output line, so
// that each error is reported at the line the user wrote.
#pragma once

#include <string>

namespace krv::driver {

struct Origin {
  long line = 0;       // line of the source file, 1 for the first; 0 before any line
  std::string member;  // name of the member the line came from; empty outside members
  int memberLine = 0;  // its record number in the member (the MACRO line is 1)
};

}  // namespace krv::driver
