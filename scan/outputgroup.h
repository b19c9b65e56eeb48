// Repeated output field groups: output lines marked with "+" in column 44
// describe one repetition of a layout once, and phase one writes the output
// field lines of every repetition, with the array index appended to the
// field names and the end positions moved on by the width of a repetition.
//
//   group head   32-34 "GEN", 35-36 the repeat count, 23 "N" or blank and
//                24-25 the output indicator of the first repetition (00 or
//                blank: none), 40-43 the end position the layout starts at
//   field line   32-35 the array name (blank for a constant), 38 edit code,
//                39 blank-after code, 40-43 end position in the first
//                repetition, 45-70 constant or edit word
//
// The group's own lines are written as comments where they stand; the
// generated lines follow them, before the next line written through the
// pass-through rules, a "**" record, a top-level call or the end of the run.
#pragma once

#include <array>

#include "recfile/columns.h"

namespace krv::scan {

struct ScanState;

// One field line of the group.
struct GroupEntry {
  Columns<4> name;        // array name; blank for a constant
  char editCode = ' ';    // column 38
  char blankAfter = ' ';  // column 39
  Columns<26> constant;   // constant or edit word, columns 45-70
  int width = 0;          // columns from the previous field's end to this one's
};

struct GroupState {
  static constexpr int kEntries = 24;  // field lines one group holds
  bool groupPending = false;  // a head or field line has been taken since the last expansion
  int repeatCount = 0;        // repetitions, from the latest head
  char polarity = ' ';        // "N" or blank: the output indicator's polarity
  int firstIndicator = 0;     // output indicator of the first repetition; 0 none
  int headEnd = 0;            // end position of the latest head
  int runningEnd = 0;         // end position of the last field laid out
  std::array<GroupEntry, kEntries> entries;  // the field lines of one repetition
  int entryCount = 0;                        // entries stored
};

// An output line with "+" in column 44, as emitLine has it in stmtLine
// (tabs expanded, parameters put in): a head or a field line. Records
// error 22 for a field line beyond the 24th.
void takeGroupLine(ScanState& s);
// Writes the generated output lines of the pending group, if one is pending.
void expandPendingGroup(ScanState& s);

}  // namespace krv::scan
