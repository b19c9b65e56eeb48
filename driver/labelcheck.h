// The label check that follows each translation: every GOTO names a label
// defined exactly once, by a TAG or by the factor 1 of an ENDSR, and no
// label is defined twice. Labels made by phase two wrap after 999, so a
// program with that many blocks at one level would jump to the wrong place;
// here each such problem becomes an error at the source line it came from.
#pragma once

#include <string>
#include <vector>

#include "driver/diagnostics.h"
#include "driver/origin.h"

namespace krv {

// `lines` are the translated program's lines, `origins` where each came
// from. Lines from the compile-time data on (the first one beginning
// "**") are data and not looked at.
void checkLabels(const std::vector<std::string>& lines, const std::vector<Origin>& origins,
                 Diagnostics& diags);

}  // namespace krv
