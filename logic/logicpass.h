// krvlogic, phase two: RPGPGM.DAT in, OUTPUT.DAT and the console out. One
// pass, record by record: ordinary lines are copied through numbered, and
// every structured statement is replaced by the TAG, GOTO and COMP lines
// that carry out its logic.
#pragma once

#include <functional>

#include "logic/blocks.h"
#include "logic/conditions.h"
#include "logic/families.h"
#include "logic/linewriter.h"
#include "logic/passstate.h"
#include "recfile/haltprompt.h"
#include "recfile/linefile.h"
#include "recfile/programrun.h"
#include "recfile/screenfile.h"

namespace krv::logic {

// An input record through the rules: copied, or a calculation line with
// its targets resolved.
void writeRecord(LogicPass& p);

// Every record that `next` gives, in order, then the end checks. An answer
// 1 at a halt goes on with the next record.
void runRecords(LogicPass& p, std::function<bool(recfile::Record&)> next);
// The same steps for the program's record loop.
recfile::RecordSteps recordSteps(LogicPass& p, std::function<bool(recfile::Record&)> next);

// The whole program: opens, runs, closes; always 0. `setUp` sees the pass
// before its files are opened (krv wires its line map there).
int runLogic();
int runLogic(recfile::ScreenFile& screen, recfile::HaltPrompt& halt,
             const std::function<void(LogicPass&)>& setUp = {});

}  // namespace krv::logic
