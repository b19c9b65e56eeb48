#include "scan/directives.h"

#include <string>

#include "scan/emitline.h"
#include "scan/members.h"
#include "scan/scanstate.h"
#include "scan/speclines.h"

namespace krv::scan {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// An exact comparison of a whole token with a word.
bool tokenIs(const analyser::Token& t, std::string_view word) {
  return sameLeading(t.text(), word, 10);
}

// "'d'" in columns 33-42: the bit that a BITON or TESTB line names.
void putBit(analyser::CalcLine& c, int bit) {
  std::string text = "' '";
  text[1] = static_cast<char>('0' + bit);
  c.set(analyser::calc::kFactor2, text);
}

}  // namespace

void clearSavedIndicators(DirectiveState& d) {
  for (auto& ind : d.savedInds) ind.clear();
}

Columns<4> tokenAsNumber(DirectiveState& d, int slotNumber, const analyser::Token& token) {
  Columns<10>& last = d.lastNumber[static_cast<std::size_t>(slotNumber)];
  if (isDigit(token.at(1))) {
    // The first nine characters up to the first blank, without leading zeros.
    std::string_view digits = token.get(1, 9);
    std::size_t end = 0;
    while (end < digits.size() && !isBlankChar(digits[end])) ++end;
    digits = digits.substr(0, end);
    while (!digits.empty() && digits.front() == '0') digits.remove_prefix(1);
    if (digits.empty()) digits = "0";
    last.clear();
    last.set(11 - static_cast<int>(digits.size()), 10, digits);
  }
  return Columns<4>(last.get(7, 10));
}

void levelDirective(ScanState& s) {
  analyser::Analysis& st = s.stmt;
  int using_ = st.pos.posUsing;
  if (using_ > 0) s.lines.workIndicator.set(1, 2, st.slotOrBlank(using_).get(1, 2));
  if (using_ == 2) {
    s.lines.ctlLevel.clear();
  } else {
    s.lines.ctlLevel.set(1, 2, st.slotOrBlank(2).get(1, 2));
  }
  // Phase two sees the LEVEL statement too: it keeps its "+" also inside a
  // member, or phase two would copy it as a line of the program and go on
  // with the old work indicators.
  s.writeSource(s.stmtLine, true);
}

void begsrDirective(ScanState& s) {
  analyser::Analysis& st = s.stmt;
  DirectiveState& d = s.directives;
  analyser::CalcLine& c = s.build.calcLine;
  c.clear();
  c.set(analyser::calc::kFactor1, st.slot(1).text());
  c.set(analyser::calc::kOperation, "BEGSR");
  emitLine(s, c);
  if (st.pos.posSave == 0) return;

  // The save field: the subroutine name with X at its first blank, at most
  // in position 6, so CALC gives CALCX and SUBRTN gives SUBRTX.
  Columns<10> name(c.get(analyser::calc::kFactor1));
  int at = 6;
  for (int i = 1; i <= 6; ++i) {
    if (isBlankChar(name.at(i))) {
      at = i;
      break;
    }
  }
  name.put(at, 'X');
  d.saveField.set(1, 6, name.get(1, 6));
  clearSavedIndicators(d);

  // Clear every bit of the one-character field (and define it, length 1).
  c.clear();
  c.set(analyser::calc::kOperation, "BITOF");
  c.set(analyser::calc::kFactor2, "'01234567'");
  c.set(analyser::calc::kResult, d.saveField.text());
  c.put(analyser::calc::kLength.to, '1');  // right-justified
  emitLine(s, c);

  // Then one BITON per saved indicator; columns 5-8 stay as emitLine left
  // them, and putBit puts the indicator's bit into factor 2.
  c.set(analyser::calc::kOperation, "BITON");
  int k = 0;
  for (int slot = st.pos.posSave; slot <= analyser::Analyser::kSlots; ++slot) {
    const analyser::Token& t = st.slot(slot);
    if (t.isBlank()) break;
    if (++k > DirectiveState::kSavedMax) {
      s.errors.record(99);
      return;
    }
    d.savedInds[static_cast<std::size_t>(k - 1)].set(1, 2, t.get(1, 2));
    c.set(analyser::calc::kIndicator1Name, t.get(1, 2));
    putBit(c, k - 1);
    emitLine(s, c);
  }
}

void endsrDirective(ScanState& s) {
  analyser::Analysis& st = s.stmt;
  DirectiveState& d = s.directives;
  analyser::CalcLine& c = s.build.calcLine;
  analyser::Token label;
  if (!tokenIs(st.slot(1), "ENDSR")) label = st.slot(1);

  if (d.savedInds[0].isBlank()) {  // no SAVE: emitLine splits a labelled ENDSR itself
    c.clear();
    c.set(analyser::calc::kFactor1, label.text());
    c.set(analyser::calc::kOperation, "ENDSR");
    emitLine(s, c);
    return;
  }
  if (!label.isBlank()) {
    c.clear();
    c.set(analyser::calc::kFactor1, label.text());
    c.set(analyser::calc::kOperation, "TAG  ");
    emitLine(s, c);
  }
  // Each saved indicator comes back from its bit of the save field.
  c.clear();
  c.set(analyser::calc::kOperation, "TESTB");
  c.set(analyser::calc::kResult, d.saveField.text());
  for (int k = 0; k < DirectiveState::kSavedMax; ++k) {
    const Columns<2>& ind = d.savedInds[static_cast<std::size_t>(k)];
    if (ind.isBlank()) break;
    putBit(c, k);
    c.set(analyser::calc::kEqual, ind.text());
    emitLine(s, c);
  }
  c.clear();
  c.set(analyser::calc::kOperation, "ENDSR");
  emitLine(s, c);  // which empties the saved indicators
}

void fieldDirective(ScanState& s) {
  analyser::Analysis& st = s.stmt;
  DirectiveState& d = s.directives;
  analyser::StmtLine& line = s.stmtLine;
  line.clear();
  line.put(analyser::stmt::kFormType, s.lines.specType);

  // A format letter written in place of the decimals or the length goes to token 6.
  for (int n : {4, 5}) {
    if (tokenIs(st.slot(n), "P") || tokenIs(st.slot(n), "B")) {
      st.slot(6) = st.slot(n);
      st.slot(n).clear();
    }
  }
  if (sameLeading(st.slot(1).get(1, 8), "DS", 8)) {
    // DS lays the field out after the end position of the last field line.
    unsigned long end = readDigitField(s.lines.endPos.text());
    unsigned long length = readDigitField(tokenAsNumber(d, 3, st.slot(3)).text());
    st.slot(5) = st.slot(4);
    st.slot(4) = analyser::Token(digitField(end + length, 4));
    st.slot(3) = analyser::Token(digitField(end + 1, 4));
  }
  char prefix = s.members.prefixChar;
  if (s.lines.specType == 'I') {
    line.set(ispec::kFieldName, st.slot(2).get(1, 6));
    line.put(ispec::kDecimals, st.slot(5).at(1));
    line.set(ispec::kTo, tokenAsNumber(d, 4, st.slot(4)).text());
    line.set(ispec::kFrom, tokenAsNumber(d, 3, st.slot(3)).text());
    line.put(ispec::kFormat, st.slot(6).at(1));
    if (prefix != ' ' && !isBlankChar(line.at(ispec::kFieldName.from + 3)))
      line.put(ispec::kFieldName.from, prefix);
  } else {
    line.set(ospec::kFieldName, st.slot(2).get(1, 6));
    line.set(ospec::kEndPosition, tokenAsNumber(d, 4, st.slot(4)).text());
    line.put(ospec::kFormat, st.slot(6).at(1));
    if (prefix != ' ' && !isBlankChar(line.at(ospec::kFieldName.from + 3)))
      line.put(ospec::kFieldName.from, prefix);
  }
  passLine(s);  // which takes the field's end position as the new endPos
}

void mendDirective(ScanState& s) {
  if (s.pass.expanding) {
    // The member ends: the next read shows record 0999 and takes nothing,
    // even from a member long enough to have a record 0999.
    s.pass.memberSeq = 998;
    s.members.memberEnded = true;
  } else {
    s.errors.record(17);
  }
}

void dispatchDirective(ScanState& s) {
  analyser::StmtLine aside = s.stmtLine;
  switch (s.build.opClass) {
    case directive::kEndsr:
      endsrDirective(s);
      break;
    case directive::kLevel:
      levelDirective(s);
      break;
    case directive::kCall:
      setUpCall(s);
      break;
    case directive::kMend:
      mendDirective(s);
      break;
    case directive::kField:
      fieldDirective(s);
      break;
    case directive::kBegsr:
      begsrDirective(s);
      break;
    case directive::kMacro:
      if (s.pass.expanding) {
        applyPrototypeDefaults(s);
      } else {
        startDefinition(s);
      }
      break;
    default:
      break;
  }
  s.stmtLine = aside;
}

}  // namespace krv::scan
