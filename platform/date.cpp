/*
 * Picks between a fixed UTC day and the local clock, then adds the offsets that struct tm leaves
 * out.
 */
#include "platform/date.h"

#include <cstdlib>
#include <ctime>

namespace krv::platform {

Date today() {
  std::time_t t = std::time(nullptr);
  std::tm parts{};
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  char* end = nullptr;
  long long fixed = epoch ? std::strtoll(epoch, &end, 10) : 0;
  // "12x" stops at the x and falls back to the clock.
  if (epoch && *epoch && end && *end == '\0' && fixed >= 0) {
    t = static_cast<std::time_t>(fixed);
    gmtime_r(&t, &parts);
  } else {
    localtime_r(&t, &parts);
  }
  return Date{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday};
}

}  // namespace krv::platform
