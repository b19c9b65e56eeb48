// Lines of a translated program for the tests of krv's own pieces.
#pragma once

#include <string>
#include <string_view>

#include "recfile/columns.h"

namespace krv::driver {

// A calculation line of the translated program, in its columns (sequence
// number 0001, C in 6, factor 1 from 18, the operation from 28, factor 2
// from 33), without its trailing blanks.
inline std::string calc(std::string_view factor1, std::string_view op, std::string_view factor2) {
  std::string l(74, ' ');
  l.replace(0, 4, "0001");
  l[5] = 'C';
  l.replace(17, factor1.size(), factor1);
  l.replace(27, op.size(), op);
  l.replace(32, factor2.size(), factor2);
  return std::string(trimBlanks(l));
}

}  // namespace krv::driver
