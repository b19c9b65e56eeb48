// The line writer: writes what it is handed, numbered, with the control
// level of the calculations (see linewriter.h for the layouts).
#include "logic/linewriter.h"

#include <cstring>
#include <string>

#include "analyser/errorline.h"

namespace krv::logic {
namespace {

// Counts a written line and hands on the last line written numbered:
// columns 1-4 the sequence number, column 5 blank. The line is numbered in
// place and its first five columns put back after, since it is remembered
// as it was before its number; no copy of it is made.
void outputNumbered(LogicPass& p) {
  Columns<80>& line = p.writer.lastWritten;
  p.writer.sequence = (p.writer.sequence + 1) % 10000;
  char own[5];
  std::memcpy(own, line.data(), sizeof own);
  putDigitField(line.data(), static_cast<unsigned long>(p.writer.sequence), 4);
  line.put(5, ' ');
  p.output(line.trimmed());
  std::memcpy(line.data(), own, sizeof own);
}

// The TAG of the subroutine's end label, written before the restore of its
// saved indicators when an exit to the end was written.
void writeRestoreTag(LogicPass& p) {
  if (!p.writer.restoreTagDue) return;
  p.writer.restoreTagDue = false;
  Columns<80>& tag = p.writer.lastWritten;
  tag.clear();
  tag.put(6, 'C');
  tag.set(7, 8, p.writer.ctlLevel.text());
  tag.set(18, 23, p.writer.srEndLabel.text());
  tag.set(analyser::calc::kOperation, "TAG  ");
  outputNumbered(p);
}

}  // namespace

void writeCopied(LogicPass& p, const Columns<80>& r) {
  p.writer.lastWritten = r;
  outputNumbered(p);
}

void writeTableRecord(LogicPass& p) {
  // The table section: the record exactly as read, still counted.
  p.writer.sequence = (p.writer.sequence + 1) % 10000;
  p.writer.lastWritten = p.record;
  p.output(p.fullRecord.trimmed());
}

void noteControlLevel(LogicPass& p, const analyser::CalcLine& line) {
  char c7 = line.at(7);
  if (isBlankChar(c7))
    p.writer.ctlLevel.clear();
  else if (c7 == 'L' || c7 == 'S')
    p.writer.ctlLevel = Columns<2>(line.get(7, 8));
}

void writeCalcRecord(LogicPass& p, const analyser::CalcLine& line) {
  writeRestoreTag(p);
  Columns<80>& r = p.writer.lastWritten;
  r.set(1, 74, line.text());
  r.set(75, 80, p.record.get(75, 80));
  outputNumbered(p);
}

void writeGenerated(LogicPass& p, const analyser::CalcLine& line) {
  writeRestoreTag(p);
  Columns<80>& work = p.writer.lastWritten;
  work.set(1, 80, line.text());
  work.put(6, 'C');
  if (isBlankChar(work.at(7))) work.set(7, 8, p.writer.ctlLevel.text());
  outputNumbered(p);
}

void writeErrorLine(LogicPass& p, std::string_view recordNumber, int errorNumber) {
  p.output(
      analyser::errorLine('C', 2, errorNumber, recordNumber, p.writer.ctlLevel.text()).trimmed());
}

}  // namespace krv::logic
