// The line writer: writes what it is handed, numbered, with the control
// level of the calculations (see linewriter.h for the layouts).
#include "logic/linewriter.h"

#include <string>

#include "analyser/errorline.h"

namespace krv::logic {
namespace {

// Counts a written line and puts its sequence number in columns 1-4.
template <std::size_t N>
void putSequence(LogicPass& p, Columns<N>& line) {
  p.writer.sequence = (p.writer.sequence + 1) % 10000;
  putDigitField(line.data(), static_cast<unsigned long>(p.writer.sequence), 4);
}

// The TAG of the subroutine's end label, written before the restore of its
// saved indicators when an exit to the end was written.
void writeRestoreTag(LogicPass& p) {
  if (!p.writer.restoreTagDue) return;
  p.writer.restoreTagDue = false;
  analyser::CalcLine tag;
  tag.put(6, 'C');
  tag.set(7, 8, p.writer.ctlLevel.text());
  tag.set(18, 23, p.writer.srEndLabel.text());
  tag.set(analyser::calc::kOperation, "TAG  ");
  p.writer.lastWritten = Columns<80>(tag.text());
  putSequence(p, tag);
  p.output(tag.trimmed());
}

}  // namespace

void writeCopied(LogicPass& p, const Columns<80>& r) {
  p.writer.lastWritten = r;
  Columns<80> out = r;
  putSequence(p, out);
  out.put(5, ' ');
  p.output(out.trimmed());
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
  Columns<80> r = p.record;
  r.set(1, 74, line.text());
  writeCopied(p, r);
}

void writeGenerated(LogicPass& p, const analyser::CalcLine& line) {
  writeRestoreTag(p);
  analyser::CalcLine work = line;
  work.put(6, 'C');
  if (isBlankChar(work.at(7))) work.set(7, 8, p.writer.ctlLevel.text());
  p.writer.lastWritten = Columns<80>(work.text());
  putSequence(p, work);
  work.put(5, ' ');
  p.output(work.trimmed());
}

void writeErrorLine(LogicPass& p, std::string_view recordNumber, int errorNumber) {
  p.output(
      analyser::errorLine('C', 2, errorNumber, recordNumber, p.writer.ctlLevel.text()).trimmed());
}

}  // namespace krv::logic
