// RPGPGM.DAT, the intermediate program: the record forms phase one writes.
//
//   source form     a line passed on from SOURCE.DAT or from a member
//   generated form  a calculation line phase one made (74 columns)
//   error form      the line after a line in error, in the C, I or O variant
//
// Position 5 tells phase two what a record is: "+" a structured statement
// for it to translate, "/" a line from a member, "-" a generated line made
// outside any member, blank the echo of a line in error or a member call
// kept as a comment; anything else is the line's own position 5.
#pragma once

#include <string_view>

#include "analyser/calcline.h"
#include "recfile/linefile.h"

namespace krv::scan {

// Phase one's lines are 80 columns and none of its forms goes past them:
// the rest of each record it writes is blank. A writer hands on these
// columns alone, so that dropping the trailing blanks starts at column 80.
constexpr int kFormWidth = 80;
inline std::string_view formText(const recfile::Record& record) {
  return record.get(1, kFormWidth);
}

// What decides positions 1-5 of a written record.
struct RecordContext {
  int lineNumber = 0;          // the SOURCE.DAT record being processed
  bool expanding = false;      // lines are taken from a member
  bool dataSection = false;    // after the first "**" record
  bool blockVerb = false;      // the line is a structured statement passed on for phase two
  bool controlRecord = false;  // the SOURCE.DAT record being processed is a "//" line
};

// Source form: the line as it stands; a structured statement gets "+" in
// position 5, also when its mark stood in column 8; inside a member, outside
// the data section, the record number over positions 1-4 (not for a "//"
// record) and "/" in position 5 (not for a structured statement).
recfile::Record sourceForm(const analyser::StmtLine& line, const RecordContext& ctx);
// Whether the source form in `ctx` is the line itself, positions 1-5 as
// they stand.
inline bool sourceFormIsLine(const RecordContext& ctx) {
  return !ctx.blockVerb && !(ctx.expanding && !ctx.dataSection);
}

// Generated calculation form: the 74 columns, the record number always in
// positions 1-4, "/" in position 5 inside a member.
recfile::Record generatedForm(const analyser::CalcLine& line, const RecordContext& ctx);

// One field line of an expanded repeated output group.
struct OutputFieldLine {
  char polarity = ' ';    // "N" or blank: the output indicator's polarity
  Columns<2> indicator;   // the output indicator; blank when the group has none
  Columns<10> reference;  // field name with its array index (AMT,03); blank for a constant
  char editCode = ' ';    // column 38
  char blankAfter = ' ';  // column 39
  int endPosition = 0;    // columns 40-43
  Columns<26> constant;   // constant or edit word, columns 45-70
};

// Generated output form: the record number in positions 1-4, "-O" in 5-6;
// the reference from column 32 gives way to the edit code, the blank-after
// code and the end position (right-aligned, leading zeros as blanks) from
// column 38 on.
recfile::Record generatedOutputForm(const OutputFieldLine& field, int lineNumber);

// The error line after a line in error. Variant C: MOVE 'ERR# 1nn'#nnnn from
// column 28 with the control level in 7-8; I: #1nn, 9999 and #nnnn in the
// from, to and field columns of an input field; O: #nnnn, 9999 and
// 'ERR# 1nn' in the field, end and constant columns of an output field.
recfile::Record errorForm(char variant, int errorNumber, int lineNumber,
                          std::string_view controlLevel);

}  // namespace krv::scan
