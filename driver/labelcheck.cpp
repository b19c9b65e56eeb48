#include "driver/labelcheck.h"

#include <unordered_map>

#include "driver/errortext.h"
#include "recfile/columns.h"

namespace krv {

namespace {

// Columns of a calculation line, as the line writer writes it.
std::string_view cols(std::string_view line, std::size_t from, std::size_t to) {
  if (line.size() < from) return {};
  return trimBlanks(line.substr(from - 1, to - from + 1));
}

struct Definition {
  int count = 0;
  std::size_t first = 0;  // the use that defined it first
};

}  // namespace

void LabelCheck::line(std::string_view text, const std::function<Origin()>& at) {
  if (data_ || text.compare(0, 2, "**") == 0) {
    data_ = true;
    return;
  }
  if (text.size() < 28 || text[5] != 'C' || text[6] == '*') return;
  std::string_view op = cols(text, 28, 32);
  if (op == "GOTO") {
    uses_.push_back({false, std::string(cols(text, 33, 42))});
    at_.push(at());
  } else if (op == "TAG" || op == "ENDSR") {
    std::string_view name = cols(text, 18, 27);
    if (name.empty()) return;
    uses_.push_back({true, std::string(name)});
    at_.push(at());
  }
}

void LabelCheck::report(Diagnostics& diags) const {
  std::unordered_map<std::string, Definition> defined;
  for (std::size_t i = 0; i < uses_.size(); ++i) {
    const Use& u = uses_[i];
    if (!u.definition) continue;
    Definition& d = defined[u.name];
    if (++d.count == 1) {
      d.first = i;
      continue;
    }
    diags.error(at_.at(i), labelcheck::kDefinedTwice, u.name);
    diags.note(at_.at(d.first), u.name + " is first defined here");
  }
  for (std::size_t i = 0; i < uses_.size(); ++i) {
    const Use& u = uses_[i];
    if (u.definition) continue;
    if (u.name.empty()) {
      diags.error(at_.at(i), labelcheck::kNoLabel);
      continue;
    }
    auto it = defined.find(u.name);
    if (it == defined.end())
      diags.error(at_.at(i), labelcheck::kUndefined, u.name);
    else if (it->second.count > 1)
      diags.error(at_.at(i), labelcheck::kAmbiguous, u.name);
  }
}

}  // namespace krv
