// The line writer: writes what it is handed, numbered, with the control
// level of the calculations (see linewriter.h for the layouts).
#include "logic/linewriter.h"

#include <cstdint>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "analyser/errorline.h"

namespace krv::logic {
namespace {

const Columns<80> kBlankLine;

#if defined(__SSE2__)
// Columns 1-8 of a line as one word, column 1 in its low byte (the
// processors with these instructions keep words low byte first).
std::uint64_t frontWord(const Columns<80>& line) {
  std::uint64_t word;
  std::memcpy(&word, line.data(), sizeof word);
  return word;
}
#endif

// Counts a written line and hands on the last line written numbered. The
// line is remembered as it was before its number, so the numbered line is
// made beside it; a LineStage is handed it as it is and numbers it itself.
void outputNumbered(LogicPass& p) {
  const Columns<80>& line = p.writer.lastWritten;
  p.writer.sequence = (p.writer.sequence + 1) % 10000;
  if (p.lineStage) {
    p.lineStage->line(line.text(), LineKind::kNumbered);
    return;
  }
  char out[80];
  p.output(numberedLine(line.data(), p.writer.sequence, out));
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

// Its first 16 columns are put together in registers and every piece of it
// is written in one 16-byte store: the trimming and the copy that follow
// read it 16 columns at a time, and a piece made of several smaller stores
// would hold each read up until they land.
std::string_view numberedLine(const char* line, int sequence, char* out) {
#if defined(__SSE2__)
  auto n = static_cast<std::uint64_t>(sequence);
  std::uint64_t number = ('0' + n / 1000) | ('0' + n / 100 % 10) << 8 | ('0' + n / 10 % 10) << 16 |
                         ('0' + n % 10) << 24 | std::uint64_t{' '} << 32;
  std::uint64_t front;
  std::memcpy(&front, line, sizeof front);
  front = (front & 0xFFFFFF0000000000ULL) | number;
  std::uint64_t next;
  std::memcpy(&next, line + 8, sizeof next);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                   _mm_set_epi64x(static_cast<long long>(next), static_cast<long long>(front)));
  std::memcpy(out + 16, line + 16, 80 - 16);
#else
  std::memcpy(out, line, 80);
  putDigitField(out, static_cast<unsigned long>(sequence), 4);
  out[4] = ' ';
#endif
  return trimBlanks(std::string_view(out, 80));
}

void writeCopied(LogicPass& p, const Columns<80>& r) {
  p.writer.lastWritten = r;
  outputNumbered(p);
}

void writeTableRecord(LogicPass& p) {
  // The table section: the record exactly as read, still counted.
  p.writer.sequence = (p.writer.sequence + 1) % 10000;
  p.writer.lastWritten = p.record;
  if (p.lineStage)
    p.lineStage->line(p.fullRecord.trimmed(), LineKind::kCounted);
  else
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
  spliceColumns(p.writer.lastWritten, line, p.record);
  outputNumbered(p);
}

void writeGenerated(LogicPass& p, const analyser::CalcLine& line) {
  writeRestoreTag(p);
  Columns<80>& work = p.writer.lastWritten;
  spliceColumns(work, line, kBlankLine);
#if defined(__SSE2__)
  // Column 6 and the control level go in with one store of columns 1-8,
  // which the numbering reads back whole.
  std::uint64_t front = frontWord(work);
  front = (front & ~(0xFFULL << 40)) | std::uint64_t{'C'} << 40;
  if (isBlankChar(static_cast<char>(front >> 48))) {
    std::uint16_t level;
    std::memcpy(&level, p.writer.ctlLevel.data(), sizeof level);
    front = (front & 0x0000FFFFFFFFFFFFULL) | std::uint64_t{level} << 48;
  }
  std::memcpy(work.data(), &front, sizeof front);
#else
  work.put(6, 'C');
  if (isBlankChar(work.at(7))) work.set(7, 8, p.writer.ctlLevel.text());
#endif
  outputNumbered(p);
}

void writeErrorLine(LogicPass& p, std::string_view recordNumber, int errorNumber) {
  analyser::ErrorLine line =
      analyser::errorLine('C', 2, errorNumber, recordNumber, p.writer.ctlLevel.text());
  if (p.lineStage)
    p.lineStage->line(line.trimmed(), LineKind::kPlain);
  else
    p.output(line.trimmed());
}

}  // namespace krv::logic
