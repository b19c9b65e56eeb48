/*
 * Sorts input lines one at a time, keeping no state between calls: a line is recognised as
 * ignored, as a header that yields its member name, or as text, and can be turned into a keyed
 * library record.
 */
#include "copyex/members.h"

namespace krv::copyex {

bool isIgnoredLine(const InputLine& line) {
  return line.get(copyin::kIgnoreMark) == "// ";
}

std::string headerName(const InputLine& line) {
  constexpr int last = copyin::kLine.to;
  constexpr int wordWidth = static_cast<int>(copyin::kMacroWord.size());
  if (line.at(copyin::kHeaderMark) != '+') return {};
  int start = copyin::kNameStart.from;
  while (start <= copyin::kNameStart.to && isBlankChar(line.at(start))) ++start;
  if (start > copyin::kNameStart.to) return {};
  int end = start;  // the blank that ends the name
  while (end <= last && !isBlankChar(line.at(end))) ++end;
  // With PAYCALC in 8-14, start is 8 and end 15, a length of 7; text without a blank up to
  // position 80 leaves end at 81 and is refused.
  if (end > copyin::kNameEndLast || end - start > copyin::kNameMax) return {};
  int word = end;
  while (word <= last && isBlankChar(line.at(word))) ++word;
  // If only blanks follow the name, word is 81 and the first test refuses the line before get
  // reads past it. The constant's trailing blank keeps MACROS from matching.
  if (word > copyin::kMacroFirstLast || word + wordWidth - 1 > last ||
      line.get(word, word + wordWidth - 1) != copyin::kMacroWord)
    return {};
  return std::string(line.get(start, end - 1));
}

bool hasTextInFirst15(const InputLine& line) {
  return !line.isBlank(copyin::kStoredText);
}

LibraryRecord memberRecord(const InputLine& line, std::string_view name, int lineNumber) {
  LibraryRecord rec;
  rec.set(recfile::member::kLine, line.text());
  rec.set(recfile::member::kKey, recfile::memberKey(name, lineNumber));
  return rec;
}

}  // namespace krv::copyex
