// The state of phase one, owned by the pass for the whole run: the analyser
// with its error slot and line queue, the per-run flags of the driver, and
// the state of each step (pass-through fix-ups, directives, library
// subroutines, members, output groups). The steps take it by reference.
//
// The state knows nothing of files: records go out through `writeRecord`
// (only by way of the write methods below, which give each record its form),
// member records come in through `readMember` and go back through
// `writeMember`, which the pass wires to RPGPGM.DAT and MACROS (and tests to
// memory).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "analyser/analyser.h"
#include "recfile/columns.h"
#include "recfile/linefile.h"
#include "recfile/screenfile.h"
#include "scan/directives.h"
#include "scan/emitline.h"
#include "scan/intermediate.h"
#include "scan/libsubs.h"
#include "scan/members.h"
#include "scan/outputgroup.h"

namespace krv::scan {

// The kind of a line, from positions 1-2.
enum class RecordKind {
  kControl,   // "//": handled as an ordinary line except where a rule names ordinary lines alone
  kData,      // "**": the first one opens the compile-time data section
  kOrdinary,  // anything else: an RPG II line or a statement line
};
RecordKind recordKind(const analyser::StmtLine& line);

// The driver's flags, kept across records.
struct PassState {
  int lineNumber = 0;    // SOURCE.DAT record being processed, 1 for the first; modulo 10000
  int memberSeq = 0;     // member record last read or stored; 0 before each record's own line
  long recordsRead = 0;  // SOURCE.DAT records taken so far, never wrapping: the line of the file
  bool firstRecordDone = false;  // the first record has been handled (banner written)
  bool dataSection = false;      // set by the first "**" record; stays set to the end
  bool defineMode = false;       // a macro definition is being stored
  bool expanding = false;        // lines are being taken from a member
  bool nestedPending = false;    // a member line has set up a nested expansion
  bool continuation = false;     // the next line continues the condition of the line before
  char errorForm = 'C';          // error line variant: I or O after an I or O record, else C
  bool isCalc = false;           // column 6 of the current line is C
  bool directiveFound = false;   // the analysed statement is one phase one carries out itself
  RecordKind sourceKind = RecordKind::kOrdinary;  // kind of the SOURCE.DAT record being processed
  bool sourceCopyRequest = false;                 // positions 1-7 of that record are "** COPY"
  Columns<74> errorText;  // positions 1-74 of that record as read, shown with an error
};

struct ScanState {
  // One record for RPGPGM.DAT: its text, without the trailing blanks (the
  // rest of its 256 columns is blank).
  using RecordSink = std::function<void(std::string_view record)>;
  // Reads the member record with the 12-character key; true when found.
  using MemberReader = std::function<bool(std::string_view key, std::string& record)>;
  // Stores a 96-character member record: `replace` rewrites the record that
  // the last read found, otherwise the record is added.
  using MemberWriter = std::function<void(std::string_view record, bool replace)>;
  // Hears of each error reported: its number and the SOURCE.DAT record it
  // belongs to (recordsRead, or the MACRO line of a definition left open).
  using ErrorObserver = std::function<void(int errorNumber, long sourceRecord)>;

  ScanState(recfile::ScreenFile& console, RecordSink sink, MemberReader reader,
            MemberWriter writer);
  ScanState(const ScanState&) = delete;
  ScanState& operator=(const ScanState&) = delete;

  analyser::ErrorSlot errors;   // the first error of the current line
  analyser::LineQueue queue;    // generated lines waiting for emitLine
  analyser::StmtLine stmtLine;  // the line being processed: a SOURCE.DAT record, a member
                                // line or a made-up call; after its analysis, as analysed
  analyser::Analysis stmt;      // what the analysis found in the current line
  analyser::BuildResult build;  // the line the builder made, its attributes and condition
  analyser::Analyser analyser;  // the analyser's settings
  PassState pass;               // the driver's flags
  LineState lines;              // what the pass-through fix-ups remember
  DirectiveState directives;    // saved indicators and the field statements' numbers
  LibraryMarks library;         // library subroutines called and defined
  MemberState members;          // the member being defined or expanded
  GroupState groups;            // the pending repeated output group
  recfile::ScreenFile& screen;  // SCREEN.DAT, the console
  RecordSink writeRecord;       // RPGPGM.DAT; called by the write methods alone
  MemberReader readMember;      // MACROS, by key
  MemberWriter writeMember;     // MACROS, added or rewritten
  ErrorObserver errorObserver;  // none in krvscan; krv keeps its diagnostics through it

  // Positions 1-5 of the next record written, from the flags above.
  RecordContext context(bool blockStatement) const;
  // Writes a line in source form; `blockStatement` for a structured
  // statement passed on for phase two (it keeps its "+" inside a member).
  void writeSource(const analyser::StmtLine& line, bool blockStatement = false);
  // Writes a generated calculation line.
  void writeGenerated(const analyser::CalcLine& line);
  // Writes the error line of error `number` for the record numbered `lineNumber`.
  void writeErrorLine(int number, int lineNumber);
  // Writes a field line of a repeated output group.
  void writeGroupField(const OutputFieldLine& field);
};

}  // namespace krv::scan
