#include "copyex/members.h"

namespace krv {

bool isIgnoredLine(const InputLine& line) {
  return line.get(1, 3) == "// ";
}

std::string headerName(const InputLine& line) {
  if (line.at(5) != '+') return {};
  int start = 8;
  while (start <= 15 && isBlankChar(line.at(start))) ++start;
  if (start > 15) return {};
  int end = start;  // the blank that ends the name
  while (end <= 80 && !isBlankChar(line.at(end))) ++end;
  if (end > 23 || end - start > 8) return {};
  int word = end;
  while (word <= 80 && isBlankChar(line.at(word))) ++word;
  if (word > 30 || word + 5 > 80 || line.get(word, word + 5) != "MACRO ") return {};
  return std::string(line.get(start, end - 1));
}

bool hasTextInFirst15(const InputLine& line) {
  return !line.isBlank(1, 15);
}

LibraryRecord memberRecord(const InputLine& line, std::string_view name, int lineNumber) {
  LibraryRecord rec;
  rec.set(member::kLine, line.text());
  rec.set(member::kKey, memberKey(name, lineNumber));
  return rec;
}

}  // namespace krv
