#include "driver/labelcheck.h"

#include <algorithm>
#include <cstring>

#include "driver/errortext.h"
#include "recfile/columns.h"

namespace krv::driver {

namespace {

// Columns of a calculation line, as the line writer writes it.
std::string_view cols(std::string_view line, std::size_t from, std::size_t to) {
  if (line.size() < from) return {};
  return trimBlanks(line.substr(from - 1, to - from + 1));
}

bool samePlace(const LineMap::Place& a, const LineMap::Place& b) {
  return a.line == b.line && a.memberLine == b.memberLine && a.member == b.member;
}

}  // namespace

LabelCheck::~LabelCheck() {
  if (spilled_) std::fclose(spilled_);
}

LabelCheck::Key LabelCheck::Key::of(std::string_view name) {
  char bytes[16] = {};
  if (!name.empty()) std::memcpy(bytes, name.data(), std::min<std::size_t>(name.size(), 10));
  Key k;
  std::memcpy(&k.head, bytes, 8);
  std::memcpy(&k.tail, bytes + 8, 8);
  k.tail |= static_cast<std::uint64_t>(name.size()) << 16;
  return k;
}

std::string LabelCheck::Key::name() const {
  char bytes[16];
  std::memcpy(bytes, &head, 8);
  std::memcpy(bytes + 8, &tail, 8);
  return std::string(bytes, static_cast<std::size_t>(tail >> 16));
}

// Every character moves every bit: generated names differ in their last
// digits, which a plain product would leave out of the low bits.
std::size_t LabelCheck::Key::hash() const {
  std::uint64_t h = head ^ (tail * 0x9E3779B97F4A7C15u);
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDu;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53u;
  h ^= h >> 33;
  return static_cast<std::size_t>(h);
}

std::uint32_t LabelCheck::labelOf(std::string_view name) {
  Key key = Key::of(name);
  if (slots_.size() < 2 * (labels_.size() + 1)) {
    // Twice as many slots, every label placed again.
    std::vector<std::uint32_t> grown(std::max<std::size_t>(1024, 2 * slots_.size()), 0);
    slots_.swap(grown);
    std::size_t mask = slots_.size() - 1;
    for (std::uint32_t id = 0; id < labels_.size(); ++id) {
      std::size_t i = labels_[id].key.hash() & mask;
      while (slots_[i] != 0) i = (i + 1) & mask;
      slots_[i] = id + 1;
    }
  }
  std::size_t mask = slots_.size() - 1;
  for (std::size_t i = key.hash() & mask;; i = (i + 1) & mask) {
    std::uint32_t slot = slots_[i];
    if (slot == 0) {
      auto id = static_cast<std::uint32_t>(labels_.size());
      labels_.push_back({key, 0, {}});
      slots_[i] = id + 1;
      return id;
    }
    if (labels_[slot - 1].key == key) return slot - 1;
  }
}

void LabelCheck::line(std::string_view text, const std::function<Origin()>& at) {
  check(text, at);
}

void LabelCheck::line(std::string_view text, const Origin& at) {
  check(text, [&at]() -> const Origin& { return at; });
}

// `at()` gives the line's origin, asked only for a line that uses a label.
template <typename At>
void LabelCheck::check(std::string_view text, const At& at) {
  if (data_ || text.compare(0, 2, "**") == 0) {
    data_ = true;
    return;
  }
  if (text.size() < 28 || text[5] != 'C' || text[6] == '*') return;
  std::string_view op = cols(text, 28, 32);
  if (op == "GOTO") {
    LineMap::Place here = places_.place(at());
    std::uint32_t label = labelOf(cols(text, 33, 42));
    // A program that ends with a block open has its last line written once
    // more after the error line: the same GOTO of the same line is one
    // GOTO of the user's, reported once.
    if (haveGoto_ && label == lastGoto_.label && samePlace(lastGoto_.at, here)) return;
    lastGoto_ = {label, here};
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
    std::string name = l.key.name();
    l.nameKept = definedTwice_.keep(name);
    l.noteKept = definedTwice_.keep(name + " is first defined here");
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
  if (l.key == Key::of({}))
    number = labelcheck::kNoLabel;
  else if (l.definitions == 0)
    number = labelcheck::kUndefined;
  else if (l.definitions > 1)
    number = labelcheck::kAmbiguous;
  if (number == 0) return;
  if (kept[g.label] == kNotKept) kept[g.label] = diags.keep(l.key.name());
  diags.errorWith(places_.origin(g.at), number, kept[g.label]);
}

void LabelCheck::report(Diagnostics& diags) {
  diags.adopt(std::move(definedTwice_));
  definedTwice_ = {};
  Diagnostics gotos;
  std::vector<std::uint32_t> kept(labels_.size(), kNotKept);
  // The GOTOs in the file come before those still in memory.
  if (spilled_) {
    std::rewind(spilled_);
    std::vector<Use> block(kGotosInMemory);
    for (std::size_t left = spilledCount_, n; left > 0; left -= n) {
      n = std::fread(block.data(), sizeof(Use), std::min(left, block.size()), spilled_);
      if (n == 0) break;
      for (std::size_t i = 0; i < n; ++i) reportGoto(block[i], gotos, kept);
    }
  }
  for (const Use& g : gotos_) reportGoto(g, gotos, kept);
  diags.adopt(std::move(gotos));
}

}  // namespace krv::driver
