#include "copyex/members.h"

namespace krv {

bool isIgnoredLine(const InputLine& line) {
  return line.get(copyin::kIgnoreMark) == "// ";
}

std::string headerName(const InputLine& line) {
  using namespace copyin;
  constexpr int last = kLine.to;
  constexpr int wordWidth = static_cast<int>(kMacroWord.size());
  if (line.at(kHeaderMark) != '+') return {};
  int start = kNameStart.from;
  while (start <= kNameStart.to && isBlankChar(line.at(start))) ++start;
  if (start > kNameStart.to) return {};
  int end = start;  // the blank that ends the name
  while (end <= last && !isBlankChar(line.at(end))) ++end;
  if (end > kNameEndLast || end - start > kNameMax) return {};
  int word = end;
  while (word <= last && isBlankChar(line.at(word))) ++word;
  if (word > kMacroFirstLast || word + wordWidth - 1 > last ||
      line.get(word, word + wordWidth - 1) != kMacroWord)
    return {};
  return std::string(line.get(start, end - 1));
}

bool hasTextInFirst15(const InputLine& line) {
  return !line.isBlank(copyin::kStoredText);
}

LibraryRecord memberRecord(const InputLine& line, std::string_view name, int lineNumber) {
  LibraryRecord rec;
  rec.set(member::kLine, line.text());
  rec.set(member::kKey, memberKey(name, lineNumber));
  return rec;
}

}  // namespace krv
