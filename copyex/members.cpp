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

std::string memberKey(std::string_view name, int lineNumber) {
  Columns<12> key;
  key.set(1, 8, name);
  key.set(9, 12, digitField(static_cast<unsigned long>(lineNumber), 4));
  return std::string(key.text());
}

LibraryRecord memberRecord(const InputLine& line, std::string_view name, int lineNumber) {
  LibraryRecord rec;
  rec.set(1, 80, line.text());
  rec.set(81, 92, memberKey(name, lineNumber));
  return rec;
}

}  // namespace krv
