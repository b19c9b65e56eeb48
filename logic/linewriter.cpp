// The line writer: every OUTPUT.DAT line passes through here. It keeps the
// control level of the calculations, gives subroutines their end label,
// resolves the symbolic exit targets of GOTO lines and supplies a missing
// end-of-file indicator on READ.
//
// Record layouts written:
//   copied line     positions 1-80 of the record; 1-4 the sequence number,
//                   5 blank (in the table section the record as read)
//   generated line  columns 1-74 of the line; 1-4 the sequence number
//   error line      "K R VC", the control level, MOVE 'ERR# 2nn'#rrrr
//                   (rrrr: positions 1-4 of the record); not numbered
#include <string>

#include "logic/logicpass.h"

namespace krv {
namespace {

// Resolves the exit targets of a GOTO; false when the line must not be
// written (error 64 on BEGSR or ENDSR inside a block).
bool applyOperationRules(LogicPass& p, CalcLine& line) {
  std::string_view op = line.get(calc::kOperation);
  BlockState& b = p.blocks;
  WriterState& w = p.writer;
  if (op == "BEGSR" || op == "ENDSR") {
    if (b.level != 1) {
      p.errors.record(64);
      resetBlocksToRest(p);
      return false;
    }
    if (op == "BEGSR") {
      // The subroutine's end label lives in slot 1 of level 1.
      b.labelCounter = (b.labelCounter + 1) % 1000;
      Label made("#S1" + digitField(static_cast<unsigned long>(b.labelCounter), 3));
      b.labelTable[1] = made;
      b.blockStack[1].prefix = Columns<2>("#S");
      w.srEndLabel = made;
      w.srEndLabelUsed = false;
      w.saveField.clear();
      w.endTagged = false;
    } else if (w.srEndLabelUsed && !w.endTagged) {
      line.set(18, 23, w.srEndLabel.text());
    }
    return true;
  }
  // A subroutine with SAVE clears its save field first and restores the
  // indicators from it, by TESTB of bit 0 onwards, just before ENDSR. An
  // exit to the subroutine's end must come to that restore, not past it.
  if (op == "BITOF" && sameLeading(line.get(calc::kFactor2), "'01234567'", 10)) {
    w.saveField = Columns<6>(line.get(calc::kResult));
  } else if (op == "TESTB" && !w.saveField.isBlank() &&
             line.get(calc::kResult) == w.saveField.text() &&
             sameLeading(line.get(calc::kFactor2), "'0'", 10) && w.srEndLabelUsed && !w.endTagged) {
    w.restoreTagDue = true;
    w.endTagged = true;
  }
  if (op == "GOTO ") {
    std::string_view target = line.get(calc::kFactor2);
    auto is = [&](std::string_view word) { return sameLeading(target, word, 10); };
    auto markLoops = [&](bool everyOne, std::string_view prefix) {
      for (int lv = b.level; lv >= 2; --lv) {
        BlockEntry& e = b.blockStack[static_cast<std::size_t>(lv)];
        bool loop = e.prefix.text() == "#D" || e.prefix.text() == "#L";
        if (everyOne ? loop : e.prefix.text() == prefix) {
          e.blockFlags |= blockBit(0);
          if (!everyOne) return;
        }
      }
    };
    if (is("&ENDSR")) {
      line.set(calc::kFactor2, w.srEndLabel.text());
      w.srEndLabelUsed = true;
      markLoops(true, {});
    } else if (is("&END")) {
      line.set(calc::kFactor2, b.labelTable[2].text());
      w.exitAllSeen = true;
      markLoops(true, {});
    } else if (is("&ENDDO") || is("&ENDLP") || is("&NXTDO") || is("&NXTLP")) {
      bool doBlock = target.substr(4, 2) == "DO";
      bool end = target.substr(1, 3) == "END";
      std::string_view prefix = doBlock ? "#D" : "#L";
      for (int lv = b.level; lv >= 2; --lv) {
        const BlockEntry& e = b.blockStack[static_cast<std::size_t>(lv)];
        if (e.prefix.text() != prefix) continue;
        int slot = e.labelBase + (end ? 0 : 1);
        if (doBlock && !end)
          line.set(calc::kFactor2, nextIterationLabel(p, lv).text());
        else if (slot >= 1 && slot <= BlockState::kLabelSlots)
          line.set(calc::kFactor2, b.labelTable[static_cast<std::size_t>(slot)].text());
        break;
      }
      if (end)
        markLoops(false, prefix);
      else
        markLoops(true, {});
    }
    return true;
  }
  if (op == "READ " && line.isBlank(calc::kResulting))
    line.set(calc::kEqual, p.analyser.workIndicator.text());
  return true;
}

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
  CalcLine tag;
  tag.put(6, 'C');
  tag.set(7, 8, p.writer.ctlLevel.text());
  tag.set(18, 23, p.writer.srEndLabel.text());
  tag.set(calc::kOperation, "TAG  ");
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

void writeRecord(LogicPass& p) {
  if (p.driver.dataSection) {
    // The table section: the record exactly as read, still counted.
    p.writer.sequence = (p.writer.sequence + 1) % 10000;
    p.writer.lastWritten = p.record;
    p.output(p.fullRecord.trimmed());
    return;
  }
  if (p.record.at(6) != 'C') {
    writeCopied(p, p.record);
    return;
  }
  CalcLine work(p.record.get(1, 74));
  char c7 = work.at(7);
  if (isBlankChar(c7))
    p.writer.ctlLevel.clear();
  else if (c7 == 'L' || c7 == 'S')
    p.writer.ctlLevel = Columns<2>(work.get(7, 8));
  if (!applyOperationRules(p, work)) return;
  writeRestoreTag(p);
  Columns<80> r = p.record;
  r.set(1, 74, work.text());
  writeCopied(p, r);
}

void LogicPass::emitLine(LogicPass& p, CalcLine& line) {
  CalcLine work = line;
  if (!applyOperationRules(p, work)) return;
  writeRestoreTag(p);
  work.put(6, 'C');
  if (isBlankChar(work.at(7))) work.set(7, 8, p.writer.ctlLevel.text());
  p.writer.lastWritten = Columns<80>(work.text());
  putSequence(p, work);
  work.put(5, ' ');
  p.output(work.trimmed());
}

void writeErrorLine(LogicPass& p, std::string_view recordNumber, int errorNumber) {
  Columns<80> e;
  e.set(1, 5, "K R V");
  e.put(6, 'C');
  e.set(7, 8, p.writer.ctlLevel.text());
  e.set(28, 32, "MOVE ");
  e.set(33, 43, "'ERR# 2" + digitField(static_cast<unsigned long>(errorNumber), 2) + "'#");
  e.set(44, 47, recordNumber);
  p.output(e.trimmed());
}

}  // namespace krv
