// emitLine: every plain RPG II line phase one writes goes through here,
// ordinary RPG II lines and generated calculation lines alike. On
// the way it remembers what later lines need (the printer and display
// files, the form type and end position of the last input or output line,
// the control level of the calculations), completes a few operations, notes
// calls and definitions of library subroutines, and puts the program
// identification and the run date in place of &PGMID and &CDATE.
//
// A comment line ("*" in column 7) is the user's own text: it keeps its
// words, sets and marks nothing, and only gets the &PGMID/&CDATE
// substitution.
#pragma once

#include "analyser/calcline.h"
#include "recfile/columns.h"

namespace krv::scan {

struct ScanState;

// What the pass-through fix-ups remember from line to line.
struct LineState {
  Columns<6> programId;            // columns 75-80 of the latest H line; blank until then
  Columns<6> runDate;              // the run's date as MMDDYY
  Columns<7> printerFile;          // columns 7-13 of the latest F line with device PRINTER
  Columns<7> displayFile;          // ... with device CRT77, KEYBORD or WORKSTN
  char specType = 'I';             // I or O: column 6 of the latest I or O line
  Columns<4> endPos{"0001"};       // end position of the latest input or output field line
  Columns<2> ctlLevel;             // control level given to generated lines; blank at start
  Columns<2> workIndicator{"L9"};  // the indicator used when a statement names none;
                                   // LEVEL ... USING changes it
};

// Writes a generated calculation line: the line handed is completed in
// place (columns 5-8, the operation's rules, &PGMID and &CDATE) and written,
// as one record, two for a labelled ENDSR. The line queue's writer.
void emitLine(ScanState& s, analyser::CalcLine& line);

// Writes the ordinary line in stmtLine through the pass-through fix-ups; in
// the table section, as it stands.
void passLine(ScanState& s);

// Puts programId or runDate over the first "&" at or after column `from`
// when PGMID or CDATE follows it; only that first "&" is looked at.
void substitutePgmIdAndDate(char* line, int length, int from, const LineState& lines);

}  // namespace krv::scan
