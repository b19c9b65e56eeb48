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

// Counts a written line and hands on the last line written numbered:
// columns 1-4 the sequence number, column 5 blank. The line is remembered
// as it was before its number, so the numbered line is made beside it.
// Its first 16 columns are put together in registers and every piece of it
// is written in one 16-byte store: the trimming and the copy that follow
// read it 16 columns at a time, and a piece made of several smaller stores
// would hold each read up until they land.
void outputNumbered(LogicPass& p) {
  const Columns<80>& line = p.writer.lastWritten;
  p.writer.sequence = (p.writer.sequence + 1) % 10000;
#if defined(__SSE2__)
  auto n = static_cast<std::uint64_t>(p.writer.sequence);
  std::uint64_t number = ('0' + n / 1000) | ('0' + n / 100 % 10) << 8 | ('0' + n / 10 % 10) << 16 |
                         ('0' + n % 10) << 24 | std::uint64_t{' '} << 32;
  std::uint64_t front = (frontWord(line) & 0xFFFFFF0000000000ULL) | number;
  std::uint64_t next;
  std::memcpy(&next, line.data() + 8, sizeof next);
  char out[80];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                   _mm_set_epi64x(static_cast<long long>(next), static_cast<long long>(front)));
  std::memcpy(out + 16, line.data() + 16, sizeof out - 16);
  p.output(trimBlanks(std::string_view(out, sizeof out)));
#else
  Columns<80> numbered = line;
  putDigitField(numbered.data(), static_cast<unsigned long>(p.writer.sequence), 4);
  numbered.put(5, ' ');
  p.output(numbered.trimmed());
#endif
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
  p.output(
      analyser::errorLine('C', 2, errorNumber, recordNumber, p.writer.ctlLevel.text()).trimmed());
}

}  // namespace krv::logic
