// The label check that follows each translation: every GOTO names a label
// defined exactly once, by a TAG or by the factor 1 of an ENDSR, and no
// label is defined twice. Labels made by phase two wrap after 999, so a
// program with that many blocks at one level would jump to the wrong place;
// here each such problem becomes an error at the source line it came from.
//
// What it keeps in memory does not grow with the program: each label name
// once, with where it was first defined. A second definition is an error
// at once; whether a GOTO is right is known only at the end, so each GOTO
// is kept as an error numbered then by its label (past a few thousand in a
// temporary file, as errors are), and the report leaves out those that
// turn out right.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/diagnostics.h"
#include "driver/linemap.h"
#include "driver/origin.h"

namespace krv::driver {

class LabelCheck {
 public:
  static constexpr std::size_t kGotosInMemory = Diagnostics::kInMemory;

  LabelCheck() = default;
  LabelCheck(const LabelCheck&) = delete;
  LabelCheck& operator=(const LabelCheck&) = delete;

  // Each line of the translated program, in order, with where it came
  // from. From the compile-time data on (the first line beginning "**")
  // lines are data and not looked at. `at` is asked only for a line that
  // uses a label.
  void line(std::string_view text, const std::function<Origin()>& at);
  void line(std::string_view text, const Origin& at);
  // The problems found, as errors: second definitions, then GOTOs, each in
  // the order of the lines.
  void report(Diagnostics& diags);

 private:
  // A label's name (at most the ten characters of its field) packed into
  // two words, so that finding it is a hash of two numbers and a compare.
  struct Key {
    std::uint64_t head = 0;  // its first eight characters, zero after its end
    std::uint64_t tail = 0;  // the next two, and its length from the 17th bit
    bool operator==(const Key&) const = default;
    static Key of(std::string_view name);
    std::string name() const;
    std::size_t hash() const;
  };
  struct Label {
    Key key;
    int definitions = 0;
    LineMap::Place first;  // its first definition
    // Its name and its note as definedTwice_ keeps them, once needed.
    std::uint32_t nameKept = kNotKept, noteKept = kNotKept;
    std::uint32_t gotoKept = kNotKept;  // its name as gotos_ keeps it
  };
  static constexpr std::uint32_t kNotKept = ~std::uint32_t{0};
  template <typename At>
  void check(std::string_view text, const At& at);
  std::uint32_t labelOf(std::string_view name);
  void defineAgain(Label& l, const Origin& at);
  int gotoError(const Label& l) const;

  std::vector<Label> labels_;
  // Open addressing over labels_: each slot 0 (free) or a label's index + 1;
  // never more than half full.
  std::vector<std::uint32_t> slots_;
  LineMap places_;               // member names of the places kept
  Diagnostics definedTwice_;     // second and later definitions, as errors
  Diagnostics gotos_;            // every GOTO, as an error numbered by its label at the end
  std::uint32_t lastLabel_ = 0;  // the GOTO seen last: its label and place
  Origin lastGoto_;
  bool haveGoto_ = false;  // whether there is one
  bool data_ = false;
};

}  // namespace krv::driver
