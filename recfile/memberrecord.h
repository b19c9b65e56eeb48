// A record of a member library (MACROS, COPYO): 96 characters, keyed on
// positions 81-92.
//
//   1-80   one member line (1-3 "$$$": the member's end record;
//          1-2 "**": the line that starts the member's compile-time data)
//   81-88  member name, left-justified, blank-padded
//   89-92  line number within the member, 0001 up
//   93-96  blank
//
// krvscan reads and stores members in this layout, copyex and copyexs load
// them; the library file itself knows only the key's place.
#pragma once

#include <string>
#include <string_view>

#include "recfile/columns.h"

namespace krv::recfile {

namespace member {
constexpr int kRecordLength = 96;
constexpr Range kLine{1, 80};     // the member line
constexpr Range kEndMark{1, 3};   // "$$$" in the end record
constexpr Range kDataMark{1, 2};  // "**" on the line that starts the data part
constexpr Range kName{81, 88};    // member name
constexpr Range kNumber{89, 92};  // line number, four digits
constexpr Range kKey{81, 92};     // name and number: the library's key
constexpr int kMaxLines = 9999;   // the most lines a four-digit number counts
constexpr std::string_view kEndText = "$$$";
}  // namespace member

using MemberRecord = Columns<member::kRecordLength>;

// The library key: the name blank-padded to 8, then the line number in four digits.
inline std::string memberKey(std::string_view name, int lineNumber) {
  Columns<member::kKey.width()> key;
  key.set(1, member::kName.width(), name);
  key.set(member::kNumber.from - member::kKey.from + 1, member::kKey.width(),
          digitField(static_cast<unsigned long>(lineNumber), member::kNumber.width()));
  return std::string(key.text());
}

// A range of a member record held as text (as the library hands it over).
inline std::string_view memberField(std::string_view record, Range r) {
  return record.substr(static_cast<std::size_t>(r.from - 1), static_cast<std::size_t>(r.width()));
}
// Puts `text`, cut or blank-padded to the range's width, into that range.
inline void putMemberField(std::string& record, Range r, std::string_view text) {
  std::string piece(text.substr(0, static_cast<std::size_t>(r.width())));
  piece.resize(static_cast<std::size_t>(r.width()), ' ');
  record.replace(static_cast<std::size_t>(r.from - 1), piece.size(), piece);
}

}  // namespace krv::recfile
