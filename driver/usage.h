// krv's own words about itself: the --help text and the version line. The
// manual page follows this text.
#pragma once

#include <string_view>

namespace krv {

extern const std::string_view kUsageText;    // --help
extern const std::string_view kVersionText;  // --version
extern const std::string_view kUsageHint;    // after a usage error

}  // namespace krv
