// buildOperationLine: turns the tokens of a free-form operation into fixed-
// column calculation lines and queues them; SETON/SETOF lists, EXCPT with
// indicators and COMPL ranges expand into several lines.
#include <string_view>

#include "analyser/analyser.h"
#include "analyser/vocabulary.h"

namespace krv::analyser {
namespace {

constexpr int kFirstIndicatorColumn = 54;
constexpr int kAfterIndicatorColumns = 60;
constexpr int kCompareKind = 9;  // COMPL compares like COMP

bool inSlots(int n) {
  return n >= 1 && n <= Analyser::kSlots;
}
bool slotIs(const Token& t, std::string_view word) {
  return sameLeading(t.text(), word, 10);
}
int digitAt(const Columns<9>& digits, int i) {
  char c = digits.at(i);
  return c >= '0' && c <= '9' ? c - '0' : 0;
}
int digitValue(char c) {
  return c >= '0' && c <= '9' ? c - '0' : 0;
}

// The first two characters of a token as a number, right-justified: a
// single character is the units digit.
int rightJustifiedValue(const Token& t) {
  if (isBlankChar(t.at(2))) return digitValue(t.at(1));
  return digitValue(t.at(1)) * 10 + digitValue(t.at(2));
}

void putComment(Analyser& a) {
  a.build.calcLine.set(calc::kComment, a.out.commentText.get(1, 15));
  a.out.commentText.clear();
}

void queue(Analyser& a) {
  a.queue.queue(a.build.calcLine);
}

void noteIndicatorPlaced(Analyser& a) {
  if (!isBlankChar(a.build.calcLine.at(54)) || !isBlankChar(a.build.calcLine.at(56)) ||
      !isBlankChar(a.build.calcLine.at(58)))
    a.build.indicatorPlaced = true;
}

// Indicators from slot `first` on, three to a line in columns 54-59; a
// range "nn TO mm" places every number between.
void indicatorList(Analyser& a, int first) {
  a.build.opClass = 0;
  a.build.calcLine.blank(calc::kResulting);
  int col = kFirstIndicatorColumn;
  auto place = [&](std::string_view indicator) {
    a.build.calcLine.set(col, col + 1, indicator);
    col += 2;
    if (col == kAfterIndicatorColumns) {
      a.queue.flush(a.build.calcLine);
      queue(a);
      a.build.calcLine.blank(calc::kResulting);
      col = kFirstIndicatorColumn;
    }
  };
  int n = first;
  while (inSlots(n) && !a.out.slot(n).isBlank()) {
    if (n + 1 <= Analyser::kSlots && slotIs(a.out.slot(n + 1), "TO")) {
      auto from = readDigitField(a.out.slot(n).get(1, 2));
      auto to = readDigitField(a.out.slotOrBlank(n + 2).get(1, 2));
      for (auto v = from; v <= to; ++v) place(digitField(v, 2));
      n += 3;
    } else {
      place(a.out.slot(n).get(1, 2));
      ++n;
    }
  }
  if (col > kFirstIndicatorColumn) queue(a);
}

void ordinaryLine(Analyser& a, const OperationInput& in, int opStart) {
  KeywordPositions& p = a.out.pos;
  CalcLine& line = a.build.calcLine;
  int b = opStart - 1;
  auto at = [&](int relative) -> const Token& { return a.out.slotOrBlank(b + relative); };
  int d3 = digitAt(a.build.opAttributes, 3), d4 = digitAt(a.build.opAttributes, 4),
      d5 = digitAt(a.build.opAttributes, 5), d6 = digitAt(a.build.opAttributes, 6),
      d7 = digitAt(a.build.opAttributes, 7), d8 = digitAt(a.build.opAttributes, 8);

  if (d4 > 0) line.set(calc::kFactor1, at(d4).text());
  if (d5 > 0) line.set(calc::kOperation, at(d5).get(1, 5));
  if (d6 > 0) line.set(calc::kFactor2, at(d6).text());
  std::string_view op = line.get(calc::kOperation);
  if (op == "COMP ") {
    std::string_view f2 = line.get(calc::kFactor2);
    if (sameLeading(f2, "SPACE", 10) || sameLeading(f2, "BLANK", 10))
      line.set(calc::kFactor2, "' '");
    else if (sameLeading(f2, "ZERO", 10))
      line.set(calc::kFactor2, "0");
  }
  // An array search has no result field; a table search may name a related
  // table.
  if (op == "LOKUP" &&
      !(line.get(calc::kFactor2).starts_with("TAB") && at(d7).text().starts_with("TAB")))
    d7 = 0;
  if (d7 > 0) {
    int r = d7;
    // MULT A B and DIV A B store into factor 1.
    if (op == "MULT " || op == "DIV  ") {
      int slot = b + r;
      if ((p.posLength != 0 && p.posLength == slot) || (p.posDash != 0 && p.posDash == slot) ||
          at(r).isBlank())
        r = d4;
    }
    if (r > 0) line.set(calc::kResult, at(r).get(1, 6));
    if (!line.isBlank(calc::kResult) && d8 > 0 && p.posLength != 0 && p.posLength == b + d8)
      applyLengthToken(a);
  }
  // A condition word after an operation without a condition kind is ignored.
  if (d3 == 0) p.posCond = 0;
  if (p.posCond != 0) {
    setConditionIndicators(a, in, d3);
    noteIndicatorPlaced(a);
  }
  putComment(a);
  queue(a);
}

void exceptionOutput(Analyser& a, int opStart) {
  a.build.opClass = 0;
  int first = opStart + 1;
  const Token& next = a.out.slotOrBlank(first);
  if (next.isBlank()) {
    a.build.calcLine.set(calc::kOperation, "EXCPT");
    queue(a);
    return;
  }
  // A name starts with a character that sorts above 9; an indicator starts
  // with a digit (90-99 included) or a character below.
  if (static_cast<unsigned char>(next.at(1)) > '9') {
    a.build.calcLine.set(calc::kOperation, "EXCPT");
    a.build.calcLine.set(calc::kFactor2, next.text());
    queue(a);
    return;
  }
  // EXCPT 50 51: set the indicators on, write, set them off again.
  a.build.calcLine.set(calc::kOperation, "SETON");
  indicatorList(a, first);
  a.build.calcLine.set(calc::kOperation, "EXCPT");
  a.build.calcLine.blank(calc::kResulting);
  putComment(a);
  queue(a);
  a.build.calcLine.set(calc::kOperation, "SETOF");
  indicatorList(a, first);
}

// X COMPL 1 TO 3 EQ-41: one COMP line per value, the indicator counting up.
void compareRange(Analyser& a, const OperationInput& in, int opStart) {
  KeywordPositions& p = a.out.pos;
  a.build.opClass = 0;
  a.build.calcLine.set(calc::kFactor1, a.out.slotOrBlank(opStart).text());
  a.build.calcLine.set(calc::kOperation, "COMP");
  putComment(a);
  int value = rightJustifiedValue(a.out.slotOrBlank(opStart + 2));
  int last = p.posTo != 0 ? rightJustifiedValue(a.out.slotOrBlank(p.posTo)) : 0;
  // The indicator slot after the keyword is rewritten for each line; without
  // a keyword there is no indicator to count.
  int s = p.posCond + 1;
  bool counted = p.posCond != 0 && inSlots(s);
  auto n = readDigitField(a.out.slotOrBlank(s).get(1, 2));
  for (;;) {
    a.build.calcLine.set(calc::kFactor2, digitField(static_cast<unsigned long>(value), 2));
    if (counted) a.out.slot(s).set(1, 2, digitField(n, 2));
    setConditionIndicators(a, in, kCompareKind);
    noteIndicatorPlaced(a);
    queue(a);
    ++n;
    ++value;
    if (value > last) return;
    a.queue.flush(a.build.calcLine);
    a.build.calcLine.blank(calc::kComment);
  }
}

}  // namespace

void buildOperationLine(Analyser& a, const OperationInput& in) {
  int opStart = in.opStart;  // the relation rule moves it to its COMP
  a.build.calcLine.blank(18, 74);
  bool found = LOOKVB(a.out.slotOrBlank(opStart).get(1, 8), a.build.opAttributes) ||
               LOOKV2(a.out.slotOrBlank(opStart + 1).get(1, 8), a.build.opAttributes);
  if (!found) {
    a.build.opClass = 0;
    if (!a.out.blockVerb || !applyRelationRule(a, in.verbCode.text(), opStart)) return;
  }
  a.build.opClass = digitAt(a.build.opAttributes, 1) * 10 + digitAt(a.build.opAttributes, 2);
  switch (a.build.opClass) {
    case 0:
      ordinaryLine(a, in, opStart);
      break;
    case 1:  // SETON, SETOF: no comment, no condition
      a.build.calcLine.set(calc::kOperation, a.out.slotOrBlank(opStart).get(1, 5));
      indicatorList(a, opStart + 1);
      break;
    case 2:
      exceptionOutput(a, opStart);
      break;
    case 3:
      compareRange(a, in, opStart);
      break;
    default:  // ENDSR, LEVEL, COPY, MEND, BEGSR, MACRO: the passes handle them
      break;
  }
}

void applyLengthToken(Analyser& a) {
  if (!inSlots(a.out.pos.posLength)) return;
  Token t = a.out.slot(a.out.pos.posLength);
  CalcLine& line = a.build.calcLine;
  char first = t.at(1);
  if (first != 'H' && static_cast<unsigned char>(first) > '9') return;
  if (first == 'H') {
    line.put(calc::kHalfAdjust, 'H');
    return;
  }
  for (int i = 1; i <= Token::kSize; ++i) {
    if (t.at(i) != 'H') continue;
    line.put(calc::kHalfAdjust, 'H');
    t.put(i, ' ');
    break;
  }
  for (int i = 1; i <= Token::kSize; ++i) {
    if (t.at(i) != '.') continue;
    line.put(calc::kDecimals, i < Token::kSize ? t.at(i + 1) : ' ');
    t.blank(i, Token::kSize);
    break;
  }
  if (isBlankChar(t.at(2)))
    line.put(51, t.at(1));
  else if (isBlankChar(t.at(3)))
    line.set(50, 51, t.get(1, 2));
  else
    line.set(calc::kLength, t.get(1, 3));
}

}  // namespace krv::analyser
