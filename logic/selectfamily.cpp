// SELECT, CASE and ENDSEL. Three forms jump from the SELECT to a branch
// table written after the last case body; the three-way form branches at
// once on the three resulting indicators of one operation.
//
// Labels: 1 end of the block; 2 branch table (three-way: high); 3 DEFAULT
// body (three-way: low); 4 renewed per CASE (three-way: equal).
#include "analyser/vocabulary.h"
#include "logic/blocks.h"
#include "logic/conditions.h"
#include "logic/families.h"

namespace krv::logic {
namespace {

// blockFlags bits.
constexpr int kDefaultSeen = 0;  // three-way: high outcome covered
constexpr int kRpgForm = 1;      // three-way: low outcome covered
constexpr int kValueForm = 2;    // three-way: equal outcome covered
constexpr int kThreeWay = 3;
constexpr int kConditionForm = 4;
constexpr int kCaseWritten = 6;
constexpr int kFollowed = 7;  // a CASE or ENDSEL has followed the SELECT

bool has(const BlockEntry& e, int bit) {
  return (e.blockFlags & blockBit(bit)) != 0;
}

void storeCase(LogicPass& p, std::string_view key, const Label& caseLabel, bool setNumber) {
  BlockState& b = p.blocks;
  if (b.nextCaseEntry > BlockState::kCaseEntries) {
    p.errors.record(56);
    return;
  }
  CaseEntry& c = b.caseTable[static_cast<std::size_t>(b.nextCaseEntry)];
  c.key = Columns<10>(key);
  c.label = caseLabel;
  if (setNumber && innermostIs(p, "#C")) b.top().caseNumber = b.nextCaseEntry;
  ++b.nextCaseEntry;
}

// The label of a three-way outcome (0 high, 1 low, 2 equal), stored in
// caseTable by the SELECT; blank when the table had no room for it.
Label outcomeLabel(const LogicPass& p, const BlockEntry& e, int outcome) {
  int n = e.savedNextCaseEntry + outcome;
  if (n < 1 || n >= p.blocks.nextCaseEntry) return Label();
  return p.blocks.caseTable[static_cast<std::size_t>(n)].label;
}

std::string caseComment(const LogicPass& p) {
  return joinText("CASE ", p.stmt.slotOrBlank(2).trimmed());
}

bool isDefault(const analyser::Token& t) {
  return sameLeading(t.text(), "DEFAULT", analyser::Token::kSize);
}

// The conditioning text an RPG-form CASE word stands for: "01+02" gives
// " 01 02", "N03" stays.
std::string rpgKey(const analyser::Token& t) {
  std::string key(t.trimmed());
  for (std::size_t i = 2; i < key.size(); ++i)
    if (key[i] == '+') key[i] = ' ';
  if (key.empty() || key[0] != 'N') key.insert(key.begin(), ' ');
  return key;
}

void selectStatement(LogicPass& p) {
  analyser::Analysis& st = p.stmt;
  openBlock(p, "#C");
  makeLabels(p, 3);
  p.driver.afterSelect = true;
  if (!innermostIs(p, "#C")) return;
  BlockEntry& e = p.blocks.top();

  int form;
  if (st.pos.posRpg != 0) {
    form = kRpgForm;
  } else if (st.slot(3).isBlank()) {
    form = kConditionForm;
  } else if (st.pos.posCond != 0) {
    if (!analyser::LOOKCN("CO", st.slot(st.pos.posCond).get(1, 5))) p.errors.record(31);
    form = kValueForm;
  } else {
    form = kThreeWay;
  }
  e.blockFlags |= blockBit(form);

  if (form == kValueForm || form == kThreeWay) {
    p.cond.mode = CondMode::kSelect;
    translateCondition(p, {});
    if (p.build.opAttributes.isBlank()) p.errors.record(31);
  }
  if (form == kValueForm) {
    // The comparison without factor 2, for the branch table.
    BlockState& b = p.blocks;
    if (b.nextCondLine > BlockState::kCondLines) {
      p.errors.record(61);
    } else {
      analyser::CalcLine stored = p.build.calcLine;
      stored.set(analyser::calc::kComment, p.build.trueCondText.text());
      b.condLineTable[static_cast<std::size_t>(b.nextCondLine++)] = stored;
    }
  }
  if (form == kThreeWay) {
    BlockState& b = p.blocks;
    if (b.workIndicator2.isBlank() || b.workIndicator3.isBlank()) p.errors.record(30);
    makeLabels(p, 1);
    analyser::CalcLine& op = p.build.calcLine;
    op.set(analyser::calc::kHigh, b.workIndicator.text());
    op.set(analyser::calc::kLow, b.workIndicator2.text());
    op.set(analyser::calc::kEqual, b.workIndicator3.text());
    op.set(analyser::calc::kComment, "SELECT");
    p.queue.queue(op);
    const Columns<2>* indicators[] = {&b.workIndicator, &b.workIndicator2, &b.workIndicator3};
    const char* codes[] = {"T2", "T3", "T4"};
    const char* keys[] = {"HI", "LO", "EQ"};
    for (int i = 0; i < 3; ++i) {
      p.build.trueCondText = Columns<9>(joinText(" ", indicators[i]->text()));
      emitCodes(p, codes[i], "");
      storeCase(p, keys[i], label(p, i + 2), false);
    }
    e.caseNumber = p.build.opAttributes.at(3) - '0';
  } else {
    emitCodes(p, " 2", "", "SELECT");
  }
  keepLabels(p, 3);
}

// The start CASE and ENDSEL share; false when no block is open.
bool commonStart(LogicPass& p, bool endsel) {
  if (p.blocks.level <= 1) {
    p.errors.record(19);
    return false;
  }
  p.driver.afterSelect = false;
  if (!innermostIs(p, "#C")) {
    p.errors.record(53);
    return false;
  }
  BlockEntry& e = p.blocks.top();
  if (!has(e, kFollowed)) {
    e.blockFlags |= blockBit(kFollowed);
  } else if (!endsel || !has(e, kThreeWay)) {
    // The GOTO that ends the previous case body is no place for a CASE's
    // ANDDO operation: it belongs to this case's own body.
    emitCodes(p, " 1", "", {.ownOperation = endsel});
  }
  return true;
}

void caseStatement(LogicPass& p) {
  analyser::Analysis& st = p.stmt;
  if (!commonStart(p, false)) return;
  BlockEntry& e = p.blocks.top();
  std::string comment = caseComment(p);
  bool hasDefault = false;
  for (int n = 2; n <= st.tokenCount; ++n) hasDefault = hasDefault || isDefault(st.slot(n));

  if (has(e, kThreeWay)) {
    if (hasDefault) p.errors.record(25);
    if (!st.slot(3).isBlank()) p.errors.record(26);
    Columns<6> row;
    bool found = analyser::LOOKCN("XX", st.slot(2).get(1, 5), row);
    if (!found || row.at(1) - '0' != e.caseNumber) {
      p.errors.record(27);
      return;
    }
    int outcome = row.at(3) == '1' ? 0 : row.at(4) == '1' ? 1 : 2;
    if (has(e, outcome)) {
      p.errors.record(21);
      return;
    }
    e.blockFlags |= blockBit(outcome);
    emitCodes(p, "", "X ", {.comment = comment, .handedLabel = outcomeLabel(p, e, outcome)});
    e.blockFlags |= blockBit(kCaseWritten);
    return;
  }

  if (has(e, kConditionForm)) {
    // The case's own operation opens its body, after the condition.
    if (isDefault(st.slot(2))) {
      if (has(e, kDefaultSeen)) p.errors.record(22);
      e.blockFlags |= blockBit(kDefaultSeen);
      emitCodes(p, "", " 3", {.comment = "DEFAULT", .ownOperation = false});
      if (embeddedPending(p)) queueEmbedded(p);
      return;
    }
    emitCodes(p, "", " M", {.comment = comment, .ownOperation = false});
    // The TAG is written at once; the condition is kept for the branch table.
    if (!p.errors.errorSet) p.queue.flush(p.build.calcLine);
    storeCase(p, digitField(static_cast<unsigned long>(p.blocks.nextCondLine), 3), label(p, 4),
              true);
    p.cond.mode = CondMode::kStore;
    translateCondition(p, {});
    // An ANDDO, or the operation a FIRST condition gives, opens the body.
    if (embeddedPending(p)) queueEmbedded(p);
    return;
  }

  // RPG and value forms.
  if (hasDefault) {
    if (has(e, kDefaultSeen)) p.errors.record(22);
    e.blockFlags |= blockBit(kDefaultSeen);
    emitCodes(p, "", " 3", "DEFAULT");
    if (st.slot(3).isBlank()) return;
  }
  emitCodes(p, "", " M", comment);
  Label caseLabel = label(p, 4);
  int stored = 0;
  for (int n = 2; n <= analyser::Analyser::kSlots; ++n) {
    const analyser::Token& word = st.slot(n);
    // DEFAULT names the default body, which was tagged above; it is no key.
    if (word.isBlank() || isDefault(word)) continue;
    std::string key = has(e, kRpgForm) ? rpgKey(word) : std::string(word.text());
    storeCase(p, key, caseLabel, true);
    ++stored;
  }
  if (stored == 0) p.errors.record(28);
}

void endselStatement(LogicPass& p) {
  if (!commonStart(p, true)) return;
  BlockState& b = p.blocks;
  BlockEntry& e = b.top();

  if (has(e, kThreeWay)) {
    // The comment goes on the first line written.
    std::string_view comment = "END-SELECT";
    for (int outcome = 0; outcome < 3; ++outcome) {
      if (has(e, outcome)) continue;
      emitCodes(p, "", "X ", {.comment = comment, .handedLabel = outcomeLabel(p, e, outcome)});
      comment = {};
    }
  } else {
    emitCodes(p, "", " 2", "BRANCH TABLE");
    for (int n = e.savedNextCaseEntry; n < b.nextCaseEntry; ++n) {
      const CaseEntry& c = b.caseTable[static_cast<std::size_t>(n)];
      e.blockFlags |= blockBit(kCaseWritten);
      makeQueueRoom(p);
      if (has(e, kConditionForm)) {
        int first = static_cast<int>(readDigitField(c.key.get(1, 3)));
        if (!reemitCondition(p, first, 29)) continue;
        emitCodes(p, "T ", "", {.handedLabel = c.label});
      } else if (has(e, kRpgForm)) {
        analyser::CalcLine line;
        line.set(analyser::calc::kIndicators, c.key.get(1, 9));
        line.set(analyser::calc::kOperation, "GOTO ");
        line.set(33, 38, c.label.text());
        p.queue.queue(line);
      } else {
        int first = e.savedNextCondLine;
        if (first < 1 || first >= b.nextCondLine) {
          p.errors.record(29);
          continue;
        }
        analyser::CalcLine line = b.condLineTable[static_cast<std::size_t>(first)];
        p.build.trueCondText = Columns<9>(line.get(60, 68));
        line.put(6, 'C');
        line.set(analyser::calc::kFactor2, c.key.text());
        line.blank(analyser::calc::kComment);
        p.queue.queue(line);
        p.cond.compound = false;
        emitCodes(p, "T ", "", {.handedLabel = c.label});
      }
    }
    if (has(e, kDefaultSeen)) emitCodes(p, " 3", "");
  }
  if (!has(e, kCaseWritten)) {
    p.errors.record(24);
    return;
  }
  emitCodes(p, "", " 1", "END-SELECT");
  closeBlock(p);
}

}  // namespace

void selectFamily(LogicPass& p) {
  std::string_view code = p.driver.verbCode.text();
  if (p.driver.isContinuation) {
    // Only a condition-form CASE may continue.
    if (code == "CS" && innermostIs(p, "#C") && has(p.blocks.top(), kConditionForm)) {
      p.cond.mode = CondMode::kStore;
      translateCondition(p, {});
      // An ANDDO on the last record opens the body, as on a one-record CASE.
      if (embeddedPending(p)) queueEmbedded(p);
    } else {
      p.errors.record(18);
    }
    return;
  }
  if (code == "SL")
    selectStatement(p);
  else if (code == "CS")
    caseStatement(p);
  else if (code == "ES")
    endselStatement(p);
}

}  // namespace krv::logic
