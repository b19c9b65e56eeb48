// DO and ENDDO: a counted or conditioned loop. Labels: 1 end of the loop,
// 2 top of the loop (the next-iteration target), 3 a fresh label for a
// compound WHILE condition. The counter is the USING field, or #TMnnn named
// after the block's label 2 and defined on its first line.
#include "logic/blocks.h"
#include "logic/conditions.h"
#include "logic/families.h"

namespace krv::logic {
namespace {

// blockFlags bits.
constexpr int kHasExit = blockflag::kHasExit;
constexpr int kTimes = 1;
constexpr int kFrom = 2;
constexpr int kWhile = 5;
constexpr int kUntil = blockflag::kUntil;

bool has(const BlockEntry& e, int bit) {
  return (e.blockFlags & blockBit(bit)) != 0;
}

void whileCondition(LogicPass& p, std::string_view comment) {
  translateCondition(p, comment);
  if (p.stmt.continuesNext) return;
  bool indicator = conditionIsIndicator(p);
  bool compoundIndicator = indicator && p.cond.compound;
  if (indicator) takeBack(p);
  if (compoundIndicator)
    emitCodes(p, "TL", "W1");
  else
    emitCodes(p, "F1", "");
  keepLabels(p, "#D", 3);
}

std::string word(const analyser::Analysis& st, int slot) {
  return std::string(st.slotOrBlank(slot).trimmed());
}

void doStatement(LogicPass& p) {
  analyser::Analysis& st = p.stmt;
  const analyser::KeywordPositions& k = st.pos;
  if (k.posUntil == 0 && k.posWhile == 0 && k.posTimes == 0 && k.posFrom == 0) {
    p.errors.record(36);
    return;
  }
  openBlock(p, "#D");
  makeLabels(p, 2);
  if (!innermostIs(p, "#D")) return;
  BlockEntry& e = p.blocks.top();
  if (k.posAndDo != 0) {
    p.errors.record(42);
    return;
  }
  if (k.posUntil != 0 && k.posWhile != 0) {
    p.errors.record(37);
    return;
  }
  if (k.posUntil != 0) {
    e.blockFlags |= blockBit(kUntil);
    p.cond.mode = CondMode::kStore;
    translateCondition(p, "UNTIL");
  }
  // A count clause in error still makes the DO a counted loop: the
  // statement goes on as written, so its ENDDO closes it without a further
  // error and later labels are numbered as they would be; the lines of the
  // record are dropped for the error.
  if (k.posTimes != 0 && k.posFrom != 0) p.errors.record(38);
  if (k.posFrom != 0 && k.posTo == 0) p.errors.record(39);
  bool counted = k.posTimes != 0 || k.posFrom != 0;
  std::string counter, step = "1", limit;
  if (counted) {
    counter = k.posUsing != 0 ? word(p.stmt, k.posUsing) : joinText("#TM", label(p, 2).get(4, 6));
    if (k.posBy != 0) step = word(p.stmt, k.posBy);
    limit = k.posTimes != 0 ? word(p.stmt, k.posTimes) : word(p.stmt, k.posTo);
    analyser::CalcLine start;
    start.set(analyser::calc::kResult, counter);
    if (k.posTimes != 0) {
      start.set(28, 33, "Z-ADD0");
      e.blockFlags |= blockBit(kTimes);
    } else {
      start.set(analyser::calc::kFactor1, word(p.stmt, k.posFrom));
      start.set(analyser::calc::kOperation, "SUB");
      start.set(analyser::calc::kFactor2, step);
      e.blockFlags |= blockBit(kFrom);
    }
    if (k.posUsing == 0) {
      start.set(analyser::calc::kLength, "  5");
      start.put(analyser::calc::kDecimals, '0');
    }
    p.queue.queue(start);
  }
  emitCodes(p, "", " 2", "DO");
  if (counted) {
    analyser::CalcLine add, comp;
    add.set(analyser::calc::kFactor1, counter);
    add.set(analyser::calc::kOperation, "ADD");
    add.set(analyser::calc::kFactor2, step);
    add.set(analyser::calc::kResult, counter);
    comp.set(analyser::calc::kFactor1, counter);
    comp.set(analyser::calc::kOperation, "COMP");
    comp.set(analyser::calc::kFactor2, limit);
    comp.set(step[0] == '-' ? analyser::calc::kLow : analyser::calc::kHigh,
             p.blocks.workIndicator.text());
    p.queue.queueTwo(add, comp);
    // The counter's test borrows the condition texts for its GOTO; an UNTIL
    // condition that goes on in the next record still needs its own.
    Columns<9> untilTrue = p.build.trueCondText, untilFalse = p.build.falseCondText;
    p.build.trueCondText = Columns<9>(joinText(" ", p.blocks.workIndicator.text()));
    bool compound = p.cond.compound;
    p.cond.compound = false;
    emitCodes(p, "T1", "");
    p.cond.compound = compound;
    p.build.trueCondText = untilTrue;
    p.build.falseCondText = untilFalse;
  }
  if (k.posWhile != 0) {
    e.blockFlags |= blockBit(kWhile);
    whileCondition(p, "WHILE");
    return;
  }
  keepLabels(p, 3);
}

void enddoStatement(LogicPass& p) {
  analyser::Analysis& st = p.stmt;
  if (p.blocks.level <= 1) {
    p.errors.record(35);
    return;
  }
  if (!innermostIs(p, "#D")) {
    p.errors.record(53);
    return;
  }
  if (st.pos.posAndDo != 0) p.errors.record(42);
  BlockEntry& e = p.blocks.top();
  if (!has(e, kHasExit) && !has(e, kTimes) && !has(e, kFrom) && !has(e, kWhile) && !has(e, kUntil))
    p.errors.record(40);
  if (has(e, kUntil)) {
    if (!e.testLabel.isBlank()) {
      // The next-DO exits of the body come here, so the UNTIL test is made.
      analyser::CalcLine tag;
      tag.set(18, 23, e.testLabel.text());
      tag.set(analyser::calc::kOperation, "TAG  ");
      p.queue.queue(tag);
    }
    reemitCondition(p, e.savedNextCondLine, 41);
    if (conditionIsIndicator(p) && p.cond.compound) {
      emitCodes(p, "T1", "");
      emitCodes(p, " 2", " 1", "ENDDO");
    } else {
      emitCodes(p, "F2", " 1", "ENDDO");
    }
  } else {
    emitCodes(p, " 2", " 1", "ENDDO");
  }
  closeBlock(p);
}

}  // namespace

void doFamily(LogicPass& p) {
  std::string_view code = p.driver.verbCode.text();
  if (p.driver.isContinuation) {
    // A DO continues its UNTIL or its WHILE condition.
    if (p.stmt.pos.posAndDo != 0) p.errors.record(42);
    if (innermostIs(p, "#D") && has(p.blocks.top(), kUntil)) {
      p.cond.mode = CondMode::kStore;
      translateCondition(p, {});
    } else {
      whileCondition(p, {});
    }
    return;
  }
  if (code == "DO")
    doStatement(p);
  else if (code == "ED")
    enddoStatement(p);
}

}  // namespace krv::logic
