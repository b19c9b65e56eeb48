// Repeated output field groups: output lines marked with "+" in column 44
// describe one repetition of a layout, and phase one writes the output
// field lines of every repetition.
//
// This file holds the places where emitLine and the driver hand over to
// the group work: taking a group line, and expanding the pending group
// before the next ordinary line, a "**" record, a top-level call and at the
// end of the run. The group's own lines are already written as comments;
// the expansion comes with the group work.
#pragma once

namespace krv {

struct ScanState;

struct GroupState {
  bool groupPending = false;  // a head or field line has been taken since the last expansion
};

// An output line with "+" in column 44, as emitLine has it in stmtLine.
void takeGroupLine(ScanState& s);
// Writes the generated output lines of the pending group, if one is pending.
void expandPendingGroup(ScanState& s);

}  // namespace krv
