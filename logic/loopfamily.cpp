// LOOP, EXITIF and ENDLOOP: an endless loop left by EXITIF conditions or by
// resolved exit targets. Labels: 1 end of the loop, 2 top of the loop, 3 and
// 4 fresh labels of an EXITIF that carries ANDDO. EXITIF serves a DO block
// too, with the DO block's labels.
#include "logic/blocks.h"
#include "logic/conditions.h"
#include "logic/families.h"

namespace krv::logic {
namespace {

constexpr int kHasExit = blockflag::kHasExit;

bool ownBlock(const LogicPass& p) {
  return innermostIs(p, p.driver.prefix.text());
}

void exitCondition(LogicPass& p, std::string_view comment) {
  analyser::Analysis& st = p.stmt;
  translateCondition(p, comment);
  if (st.continuesNext) return;
  // Taken after the condition: the operation FIRST gives an EXITIF, like
  // one written after ANDDO, runs only when the loop is left.
  bool andDo = embeddedPending(p);
  bool indicator = conditionIsIndicator(p);
  bool compoundIndicator = indicator && p.cond.compound;
  if (indicator) takeBack(p);
  if (!andDo) {
    emitCodes(p, "T1", "");
  } else if (compoundIndicator) {
    // The operation runs only when the loop is left.
    emitCodes(p, "TL", "WM");
    emitCodes(p, " 1", " 4");
  } else {
    emitCodes(p, "FL", "");
    emitCodes(p, " 1", " 3");
  }
  keepLabels(p, p.driver.prefix.text(), 3);
}

}  // namespace

void loopFamily(LogicPass& p) {
  std::string_view code = p.driver.verbCode.text();
  if (p.driver.isContinuation) {
    exitCondition(p, {});
    return;
  }
  if (code == "LP") {
    openBlock(p, "#L");
    makeLabels(p, 2);
    emitCodes(p, "", " 2", "LOOP");
    keepLabels(p, p.driver.prefix.text(), 3);
    return;
  }
  // EXITIF and ENDLOOP.
  if (p.blocks.level <= 1) {
    p.errors.record(32);
    return;
  }
  if (ownBlock(p))
    p.blocks.top().blockFlags &= static_cast<std::uint8_t>(~(blockBit(3) | blockBit(4)));
  if (code == "EX") {
    if (ownBlock(p)) p.blocks.top().blockFlags |= blockBit(kHasExit);
    exitCondition(p, "EXITIF");
    return;
  }
  if (!ownBlock(p)) {
    p.errors.record(53);
    return;
  }
  if ((p.blocks.top().blockFlags & blockBit(kHasExit)) == 0) {
    p.errors.record(34);
    return;
  }
  emitCodes(p, " 2", " 1", "ENDLOOP");
  closeBlock(p);
}

}  // namespace krv::logic
