// COPYIN.DAT, the text file of members, as the loaders read it: which lines
// are skipped, which start a member, and how a line becomes a library record.
#pragma once

#include <string>
#include <string_view>

#include "recfile/columns.h"
#include "recfile/memberrecord.h"

namespace krv {

using InputLine = Columns<80>;  // positions 1-80 of a COPYIN.DAT record
using LibraryRecord = MemberRecord;

constexpr int kMaxMemberLines = member::kMaxLines;  // the line number has four digits

// "// " in positions 1-3: never stored.
bool isIgnoredLine(const InputLine& line);

// A header: "+" in position 5, a name of at most 8 characters beginning in
// positions 8-15 and ended by a blank at or before position 23, then
// "MACRO " beginning at or before position 30. Returns the name, or an
// empty string when the line is not a header.
std::string headerName(const InputLine& line);

// A line is stored only when positions 1-15 hold a character above blank.
bool hasTextInFirst15(const InputLine& line);

// A new library record: the line in 1-80, the key in 81-92, blanks in 93-96.
LibraryRecord memberRecord(const InputLine& line, std::string_view name, int lineNumber);

}  // namespace krv
