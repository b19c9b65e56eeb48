// IF, ELSEIF, ELSE and ENDIF: a chain of tests, conditioned GOTO lines and
// TAG lines. Label 1 is the end of the block, label 2 the start of the next
// branch, label 3 the start of the THEN part of a compound condition.
#include "logic/blocks.h"
#include "logic/conditions.h"
#include "logic/families.h"

namespace krv::logic {
namespace {

constexpr int kElseSeen = 1;        // blockFlags bit: ELSE seen
constexpr int kEndLabelWanted = 2;  // ELSEIF seen, or an exit to the end of all blocks

// The condition part of IF and ELSEIF, also for their continuation records.
void conditionPart(LogicPass& p, std::string_view comment) {
  translateCondition(p, comment);
  if (p.stmt.continuesNext) return;
  bool compoundIndicator = conditionIsIndicator(p) && p.cond.compound;
  if (conditionIsIndicator(p)) takeBack(p);
  if (compoundIndicator)
    emitCodes(p, "TL", "W2");
  else
    emitCodes(p, "F2", "");
  keepLabels(p, "#I", 2);
}

// ELSEIF, ELSE and ENDIF need an open block; ELSEIF and ELSE one without ELSE.
bool blockOpen(LogicPass& p, bool refuseAfterElse) {
  if (p.blocks.level <= 1) {
    p.errors.record(15);
    return false;
  }
  if (refuseAfterElse && innermostIs(p, "#I") &&
      (p.blocks.top().blockFlags & blockBit(kElseSeen)) != 0) {
    p.errors.record(17);
  }
  return true;
}

// Sets a flag of the innermost block when it is this family's block; a
// foreign block is left alone (the label lookup reports the mismatch).
void setFlag(LogicPass& p, int bit) {
  if (innermostIs(p, "#I")) p.blocks.top().blockFlags |= blockBit(bit);
}

}  // namespace

void ifFamily(LogicPass& p) {
  if (p.driver.isContinuation) {
    conditionPart(p, {});
    return;
  }
  std::string_view code = p.driver.verbCode.text();
  if (code == "IF") {
    openBlock(p, "#I");
    makeLabels(p, 2);
    conditionPart(p, "IF");
  } else if (code == "EI") {
    if (!blockOpen(p, true)) return;
    setFlag(p, kEndLabelWanted);
    // The embedded operation belongs to the branch: it follows the test.
    emitCodes(p, " 1", "XK", {.comment = "ELSEIF", .ownOperation = false});
    p.driver.firstEmitDone = false;
    conditionPart(p, {});
  } else if (code == "EL") {
    if (!blockOpen(p, true)) return;
    setFlag(p, kElseSeen);
    emitCodes(p, " 1", " 2", "ELSE");
    keepLabels(p, "#I", 2);
  } else if (code == "EN") {
    if (!blockOpen(p, false)) return;
    if (!innermostIs(p, "#I")) {
      p.errors.record(53);
      return;
    }
    BlockEntry& e = p.blocks.top();
    if (p.blocks.level == 2 && p.writer.exitAllSeen) e.blockFlags |= blockBit(kEndLabelWanted);
    bool elseSeen = (e.blockFlags & blockBit(kElseSeen)) != 0;
    // The comment goes on the first line written.
    std::string_view comment = "ENDIF";
    if (!elseSeen) {
      emitCodes(p, "", " 2", comment);
      comment = {};
    }
    if (elseSeen || (e.blockFlags & blockBit(kEndLabelWanted)) != 0)
      emitCodes(p, "", " 1", comment);
    closeBlock(p);
  }
}

}  // namespace krv::logic
