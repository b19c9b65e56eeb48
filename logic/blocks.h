// The block layer of phase two: the block stack and the labels that tie the
// statements of one block together, the exit targets they resolve, the line
// emitter that turns two short codes into GOTO and TAG lines, and the
// LEVEL statement.
#pragma once

#include <string_view>

#include "logic/passstate.h"

namespace krv::logic {

void resetBlocksToRest(LogicPass& p);
bool blocksAtRest(const LogicPass& p);
void openBlock(LogicPass& p, std::string_view prefix);
void makeLabels(LogicPass& p, int n);
Label label(LogicPass& p, int n);  // n < 0 renews label -n
// The innermost block keeps its first n labels; the later ones are free
// again for the blocks opened inside it. With a prefix: only when the
// innermost block is of that kind.
void keepLabels(LogicPass& p, int n);
void keepLabels(LogicPass& p, std::string_view prefix, int n);
void closeBlock(LogicPass& p);
bool innermostIs(const LogicPass& p, std::string_view prefix);
// Where a next-iteration exit of the DO block at `level` goes: the top of
// the loop, or the UNTIL test of a DO that tests at its end.
Label nextIterationLabel(LogicPass& p, int level);
// The block layer's part of a calculation line on its way out: a BEGSR
// makes the subroutine's end label and an ENDSR takes it; a GOTO to a
// symbolic target ("&ENDDO", "&NXTLP", "&END", "&ENDSR" ...) gets its label
// and marks the blocks it leaves. False when the line must not be written
// (error 64: BEGSR or ENDSR inside a block, which gives the blocks up).
bool resolveBlockTargets(LogicPass& p, analyser::CalcLine& line);

// What a caller hands the line emitter besides its two codes.
struct EmitExtras {
  std::string_view comment{};  // comment of the last line written; empty: none
  Label handedLabel{};         // a label given by the caller (case labels); blank: none
  bool ownOperation = true;    // the statement's operation after ANDDO may follow now; off
                               // when it belongs to the branch after a test still to come
};

// The line emitter. First code: GOTO "T"/"F"/other, then label 1-4 or J-M;
// blank: no GOTO. Second code: TAG blank/"W"/"X", then label; blank: no TAG.
// The statement's embedded operations follow the first lines it emits.
void emitCodes(LogicPass& p, std::string_view c1, std::string_view c2, const EmitExtras& extras);
inline void emitCodes(LogicPass& p, std::string_view c1, std::string_view c2,
                      std::string_view comment = {}) {
  emitCodes(p, c1, c2, EmitExtras{.comment = comment});
}
void takeBack(LogicPass& p);  // the last queued line back into calcLine
void levelStatement(LogicPass& p);
// The branch's own operations, queued now: FIRST's mark, then the operation
// written after ANDDO (or after ELSE or LOOP).
// Without `ownOperation` only FIRST's mark is queued.
void queueEmbedded(LogicPass& p, bool ownOperation = true);
bool embeddedPending(const LogicPass& p);  // queueEmbedded has something to queue

}  // namespace krv::logic
