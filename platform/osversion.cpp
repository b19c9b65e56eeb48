/*
 * Reads the kernel's release text from uname and reduces it to a major number and a two-place
 * minor number.
 */
#include "platform/osversion.h"

#include <sys/utsname.h>

namespace krv::platform {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

OsVersion parseRelease(std::string_view release) {
  std::size_t i = 0;
  int major = 0;
  while (i < release.size() && isDigit(release[i])) {
    major = major * 10 + (release[i++] - '0');
    // Giving up here keeps a long run of digits from overflowing the int.
    if (major > 9999) return {};
  }
  if (i == 0 || i + 1 >= release.size() || release[i] != '.' || !isDigit(release[i + 1])) return {};
  ++i;
  // The first digit counts tens: "5.04" gives 0 + 4 = 4.
  int minor = (release[i] - '0') * 10;
  if (i + 1 < release.size() && isDigit(release[i + 1])) minor += release[i + 1] - '0';
  return OsVersion{major, minor};
}

OsVersion osVersion() {
  struct utsname u {};
  if (::uname(&u) != 0) return {};
  return parseRelease(u.release);
}

}  // namespace krv::platform
