// The line writer: every OUTPUT.DAT line is written here, numbered, with
// the control level of the calculations. It writes what it is handed; the
// block layer has resolved the line's targets before.
//
// Record layouts written:
//   copied line     positions 1-80 of the record; 1-4 the sequence number,
//                   5 blank (in the table section the record as read)
//   generated line  columns 1-74 of the line; 1-4 the sequence number
//   error line      "K R VC", the control level, MOVE 'ERR# 2nn'#rrrr
//                   (rrrr: positions 1-4 of the record); not numbered
#pragma once

#include <cstdint>
#include <string_view>

#include "logic/passstate.h"

namespace krv::logic {

// How a line handed to a LineStage counts among the numbered lines.
enum class LineKind : std::uint8_t {
  kNumbered,  // positions 1-80 before the number: the stage numbers it (numberedLine)
  kCounted,   // a table record, as written: it takes a number it does not show
  kPlain,     // an error line: not counted
};

// A receiver that numbers the lines itself, on a thread of its own (krv's
// writer stage): the pass hands it each line with its kind and keeps its
// own count for the progress line.
class LineStage {
 public:
  virtual void line(std::string_view text, LineKind kind) = 0;

 protected:
  ~LineStage() = default;
};

// The numbered form of `line` (positions 1-80): `sequence` in columns 1-4,
// a blank in 5, put together in `out` (80 bytes), its trailing blanks
// dropped.
std::string_view numberedLine(const char* line, int sequence, char* out);

void writeCopied(LogicPass& p, const Columns<80>& r);  // type 1, numbered
// A record of the table section, all its positions as read, still counted.
void writeTableRecord(LogicPass& p);
// The control level that generated lines take from a calculation line of
// the input.
void noteControlLevel(LogicPass& p, const analyser::CalcLine& line);
// A calculation line of the input, in place of its positions 1-74; written
// as copied.
void writeCalcRecord(LogicPass& p, const analyser::CalcLine& line);
// A generated calculation line: column 6 C, the control level, numbered.
void writeGenerated(LogicPass& p, const analyser::CalcLine& line);
void writeErrorLine(LogicPass& p, std::string_view recordNumber, int errorNumber);

}  // namespace krv::logic
