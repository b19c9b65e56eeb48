// The label check that follows each translation: every GOTO names a label
// defined exactly once, by a TAG or by the factor 1 of an ENDSR, and no
// label is defined twice. Labels made by phase two wrap after 999, so a
// program with that many blocks at one level would jump to the wrong place;
// here each such problem becomes an error at the source line it came from.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "driver/diagnostics.h"
#include "driver/linemap.h"
#include "driver/origin.h"

namespace krv {

class LabelCheck {
 public:
  // Each line of the translated program, in order, with where it came
  // from. Only its labels are kept; from the compile-time data on (the
  // first line beginning "**") lines are data and not looked at.
  // `at` is asked only for a line that uses a label.
  void line(std::string_view text, const std::function<Origin()>& at);
  // The problems found, as errors.
  void report(Diagnostics& diags) const;

 private:
  struct Use {
    std::uint32_t name;  // index in names_
    bool definition;     // TAG or ENDSR; else GOTO
  };
  void use(std::string_view name, bool definition, const std::function<Origin()>& at);

  std::vector<Use> uses_;
  std::vector<std::string> names_;  // each label once
  std::unordered_map<std::string, std::uint32_t> ids_;
  LineMap at_;  // where each use came from
  bool data_ = false;
};

}  // namespace krv
