// Members of the library MACROS: macro definitions stored from SOURCE.DAT,
// and macro calls, COPY statements and "** COPY" requests expanded from it.
//
// This file holds the places where the driver and the directives hand over
// to the member work: the definition step, the call set-up and the
// expansion loop. The call line itself is already written as the rules say
// (a top-level call stays in RPGPGM.DAT as a comment); storing definitions
// and expanding members come with the member work.
#pragma once

namespace krv {

struct ScanState;

struct MemberState {
  char prefixChar = ' ';  // field-name prefix of the member being expanded; blank when none
};

// A MACRO statement outside an expansion: starts definition mode.
void startDefinition(ScanState& s);
// A MACRO line met inside an expansion: the prototype's defaults.
void applyPrototypeDefaults(ScanState& s);
// Each SOURCE.DAT record while defineMode is on.
void storeDefinitionLine(ScanState& s);
// Class 07: a COPY, a data copy, or a statement that names a member.
void setUpCall(ScanState& s);
// The top-level expansion loop, run when a line has set up a call; returns
// the number of member lines it took.
int runExpansionLoop(ScanState& s);

}  // namespace krv
