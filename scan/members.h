// Members of the library MACROS: macro definitions stored from SOURCE.DAT,
// and macro calls, COPY statements and "** COPY" requests expanded from it.
//
// A MACROS record has the member record layout (recfile/memberrecord.h).
// A definition stores the MACRO line as record 0001, one record per body
// line and an end record in place of the MEND line. A member line taken
// for an expansion gets the call's parameters put into its columns, the
// call's prefix onto its field name, and the caller's form type when it is
// written for any form type ("A" in column 6). One call may stand inside a
// member; a call inside that one is error 20.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "analyser/analyser.h"
#include "recfile/columns.h"
#include "recfile/memberrecord.h"

namespace krv::scan {

struct ScanState;

constexpr int kMemberRecord = recfile::member::kRecordLength;  // length of a MACROS record
constexpr int kParams = 9;                                     // parameter slots, &1 to &9
using Params = std::array<analyser::Token, kParams>;

// The call's part of the expansion state, kept for the outer member while a
// nested one is expanded.
struct MemberFrame {
  Columns<8> memberName;  // name of the member being expanded
  Columns<12> memberKey;  // memberName and the record number last read
  Params params;          // parameter values; a blank slot has none
  char prefixChar = ' ';  // field-name prefix; blank when none
  char selectType = ' ';  // form type that selects member lines; blank takes every line
  char callerType = ' ';  // column 6 of the line that made the call
  int memberSeq = 0;      // the member record last read
};

struct MemberState {
  // The member being expanded.
  Columns<8> memberName;     // name of the member being expanded
  Columns<12> memberKey;     // memberName and the record number last read
  Params params;             // parameter values; a blank slot has none
  char prefixChar = ' ';     // field-name prefix of the member being expanded; blank when none
  char selectType = ' ';     // form type that selects member lines; blank takes every line
  char callerType = ' ';     // column 6 of the line that made the call; "*" in the data section
  int nestDepth = 0;         // calls set up within one top-level expansion
  int linesTaken = 0;        // member lines processed by the top-level expansion, nested included
  bool gotLine = false;      // the last read took a line
  bool memberEnded = false;  // a MEND of the member was processed: the next read takes nothing
  MemberFrame outer;         // the outer member while a nested one is expanded

  // The member being defined.
  Columns<8> definedName;    // name of the member being defined
  char definedType = ' ';    // column 6 of its MACRO line
  bool definedData = false;  // a "**" line has been stored: the lines from it on are data
  int definedLine = 0;       // SOURCE.DAT record number of the MACRO line
  long definedRecord = 0;    // the same, never wrapping
  Columns<74> definedText;   // the MACRO line as read, for the report of a definition left open
  analyser::StmtLine definedEcho;  // the MACRO line as processed, for the same report
};

// The key of record `number` of a member: the 8-character name and four digits.
std::string memberRecordKey(const Columns<8>& name, int number);

// A MACRO statement outside an expansion: stores the MACRO line as record
// 0001 and starts definition mode.
void startDefinition(ScanState& s);
// A MACRO line met inside an expansion: its defaults fill the parameter
// slots the call left blank.
void applyPrototypeDefaults(ScanState& s);
// Each SOURCE.DAT record while defineMode is on: stored under the next
// number, or, for MEND, the end record; records error 11.
void storeDefinitionLine(ScanState& s);
// A definition still open at the end of SOURCE.DAT: gets its end record and
// is reported (error 12) with its MACRO line.
void closeOpenDefinition(ScanState& s);
// Class 07: a COPY, a data copy, or a statement that names a member.
void setUpCall(ScanState& s);
// Takes the next line of the current member into stmtLine; false at the
// member's end.
bool readMemberLine(ScanState& s);
// The top-level expansion loop, run when a line has set up a call; returns
// the number of member lines it took. `continuation` is the condition
// expectation the member's lines are read under, as for processLine.
int runExpansionLoop(ScanState& s, bool& continuation);

// A record abandoned at a halt (answer 1) in the middle of an expansion:
// the expansion ends with it, so the next record is processed as a
// SOURCE.DAT line again.
void abandonExpansion(ScanState& s);

// The steps that prepare a member line, for the expansion and for tests.
//
// Puts the values of `params` in place of the references (&1 ... &9, or
// ?1 ... ?9: the first marker found from column `start` is the one used on
// the line) in columns start-74, keeping the columns of the rest of the line
// where the value fits and moving it on where it does not.
void substituteParameters(analyser::StmtLine& line, const Params& params, int start);
// The number of columns a parameter value takes: a literal up to its closing
// apostrophe, a word up to its first blank; 10 when neither ends.
int valueLength(const analyser::Token& value);
// Replaces the first character of an input field name (columns 53-58, form
// type I) or an output field name (columns 32-37, form type O) of four
// characters or more by the prefix; the head of a repeated output group
// ("+" in column 44, GEN in 32-34) keeps its columns.
void applyPrefix(analyser::StmtLine& line, char prefixChar, char formType);
// Whether a member record whose column 6 is `formType` is taken.
bool selectsLine(char selectType, char formType);
// The form type a taken line is written with: its own, or for an "A" line
// (written for any form type) the caller's, whatever type selected it.
char memberLineType(char formType, char callerType);

}  // namespace krv::scan
