// The block stack and the labels that tie the statements of one block
// together, the line emitter that turns two short codes into GOTO and TAG
// lines, and the LEVEL statement.
#include "logic/blocks.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "logic/conditions.h"
#include "logic/linewriter.h"

namespace krv::logic {
namespace {

// The one place labels are made: the prefix, the units digit of the level
// and the next number of the run's label counter (000-999, then round).
Label mintLabel(BlockState& b, std::string_view prefix, int level) {
  b.labelCounter = (b.labelCounter + 1) % 1000;
  // Put together in place: a label is made for most statements.
  char text[Label::kSize + 4];
  std::size_t n = std::min(prefix.size(), static_cast<std::size_t>(Label::kSize));
  std::memcpy(text, prefix.data(), n);
  text[n] = static_cast<char>('0' + level % 10);
  putDigitField(text + n + 1, static_cast<unsigned long>(b.labelCounter), 3);
  return Label(std::string_view(text, n + 4));
}

// A label of the innermost block.
Label mintLabel(BlockState& b) {
  return mintLabel(b, b.top().prefix.text(), b.level);
}

// The label of one code character: 1-4 a label, J-M a renewed label.
bool codeLabel(LogicPass& p, char c, Label& out, Label& replaced) {
  if (c >= '1' && c <= '4') {
    out = label(p, c - '0');
    return true;
  }
  if (c >= 'J' && c <= 'M') {
    int n = c - 'J' + 1;
    int slot = p.blocks.top().labelBase + n - 1;
    if (slot >= 1 && slot <= BlockState::kLabelSlots)
      replaced = p.blocks.labelTable[static_cast<std::size_t>(slot)];
    out = label(p, -n);
    return true;
  }
  return false;
}

}  // namespace

namespace {

// One statement text becomes an operation line, queued after the lines
// before it; a text that is no operation is error 14.
void queueOperation(LogicPass& p, std::string_view text) {
  analyser::Analyser& a = p.analyser;
  analyser::Analysis& st = p.stmt;
  analyser::BuildResult& b = p.build;
  analyser::StmtLine line = st.stmtLine;
  line.set(8, 80, text);
  st.blockVerb = false;
  st.continuesNext = false;
  analyser::analyseStatement(a, {.line = line});
  analyser::queueOperationPrelude(a);
  b.calcLine.clear();
  // The operation's own indicator (COMP ... EQ-15) means what it says: the
  // polarity the statement's condition collected is no part of it.
  std::uint8_t condFlags = b.condFlags;
  b.condFlags = 0;
  analyser::buildOperationLine(a, operationAt(p, 1));
  b.condFlags = condFlags;
  if (b.opAttributes.isBlank()) p.errors.record(14);
}

}  // namespace

bool embeddedPending(const LogicPass& p) {
  return p.stmt.pos.posAndDo != 0 || !p.cond.firstMark.isBlank();
}

// FIRST's mark comes before the user's operation, so that an operation
// that leaves the branch (an exit word, a GOTO) cannot skip it and let
// FIRST hold again, and an operation on the same indicator or bit has the
// last word.
void queueEmbedded(LogicPass& p, bool ownOperation) {
  analyser::Analysis& st = p.stmt;
  int andDo = st.pos.posAndDo;
  Columns<80> own = st.embeddedText;
  if (!p.cond.firstMark.isBlank()) {
    Columns<80> mark = p.cond.firstMark;
    p.cond.firstMark.clear();
    queueOperation(p, mark.text());
  }
  if (!ownOperation) {
    // The operation waits for its branch; the mark's analysis does not
    // change where it stands.
    st.pos.posAndDo = andDo;
    return;
  }
  if (andDo != 0) queueOperation(p, own.get(1, 73));
  st.pos.posAndDo = 0;
}

void resetBlocksToRest(LogicPass& p) {
  BlockState& b = p.blocks;
  for (int lv = 2; lv <= BlockState::kLevels; ++lv)
    b.blockStack[static_cast<std::size_t>(lv)] = BlockEntry{};
  b.level = 1;
  b.nextCondLine = 1;
  b.nextLabelSlot = 2;
  b.nextCaseEntry = 1;
}

bool blocksAtRest(const LogicPass& p) {
  const BlockState& b = p.blocks;
  return b.level == 1 && b.nextCondLine == 1 && b.nextLabelSlot == 2 && b.nextCaseEntry == 1;
}

bool innermostIs(const LogicPass& p, std::string_view prefix) {
  const BlockState& b = p.blocks;
  return b.level > 1 && b.blockStack[static_cast<std::size_t>(b.level)].prefix.text() == prefix;
}

void openBlock(LogicPass& p, std::string_view prefix) {
  BlockState& b = p.blocks;
  if (b.level + 1 > BlockState::kLevels) {
    p.errors.record(60);
    b.level = BlockState::kLevels;
    return;
  }
  ++b.level;
  ++b.opened;
  BlockEntry& e = b.top();
  e = BlockEntry{};
  e.prefix = Columns<2>(prefix);
  e.labelBase = b.nextLabelSlot;
  e.savedNextCondLine = b.nextCondLine;
  e.savedNextCaseEntry = b.nextCaseEntry;
}

void makeLabels(LogicPass& p, int n) {
  BlockState& b = p.blocks;
  if (b.top().prefix.text() != p.driver.prefix.text()) {
    p.errors.record(57);
    return;
  }
  if (b.nextLabelSlot <= 0) {
    p.errors.record(59);
    return;
  }
  for (int i = 0; i < n || i == 0; ++i) {
    b.labelTable[static_cast<std::size_t>(b.nextLabelSlot)] = mintLabel(b);
    ++b.nextLabelSlot;
    if (b.nextLabelSlot > BlockState::kLabelSlots) {
      b.nextLabelSlot = BlockState::kLabelSlots;
      p.errors.record(58);
      return;
    }
  }
}

Label label(LogicPass& p, int n) {
  BlockState& b = p.blocks;
  if (b.top().prefix.text() != p.driver.prefix.text()) {
    p.errors.record(53);
    return Label();
  }
  int slot = b.top().labelBase + std::abs(n) - 1;
  if (slot < 1 || slot > BlockState::kLabelSlots - 1) {
    p.errors.record(54);
    return Label();
  }
  Label& stored = b.labelTable[static_cast<std::size_t>(slot)];
  if (n < 0) {
    stored = mintLabel(b);
  }
  return stored;
}

void keepLabels(LogicPass& p, int n) {
  p.blocks.nextLabelSlot = p.blocks.top().labelBase + n;
}

void keepLabels(LogicPass& p, std::string_view prefix, int n) {
  if (innermostIs(p, prefix)) keepLabels(p, n);
}

Label nextIterationLabel(LogicPass& p, int level) {
  BlockState& b = p.blocks;
  BlockEntry& e = b.blockStack[static_cast<std::size_t>(level)];
  if (!e.has(blockflag::kUntil)) {
    int slot = e.labelBase + 1;
    if (slot < 1 || slot > BlockState::kLabelSlots) return Label();
    return b.labelTable[static_cast<std::size_t>(slot)];
  }
  // A DO that tests at its end: going to the top would skip the test (and,
  // with UNTIL READ, the reading), so the exit goes to the test instead.
  if (e.testLabel.isBlank()) e.testLabel = mintLabel(b, "#D", level);
  return e.testLabel;
}

bool resolveBlockTargets(LogicPass& p, analyser::CalcLine& line) {
  std::string_view op = line.get(analyser::calc::kOperation);
  BlockState& b = p.blocks;
  WriterState& w = p.writer;
  if (op == "BEGSR" || op == "ENDSR") {
    if (b.level != 1) {
      p.errors.record(64);
      resetBlocksToRest(p);
      return false;
    }
    if (op == "BEGSR") {
      // The subroutine's end label lives in slot 1 of level 1; the line
      // writer's ENDSR takes it when an exit went there.
      Label made = mintLabel(b, "#S", 1);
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
  // exit to the subroutine's end must come to that restore, not past it:
  // the line writer tags the end label before the first TESTB.
  if (op == "BITOF" && sameLeading(line.get(analyser::calc::kFactor2), "'01234567'", 10)) {
    w.saveField = Columns<6>(line.get(analyser::calc::kResult));
    return true;
  }
  if (op == "TESTB" && !w.saveField.isBlank() &&
      line.get(analyser::calc::kResult) == w.saveField.text() &&
      sameLeading(line.get(analyser::calc::kFactor2), "'0'", 10) && w.srEndLabelUsed &&
      !w.endTagged) {
    w.restoreTagDue = true;
    w.endTagged = true;
    return true;
  }
  if (op == "GOTO ") {
    std::string_view target = line.get(analyser::calc::kFactor2);
    auto is = [&](std::string_view word) { return sameLeading(target, word, 10); };
    auto markLoops = [&](bool everyOne, std::string_view prefix) {
      for (int lv = b.level; lv >= 2; --lv) {
        BlockEntry& e = b.blockStack[static_cast<std::size_t>(lv)];
        bool loop = e.prefix.text() == "#D" || e.prefix.text() == "#L";
        if (everyOne ? loop : e.prefix.text() == prefix) {
          e.set(blockflag::kHasExit);
          if (!everyOne) return;
        }
      }
    };
    if (is("&ENDSR")) {
      line.set(analyser::calc::kFactor2, w.srEndLabel.text());
      w.srEndLabelUsed = true;
      markLoops(true, {});
    } else if (is("&END")) {
      line.set(analyser::calc::kFactor2, b.labelTable[2].text());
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
          line.set(analyser::calc::kFactor2, nextIterationLabel(p, lv).text());
        else if (slot >= 1 && slot <= BlockState::kLabelSlots)
          line.set(analyser::calc::kFactor2, b.labelTable[static_cast<std::size_t>(slot)].text());
        break;
      }
      if (end)
        markLoops(false, prefix);
      else
        markLoops(true, {});
    }
    return true;
  }
  return true;
}

void closeBlock(LogicPass& p) {
  BlockState& b = p.blocks;
  p.build.indicatorPlaced = true;
  if (b.level <= 1) {
    // No block is open (a statement whose block was given up earlier in
    // the same record, at error 64): level 1 has no pointers saved to go
    // back to, so nothing changes.
    p.errors.record(63);
    b.level = 1;
    return;
  }
  BlockEntry& e = b.top();
  b.nextCondLine = e.savedNextCondLine;
  b.nextCaseEntry = e.savedNextCaseEntry;
  b.nextLabelSlot = e.labelBase;
  e = BlockEntry{};
  --b.level;
  if (b.level == 1) p.writer.exitAllSeen = false;
}

void takeBack(LogicPass& p) {
  p.queue.takeBack(p.build.calcLine);
}

void emitCodes(LogicPass& p, std::string_view c1Text, std::string_view c2Text,
               const EmitExtras& extras) {
  Columns<2> firstCode(c1Text), secondCode(c2Text);
  Columns<15> comment(extras.comment);
  char c1 = firstCode.at(1), c2 = secondCode.at(1);
  analyser::Analysis& st = p.stmt;

  // Labels: the caller's label, then those the codes name.
  Label first = extras.handedLabel, replaced = extras.handedLabel, tag, second;
  codeLabel(p, firstCode.at(2), first, replaced);
  codeLabel(p, secondCode.at(2), tag, replaced);
  if (c2 == 'W') {
    second = tag;
    tag = first;
  } else if (c2 == 'X') {
    tag = replaced;
  }

  bool commentUsed = false;
  if (!firstCode.isBlank()) {
    analyser::CalcLine line;
    // A compound condition keeps the AN/OR of the line it came from.
    if ((c1 == 'T' || c1 == 'F') && p.cond.compound) line.set(7, 17, p.build.calcLine.get(7, 17));
    if (c1 == 'T') line.set(analyser::calc::kIndicators, p.build.trueCondText.text());
    if (c1 == 'F') line.set(analyser::calc::kIndicators, p.build.falseCondText.text());
    line.set(analyser::calc::kOperation, "GOTO ");
    line.set(33, 38, first.text());
    if (secondCode.isBlank()) {
      line.set(analyser::calc::kComment, comment.text());
      commentUsed = true;
    }
    p.queue.queue(line);
  }
  if (c2 == 'W') {
    analyser::CalcLine line;
    line.set(analyser::calc::kOperation, "GOTO ");
    line.set(33, 38, second.text());
    line.set(analyser::calc::kComment, comment.text());
    commentUsed = true;
    p.queue.queue(line);
  }
  if (!secondCode.isBlank()) {
    analyser::CalcLine line;
    line.set(18, 23, tag.text());
    line.set(analyser::calc::kOperation, "TAG  ");
    if (!commentUsed) line.set(analyser::calc::kComment, comment.text());
    p.queue.queue(line);
  }
  bool pending = (extras.ownOperation && st.pos.posAndDo != 0) || !p.cond.firstMark.isBlank();
  if (pending && !p.driver.firstEmitDone) queueEmbedded(p, extras.ownOperation);
  p.driver.firstEmitDone = true;
}

void levelStatement(LogicPass& p) {
  analyser::Analysis& st = p.stmt;
  int u = st.pos.posUsing;
  if (u != 0) {
    Columns<2> w1(st.slotOrBlank(u).get(1, 2));
    Columns<2> w2 = p.blocks.workIndicator2, w3 = p.blocks.workIndicator3;
    if (!st.slotOrBlank(u + 1).isBlank()) w2 = Columns<2>(st.slotOrBlank(u + 1).get(1, 2));
    if (!st.slotOrBlank(u + 2).isBlank()) w3 = Columns<2>(st.slotOrBlank(u + 2).get(1, 2));
    if (w1 == w2 || w1 == w3 || w2 == w3) {
      p.errors.record(44);
      return;
    }
    p.blocks.workIndicator = w1;
    p.blocks.workIndicator2 = w2;
    p.blocks.workIndicator3 = w3;
  }
  // The word before USING is the control level; with none (LEVEL alone, or
  // USING right after LEVEL) the calculations are detail, as krvscan makes
  // its own lines after the same statement.
  if (u > 2 || (u == 0 && !st.slot(2).isBlank()))
    p.writer.ctlLevel = Columns<2>(st.slot(2).get(1, 2));
  else
    p.writer.ctlLevel.clear();
}

}  // namespace krv::logic
