// The system date, as the translators stamp it into their files.
#pragma once

namespace krv::platform {

struct Date {
  int year;   // four digits, e.g. 2026
  int month;  // 1-12
  int day;    // 1-31
};

// The date of the run: the day of SOURCE_DATE_EPOCH (seconds since 1970, read
// as UTC) when that variable holds a number, so that outputs can be
// reproduced; otherwise today's local date.
Date today();

}  // namespace krv::platform
