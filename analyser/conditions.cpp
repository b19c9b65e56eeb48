// Conditions: the relation rule that turns A EQ B into a COMP, and the step
// that places a condition keyword's indicator into the resulting-indicator
// columns and prepares the true and false conditioning texts.
#include <string_view>

#include "analyser/analyser.h"
#include "analyser/vocabulary.h"

namespace krv::analyser {
namespace {

constexpr int kRelationSlot = 14;                          // scratch slot for the relation word
constexpr std::string_view kCompAttributes = "009123004";  // the run-2 COMP row

bool inSlots(int n) {
  return n >= 1 && n <= Analyser::kSlots;
}

// ORDER CONDKINDS: condition-kind digit to the run of the keyword table.
std::string_view kindCode(int kind) {
  switch (kind) {
    case 3:
      return "AR";
    case 4:
      return "LK";
    case 5:
      return "TB";
    case 6:
      return "TZ";
    case 7:
      return "CH";
    case 8:
      return "RD";
    default:
      return "CO";
  }
}

}  // namespace

bool applyRelationRule(Analyser& a, std::string_view verbCode, int& opStart) {
  KeywordPositions& p = a.out.pos;
  // Compared on its first 5 characters; the whole slot is packed in one load.
  if (inSlots(p.posCond) && LOOKCN("CO", a.out.slot(p.posCond).text())) {
    a.out.slot(kRelationSlot) = a.out.slot(p.posCond);
    opStart = p.posCond - 1;
    a.out.slot(p.posCond).set(1, 5, "COMP ");
    p.posCond = kRelationSlot;
    a.build.opAttributes.set(1, 9, kCompAttributes);
    return true;
  }
  // SELECT X TO Y compares X with Y.
  if (verbCode == "SL" && inSlots(p.posTo)) {
    opStart = p.posTo - 1;
    a.out.slot(p.posTo).set(1, 5, "COMP ");
    a.build.opAttributes.set(1, 9, kCompAttributes);
    return true;
  }
  return false;
}

void setConditionIndicators(Analyser& a, const OperationInput& in, int kind) {
  KeywordPositions& p = a.out.pos;
  a.build.trueCondText.clear();
  a.build.falseCondText.clear();
  a.build.condFlags &= static_cast<std::uint8_t>(~condflag::kAndFollows);
  if (!inSlots(p.posCond)) return;

  // A keyword written with a dash names its indicator in the next slot; in
  // the last slot there is none and the work indicator serves.
  std::string_view indicator = in.workIndicator.get(1, 2);
  if (p.posDash == p.posCond && inSlots(p.posCond + 1))
    indicator = a.out.slot(p.posCond + 1).get(1, 2);

  const Token& keyword = a.out.slot(p.posCond);
  if (keyword.isBlank(1, 5)) return;

  Columns<6> row;
  if (!LOOKCN(kindCode(kind), keyword.text(), row)) {
    a.errors.record(7);
    return;
  }
  if (row.at(1) != static_cast<char>('0' + kind)) {
    a.errors.record(8);
    return;
  }
  bool negative = row.at(2) == 'N';
  char h = row.at(3), l = row.at(4), e = row.at(5);
  bool exhaustive = row.at(6) == '1';

  a.build.trueCondText.set(2, 3, indicator);
  a.build.falseCondText.set(2, 3, indicator);
  char target = '1';
  if (negative) {
    a.build.condFlags |= condflag::kOffMeansTrue;
    a.build.trueCondText.put(1, 'N');
  } else if (!exhaustive || (a.build.condFlags & condflag::kOffMeansTrue) == 0) {
    a.build.condFlags |= condflag::kOnMeansTrue;
    a.build.falseCondText.put(1, 'N');
  } else {
    // An earlier condition of this statement is true with its indicator
    // off: place this one for the outcomes that make it false, so that it
    // too is true with the indicator off.
    target = '0';
    a.build.trueCondText.put(1, 'N');
  }
  if (h == target) a.build.calcLine.set(calc::kHigh, indicator);
  if (l == target) a.build.calcLine.set(calc::kLow, indicator);
  if (e == target) a.build.calcLine.set(calc::kEqual, indicator);

  if (p.posAnd != 0) a.build.condFlags |= condflag::kAndFollows;
  std::string_view code = in.verbCode.get(1, 2);
  bool mayContinue = code == "IF" || code == "EI" || code == "EX" || code == "DO" || code == "CS";
  if (!mayContinue && a.out.continuesNext) a.errors.record(9);
}

}  // namespace krv::analyser
