// Condition translation: the condition of a block statement becomes COMP,
// TESTB, LOKUP ... lines and the conditioning texts of its GOTO lines.
#pragma once

#include <string_view>

#include "logic/passstate.h"

namespace krv::logic {

void translateCondition(LogicPass& p, std::string_view comment);
bool conditionIsIndicator(const LogicPass& p);
// Queues the stored lines of one condition from condLineTable line `first`
// and leaves its texts and flags; an indicator condition's last line is
// taken back. A line outside the stored ones records `overrunError`.
bool reemitCondition(LogicPass& p, int first, int overrunError);
// Writes the queue out early when a long run of lines would overflow it.
void makeQueueRoom(LogicPass& p);

}  // namespace krv::logic
