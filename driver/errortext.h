// The text of every error number krv reports, in one table: phase one's
// (1nn), phase two's (2nn) and the label check's (3nn), and the texts of
// the file failures that the passes report by halt number.
#pragma once

#include <string>
#include <string_view>

namespace krv::driver {

// The short text of a three-digit error number; empty for an unknown one.
std::string_view errorText(int number);

// Numbers of the label check that follows each translation.
namespace labelcheck {
constexpr int kUndefined = 301;     // a GOTO names a label nothing defines
constexpr int kDefinedTwice = 302;  // a label is defined by a second TAG or ENDSR
constexpr int kAmbiguous = 303;     // a GOTO names a label defined more than once
constexpr int kNoLabel = 304;       // a GOTO with a blank factor 2
}  // namespace labelcheck

// What a halt of the passes means, in words: the system's reason for the
// open, read and write failures (31-44), the line failures (81, 82) and the
// member library's failures (0201 up).
std::string haltReason(int haltNumber, int systemError);

}  // namespace krv::driver
