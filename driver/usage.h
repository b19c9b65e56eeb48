// krv's own words about itself: the --help text. The manual page follows
// this text; the version line is the one every program shows.
#pragma once

#include <string_view>

namespace krv::driver {

extern const std::string_view kUsageText;  // --help
extern const std::string_view kUsageHint;  // after a usage error

}  // namespace krv::driver
