#include "driver/labelcheck.h"

#include <string_view>
#include <unordered_map>

#include "driver/errortext.h"
#include "recfile/columns.h"

namespace krv {

namespace {

// Columns of a calculation line, as the line writer writes it.
std::string_view cols(const std::string& line, std::size_t from, std::size_t to) {
  if (line.size() < from) return {};
  return trimBlanks(std::string_view(line).substr(from - 1, to - from + 1));
}

bool isCalculation(const std::string& line) {
  return line.size() >= 28 && line[5] == 'C' && line[6] != '*';
}

struct Definition {
  int count = 0;
  std::size_t first = 0;  // the line of the first definition
};

}  // namespace

void checkLabels(const std::vector<std::string>& lines, const std::vector<Origin>& origins,
                 Diagnostics& diags) {
  std::size_t end = 0;
  while (end < lines.size() && lines[end].compare(0, 2, "**") != 0) ++end;
  auto originAt = [&](std::size_t i) { return i < origins.size() ? origins[i] : Origin{}; };

  std::unordered_map<std::string, Definition> defined;
  for (std::size_t i = 0; i < end; ++i) {
    const std::string& line = lines[i];
    if (!isCalculation(line)) continue;
    std::string_view op = cols(line, 28, 32);
    std::string_view name = cols(line, 18, 27);
    if (name.empty() || (op != "TAG" && op != "ENDSR")) continue;
    Definition& d = defined[std::string(name)];
    if (++d.count == 1) {
      d.first = i;
      continue;
    }
    diags.error(originAt(i), labelcheck::kDefinedTwice, std::string(name));
    diags.note(originAt(d.first), std::string(name) + " is first defined here");
  }
  for (std::size_t i = 0; i < end; ++i) {
    const std::string& line = lines[i];
    if (!isCalculation(line) || cols(line, 28, 32) != "GOTO") continue;
    std::string name(cols(line, 33, 42));
    if (name.empty()) {
      diags.error(originAt(i), labelcheck::kNoLabel);
      continue;
    }
    auto it = defined.find(name);
    if (it == defined.end())
      diags.error(originAt(i), labelcheck::kUndefined, name);
    else if (it->second.count > 1)
      diags.error(originAt(i), labelcheck::kAmbiguous, name);
  }
}

}  // namespace krv
