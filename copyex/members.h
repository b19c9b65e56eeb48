// COPYIN.DAT, the text file of members, as the loaders read it: which lines
// are skipped, which start a member, and how a line becomes a library record.
#pragma once

#include <string>
#include <string_view>

#include "recfile/columns.h"
#include "recfile/memberrecord.h"

namespace krv::copyex {

// The positions of a COPYIN.DAT line the loaders look at.
namespace copyin {
constexpr Range kLine{1, 80};        // what is stored of a record
constexpr Range kIgnoreMark{1, 3};   // "// ": the line is never stored
constexpr Range kStoredText{1, 15};  // a line is stored only with text here
constexpr int kHeaderMark = 5;       // "+" on a header
constexpr Range kNameStart{8, 15};   // where a header's member name may begin
constexpr int kNameMax = 8;          // the longest member name
constexpr int kNameEndLast = 23;     // the blank that ends the name stands at or before here
constexpr int kMacroFirstLast = 30;  // "MACRO " begins at or before here
constexpr std::string_view kMacroWord = "MACRO ";
}  // namespace copyin

using InputLine = Columns<copyin::kLine.width()>;  // positions 1-80 of a COPYIN.DAT record
using LibraryRecord = recfile::MemberRecord;

constexpr int kMaxMemberLines = recfile::member::kMaxLines;  // the line number has four digits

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

}  // namespace krv::copyex
