#include "scan/emitline.h"

#include <bit>
#include <cstring>
#include <string_view>

#include "analyser/keyword.h"
#include "scan/directives.h"
#include "scan/libsubs.h"
#include "scan/outputgroup.h"
#include "scan/scanstate.h"
#include "scan/speclines.h"

namespace krv::scan {

namespace {

constexpr char kCommentMark = '*';  // column 7 of a comment line

// Columns 5-8 and the substitution of a generated line, before it is written.
void prepareGenerated(ScanState& s, analyser::CalcLine& c) {
  c.set(5, 6, "-C");
  if (isBlankChar(c.at(7))) c.set(analyser::calc::kControlLevel, s.lines.ctlLevel.text());
  substitutePgmIdAndDate(c.data(), analyser::CalcLine::kSize, analyser::calc::kFactor1.from,
                         s.lines);
}

// The operation (columns 28-32) as head5 packs it. The line was just stored
// 16 columns at a time from column 1; the eight bytes read end at column 32,
// so they lie inside the one store of columns 17-32 and are read from it at
// once, where a read from column 28 on would straddle two stores and wait
// for both to land.
analyser::PackedWord operationWord(const char* line) {
  static_assert(analyser::calc::kOperation.from == 28 && analyser::calc::kOperation.to == 32);
  analyser::PackedWord eight = analyser::head8(line + 24);  // columns 25-32
  return std::endian::native == std::endian::little ? eight >> 24 : eight << 24;
}

// The rules by operation (columns 28-32, compared on all five columns), on
// a generated line or in place on a source line, whose columns beyond 74
// they leave alone.
template <std::size_t N>
void applyOperationRules(ScanState& s, Columns<N>& c, bool generated) {
  static_assert(N >= analyser::CalcLine::kSize);
  // The operation as one word, compared with each name in one step.
  using analyser::key5;
  const analyser::PackedWord op = operationWord(c.data());
  LineState& l = s.lines;
  if (op == key5("EXSR ")) {
    markCalled(s.library, c.get(analyser::calc::kFactor2));
  } else if (op == key5("BEGSR")) {
    l.ctlLevel.set(1, 2, "SR");
    markDefined(s.library, c.get(analyser::calc::kFactor1));
  } else if (op == key5("DEBUG")) {
    c.set(33, 39, l.printerFile.text());
  } else if (op == key5("DSPLY") || op == key5("ACQ  ") || op == key5("REL  ")) {
    c.set(33, 39, l.displayFile.text());
  } else if (op == key5("CHAIN")) {
    if (isBlankChar(c.at(54))) c.set(analyser::calc::kHigh, s.lines.workIndicator.text());
  } else if (op == key5("READ ")) {
    if (isBlankChar(c.at(58))) c.set(analyser::calc::kEqual, s.lines.workIndicator.text());
  } else if (op == key5("LOKUP")) {
    if (c.isBlank(analyser::calc::kResulting))
      c.set(analyser::calc::kEqual, s.lines.workIndicator.text());
  } else if (op == key5("ENDSR")) {
    clearSavedIndicators(s.directives);
    if (!c.isBlank(analyser::calc::kFactor1)) {
      // A labelled ENDSR: the label gets a TAG line of its own first.
      analyser::CalcLine tag(c.get(1, analyser::CalcLine::kSize));
      tag.set(analyser::calc::kOperation, "TAG  ");
      if (generated) prepareGenerated(s, tag);
      s.writeGenerated(tag);
      c.blank(18, 25);
    }
  }
}

// The control level that generated lines take from ordinary calculations.
template <std::size_t N>
void applyControlLevelRule(LineState& l, const Columns<N>& c) {
  char col7 = c.at(7);
  if (isBlankChar(col7) || col7 == 'L' || col7 == 'S') l.ctlLevel.set(1, 2, c.get(7, 8));
}

void finalWrite(ScanState& s) {
  analyser::StmtLine& line = s.stmtLine;
  expandPendingGroup(s);
  substitutePgmIdAndDate(line.data(), analyser::StmtLine::kSize, 7, s.lines);
  s.writeSource(line);
}

void emitGenerated(ScanState& s, analyser::CalcLine& c) {
  if (c.at(7) != kCommentMark) applyOperationRules(s, c, true);
  prepareGenerated(s, c);
  s.writeGenerated(c);
}

void emitOrdinary(ScanState& s) {
  analyser::StmtLine& line = s.stmtLine;
  LineState& l = s.lines;
  if (line.at(7) == kCommentMark) {  // the user's text: nothing is set or completed
    finalWrite(s);
    return;
  }
  switch (line.at(6)) {
    case 'C':
      applyControlLevelRule(l, line);
      applyOperationRules(s, line, false);
      break;
    case 'F': {
      std::string_view device = line.get(fspec::kDevice);
      if (device == "PRINTER") {
        l.printerFile.set(1, 7, line.get(fspec::kFileName));
      } else if (device == "CRT77  " || device == "KEYBORD" || device == "WORKSTN") {
        l.displayFile.set(1, 7, line.get(fspec::kFileName));
      }
      break;
    }
    case 'I':
      l.specType = 'I';
      l.endPos.set(1, 4, line.get(ispec::kTo));
      break;
    case 'O':
      l.specType = 'O';
      l.endPos.set(1, 4, line.get(ospec::kEndPosition));
      if (line.at(ospec::kFormat) == '+') {  // a line of a repeated output group, kept as a comment
        takeGroupLine(s);
        line.put(7, kCommentMark);
        line.put(ospec::kFormat, ' ');
        s.writeSource(line);
        return;
      }
      break;
    default:
      break;
  }
  finalWrite(s);
}

}  // namespace

void substitutePgmIdAndDate(char* line, int length, int from, const LineState& lines) {
  if (from > length) return;
  // Most lines hold no "&" at all: the whole line is tested first, from its
  // start, where the groups of sixteen it was stored in begin.
  if (!containsByte(line, static_cast<std::size_t>(length), '&')) return;
  std::size_t rest = static_cast<std::size_t>(length - from + 1);
  std::size_t at = findByte(line + from - 1, rest, '&');
  if (at == rest) return;
  char* amp = line + from - 1 + at;
  if (amp + 6 > line + length) return;  // too near the end for a word of five after it
  std::string_view word(amp + 1, 5);
  if (word == "PGMID") {
    std::memcpy(amp, lines.programId.data(), 6);
  } else if (word == "CDATE") {
    std::memcpy(amp, lines.runDate.data(), 6);
  }
}

void emitLine(ScanState& s, analyser::CalcLine& line) {
  emitGenerated(s, line);
}

void passLine(ScanState& s) {
  if (s.pass.dataSection) {
    finalWrite(s);
  } else {
    emitOrdinary(s);
  }
}

}  // namespace krv::scan
