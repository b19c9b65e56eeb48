#include "driver/labelcheck.h"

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
    use(cols(text, 33, 42), false, at);
  } else if (op == "TAG" || op == "ENDSR") {
    std::string_view name = cols(text, 18, 27);
    if (!name.empty()) use(name, true, at);
  }
}

void LabelCheck::use(std::string_view name, bool definition, const std::function<Origin()>& at) {
  auto [it, fresh] = ids_.try_emplace(std::string(name), static_cast<std::uint32_t>(names_.size()));
  if (fresh) names_.emplace_back(name);
  uses_.push_back({it->second, definition});
  at_.push(at());
}

void LabelCheck::report(Diagnostics& diags) const {
  std::vector<Definition> defined(names_.size());
  for (std::size_t i = 0; i < uses_.size(); ++i) {
    const Use& u = uses_[i];
    if (!u.definition) continue;
    Definition& d = defined[u.name];
    if (++d.count == 1) {
      d.first = i;
      continue;
    }
    const std::string& name = names_[u.name];
    diags.error(at_.at(i), labelcheck::kDefinedTwice, name);
    diags.note(at_.at(d.first), name + " is first defined here");
  }
  for (std::size_t i = 0; i < uses_.size(); ++i) {
    const Use& u = uses_[i];
    if (u.definition) continue;
    const std::string& name = names_[u.name];
    if (name.empty())
      diags.error(at_.at(i), labelcheck::kNoLabel);
    else if (defined[u.name].count == 0)
      diags.error(at_.at(i), labelcheck::kUndefined, name);
    else if (defined[u.name].count > 1)
      diags.error(at_.at(i), labelcheck::kAmbiguous, name);
  }
}

}  // namespace krv
