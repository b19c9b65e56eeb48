#include "driver/labelcheck.h"

#include <algorithm>

#include "driver/errortext.h"
#include "recfile/columns.h"

namespace krv::driver {

namespace {

// Columns of a calculation line, as the line writer writes it.
std::string_view cols(std::string_view line, std::size_t from, std::size_t to) {
  if (line.size() < from) return {};
  return trimBlanks(line.substr(from - 1, to - from + 1));
}

bool sameOrigin(const Origin& a, const Origin& b) {
  return a.line == b.line && a.memberLine == b.memberLine && a.member == b.member;
}

}  // namespace

LabelCheck::~LabelCheck() {
  if (spilled_) std::fclose(spilled_);
}

std::uint32_t LabelCheck::labelOf(std::string_view name) {
  auto [it, fresh] =
      ids_.try_emplace(std::string(name), static_cast<std::uint32_t>(labels_.size()));
  if (fresh) labels_.push_back({std::string(name), 0, {}});
  return it->second;
}

void LabelCheck::line(std::string_view text, const std::function<Origin()>& at) {
  if (data_ || text.compare(0, 2, "**") == 0) {
    data_ = true;
    return;
  }
  if (text.size() < 28 || text[5] != 'C' || text[6] == '*') return;
  std::string_view op = cols(text, 28, 32);
  if (op == "GOTO") {
    Origin here = at();
    std::uint32_t label = labelOf(cols(text, 33, 42));
    // A program that ends with a block open has its last line written once
    // more after the error line: the same GOTO of the same line is one
    // GOTO of the user's, reported once.
    if (haveGoto_ && label == lastGoto_.label && sameOrigin(places_.origin(lastGoto_.at), here))
      return;
    lastGoto_ = {label, places_.place(here)};
    haveGoto_ = true;
    gotos_.push_back(lastGoto_);
    if (gotos_.size() >= kGotosInMemory) spill();
  } else if (op == "TAG" || op == "ENDSR") {
    std::string_view name = cols(text, 18, 27);
    if (name.empty()) return;
    std::uint32_t id = labelOf(name);
    Label& l = labels_[id];
    if (++l.definitions == 1)
      l.first = places_.place(at());
    else
      defineAgain(l, at());
  }
}

void LabelCheck::defineAgain(Label& l, const Origin& at) {
  if (l.nameKept == kNotKept) {
    l.nameKept = definedTwice_.keep(l.name);
    l.noteKept = definedTwice_.keep(l.name + " is first defined here");
  }
  definedTwice_.errorWith(at, labelcheck::kDefinedTwice, l.nameKept);
  definedTwice_.noteWith(places_.origin(l.first), l.noteKept);
}

// The GOTOs kept so far go to the end of the temporary file. Should it
// fail (no room for it), they stay in memory: the check is still made.
void LabelCheck::spill() {
  if (spillFailed_) return;
  if (!spilled_) spilled_ = std::tmpfile();
  if (!spilled_ ||
      std::fwrite(gotos_.data(), sizeof(Use), gotos_.size(), spilled_) != gotos_.size() ||
      std::fflush(spilled_) != 0) {
    spillFailed_ = true;
    return;
  }
  spilledCount_ += gotos_.size();
  gotos_.clear();
}

// `kept`: each label's name as `diags` keeps it, once needed.
void LabelCheck::reportGoto(const Use& g, Diagnostics& diags,
                            std::vector<std::uint32_t>& kept) const {
  const Label& l = labels_[g.label];
  int number = 0;
  if (l.name.empty())
    number = labelcheck::kNoLabel;
  else if (l.definitions == 0)
    number = labelcheck::kUndefined;
  else if (l.definitions > 1)
    number = labelcheck::kAmbiguous;
  if (number == 0) return;
  if (kept[g.label] == kNotKept) kept[g.label] = diags.keep(l.name);
  diags.errorWith(places_.origin(g.at), number, kept[g.label]);
}

void LabelCheck::report(Diagnostics& diags) {
  diags.append(definedTwice_);
  std::vector<std::uint32_t> kept(labels_.size(), kNotKept);
  // The GOTOs in the file come before those still in memory.
  if (spilled_) {
    std::rewind(spilled_);
    std::vector<Use> block(kGotosInMemory);
    for (std::size_t left = spilledCount_, n; left > 0; left -= n) {
      n = std::fread(block.data(), sizeof(Use), std::min(left, block.size()), spilled_);
      if (n == 0) break;
      for (std::size_t i = 0; i < n; ++i) reportGoto(block[i], diags, kept);
    }
  }
  for (const Use& g : gotos_) reportGoto(g, diags, kept);
}

}  // namespace krv::driver
