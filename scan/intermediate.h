// RPGPGM.DAT, the intermediate program: the record forms phase one writes.
#pragma once

#include "analyser/calcline.h"
#include "recfile/linefile.h"

namespace krv {

// What decides positions 1-5 of a written record.
struct RecordContext {
  int lineNumber = 0;          // the SOURCE.DAT record being processed
  bool expanding = false;      // lines are taken from a member
  bool dataSection = false;    // after the first "**" record
  bool blockVerb = false;      // the line is a structured statement
  bool controlRecord = false;  // the SOURCE.DAT record is a "//" line
};

// Source form: the line as it stands; inside a member (outside the data
// section) the record number over positions 1-4 and "/" in position 5.
Record sourceForm(const StmtLine& line, const RecordContext& ctx);

// Generated calculation form: the 74 columns, the record number always in
// positions 1-4, "/" in position 5 inside a member.
Record generatedForm(const CalcLine& line, const RecordContext& ctx);

// The error line after a line in error, in the C, I or O variant.
Record errorForm(char variant, int errorNumber, int lineNumber, std::string_view controlLevel);

}  // namespace krv
