// The version of the operating system, in the form a PC program reads it: a
// major number and a minor number of two decimal places (30 for 3.30).
#pragma once

#include <string_view>

namespace krv::platform {

struct OsVersion {
  int major = 0;  // 0 when the version cannot be told
  int minor = 0;  // two decimal places: 30 for x.30, 10 for x.1 and for x.10
};

// The version in a kernel release text such as "6.1.0-18-amd64": the major
// number, and the first two digits of the minor number as decimal places
// ("6.1" is 6.10, "5.15" is 5.15, "6.123" is 6.12). A text that does not start
// with "digits.digit" gives 0.0.
OsVersion parseRelease(std::string_view release);

// The version of the running kernel.
OsVersion osVersion();

}  // namespace krv::platform
