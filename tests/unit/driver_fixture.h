// Lines of a translated program for the tests of krv's own pieces.
#pragma once

#include <string>
#include <string_view>

#include "analyser/calcline.h"

namespace krv::driver {

// A calculation line of the translated program, numbered 0001, without its
// trailing blanks.
inline std::string calc(std::string_view factor1, std::string_view op, std::string_view factor2) {
  analyser::CalcLine l;
  l.set(1, 4, "0001");
  l.put(analyser::calc::kFormType, 'C');
  l.set(analyser::calc::kFactor1, factor1);
  l.set(analyser::calc::kOperation, op);
  l.set(analyser::calc::kFactor2, factor2);
  return std::string(l.trimmed());
}

}  // namespace krv::driver
