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

bool samePlace(const Origin& a, const Origin& b) {
  return a.line == b.line && a.memberLine == b.memberLine && a.member == b.member;
}

}  // namespace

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
    const Origin& here = at();
    std::uint32_t label = labelOf(cols(text, 33, 42));
    // A program that ends with a block open has its last line written once
    // more after the error line: the same GOTO of the same line is one
    // GOTO of the user's, reported once.
    if (haveGoto_ && label == lastLabel_ && samePlace(lastGoto_, here)) return;
    lastLabel_ = label;
    lastGoto_ = here;
    haveGoto_ = true;
    Label& l = labels_[label];
    if (l.gotoKept == kNotKept) l.gotoKept = gotos_.keep(l.key.name());
    gotos_.errorWith(here, Diagnostics::kNumberedLater, l.gotoKept);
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

// The error of a GOTO to `l`, or 0 for none.
int LabelCheck::gotoError(const Label& l) const {
  if (l.key == Key::of({})) return labelcheck::kNoLabel;
  if (l.definitions == 0) return labelcheck::kUndefined;
  if (l.definitions > 1) return labelcheck::kAmbiguous;
  return 0;
}

void LabelCheck::report(Diagnostics& diags) {
  diags.adopt(std::move(definedTwice_));
  definedTwice_ = {};
  std::vector<int> numbers;
  bool wrong = false;  // a GOTO is an error
  for (const Label& l : labels_) {
    if (l.gotoKept == kNotKept) continue;
    if (l.gotoKept >= numbers.size()) numbers.resize(l.gotoKept + 1);
    numbers[l.gotoKept] = gotoError(l);
    wrong = wrong || numbers[l.gotoKept] != 0;
  }
  // A program whose GOTOs are all right, as most are, leaves them out of
  // the report at once instead of having it read them all.
  if (wrong) {
    gotos_.numberByText(std::move(numbers));
    diags.adopt(std::move(gotos_));
  }
  gotos_ = {};
}

}  // namespace krv::driver
