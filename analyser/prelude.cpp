// The lines a free-form operation needs before its own: READ file EOF-nn
// sets its indicator off first, LOKUP with USING starts the index at 1. The
// statement step of phase one and the operation after ANDDO, ELSE or LOOP
// in phase two both write them, so that an operation means the same
// wherever it is written.
#include <string_view>

#include "analyser/analyser.h"

namespace krv::analyser {
namespace {

// READ file EOF-nn: the end-of-file indicator is set off before the READ.
void queueEofReset(Analyser& a) {
  CalcLine& c = a.build.calcLine;
  c.clear();
  c.set(calc::kOperation, "SETOF");
  c.set(calc::kHigh, a.out.slotOrBlank(a.out.pos.posCond + 1).get(1, 2));
  a.queue.queue(c);
}

// name LOKUP array USING index: the index starts at 1, and the array is
// searched from it (array,index).
void queueLokupIndex(Analyser& a) {
  CalcLine& c = a.build.calcLine;
  const Token& index = a.out.slotOrBlank(a.out.pos.posUsing);
  c.clear();
  c.set(28, 33, "Z-ADD1");
  c.set(calc::kResult, index.get(1, 6));
  if (a.out.pos.posLength == a.out.pos.posUsing + 1) applyLengthToken(a);
  a.queue.queue(c);

  int arraySlot = a.out.pos.posLokup + 1;
  if (arraySlot > Analyser::kSlots) return;
  Token& array = a.out.slot(arraySlot);
  for (int i = 1; i <= Token::kSize; ++i) {
    if (isBlankChar(array.at(i))) {
      array.put(i, ',');
      if (i < Token::kSize) array.write(i + 1, index.get(1, 6));
      break;
    }
  }
}

}  // namespace

void queueOperationPrelude(Analyser& a) {
  if (sameLeading(a.out.slot(1).get(1, 8), "READ", 8) && a.out.pos.posCond > 0 &&
      a.out.pos.posDash == a.out.pos.posCond &&
      sameLeading(a.out.slot(a.out.pos.posCond).text(), "EOF", 10)) {
    queueEofReset(a);
  } else if (a.out.pos.posLokup > 0 && a.out.pos.posUsing > 0) {
    queueLokupIndex(a);
  }
}

}  // namespace krv::analyser
