// Random programs made of structured statements in any order: the pass must
// finish every one, never touch memory outside its tables (the sanitizer
// build watches), write only lines of at most 80 positions, and leave the
// block state sound after every record, whatever errors the record had.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/unit/logic_fixture.h"

namespace krv::logic {
namespace {

// What is wrong with the block state, or nothing when it is sound: every
// open block was opened on the pointers of the one around it, and the
// pointers never fall below those of the innermost block, nor below rest.
std::string blockStateFault(const LogicPass& p) {
  const BlockState& b = p.blocks;
  if (b.level < 1 || b.level > BlockState::kLevels) return "level " + std::to_string(b.level);
  int labelFloor = 2, condFloor = 1, caseFloor = 1;
  for (int lv = 2; lv <= b.level; ++lv) {
    const BlockEntry& e = b.blockStack[static_cast<std::size_t>(lv)];
    std::string at = " of level " + std::to_string(lv);
    if (e.prefix.isBlank()) return "no block" + at;
    if (e.labelBase < labelFloor) return "label base " + std::to_string(e.labelBase) + at;
    if (e.savedNextCondLine < condFloor)
      return "condition line " + std::to_string(e.savedNextCondLine) + at;
    if (e.savedNextCaseEntry < caseFloor)
      return "case entry " + std::to_string(e.savedNextCaseEntry) + at;
    labelFloor = e.labelBase + 1;
    condFloor = e.savedNextCondLine;
    caseFloor = e.savedNextCaseEntry;
  }
  if (b.level == 1 && !blocksAtRest(p))
    return "level 1 with label slot " + std::to_string(b.nextLabelSlot) + ", condition line " +
           std::to_string(b.nextCondLine) + ", case entry " + std::to_string(b.nextCaseEntry);
  if (b.nextLabelSlot < labelFloor - 1) return "label slot " + std::to_string(b.nextLabelSlot);
  if (b.nextCondLine < condFloor) return "condition line " + std::to_string(b.nextCondLine);
  if (b.nextCaseEntry < caseFloor) return "case entry " + std::to_string(b.nextCaseEntry);
  return {};
}

// A piece of several records: their texts between "|".
std::vector<std::string> split(const std::string& piece) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (std::size_t bar; (bar = piece.find('|', from)) != std::string::npos; from = bar + 1)
    out.push_back(piece.substr(from, bar - from));
  out.push_back(piece.substr(from));
  return out;
}

TEST(LogicFuzz, AnyStatementOrderIsSurvived) {
  const std::vector<std::string> pieces = {
      "IF A EQ B",
      "IF 01-ON AND",
      "IF 01+02-ON",
      "02-ON",
      "C EQ D OR",
      "ELSEIF A NE B",
      "ELSE",
      "ELSE MOVE 'Z' Y",
      "ENDIF",
      "SELECT",
      "SELECT RPG",
      "SELECT CODE EQ",
      "SELECT A TO B",
      "SELECT TESTB '1' F",
      "CASE A EQ B",
      "CASE A EQ B OR",
      "CASE 01 N02",
      "CASE 'A' 'B' 'C' 'D' 'E' 'F' 'G' 'H' 'I' 'J' 'K' 'L' 'M'",
      "CASE DEFAULT",
      "CASE GT",
      "CASE ON",
      "ENDSEL",
      "LOOP",
      "LOOP ADD 1 N",
      "EXITIF 03-ON ANDDO MOVE 'X' Y",
      "EXITIF 04+05-ON ANDDO MOVE 'Z' Y",
      "EXITIF A EQ B",
      "ENDLOOP",
      "DO 10 TIMES",
      "DO FROM 1 TO N BY 2",
      "DO WHILE 01+02-ON",
      "DO UNTIL READ FILEA EOF",
      "DO UNTIL 01-ON OR",
      "ENDDO",
      "LEVEL USING 50 51",
      "LEVEL L1",
      "IF FIRST-50",
      "IF FIRST-3",
      "IF ARG LOKUP ARR EQ USING X",
      "IF READ FILEA EOF AND",
      "IF FIRST-3 AND",
      "CASE FIRST-50",
      "CASE DEFAULT 01",
      "EXITIF FIRST-50",
      "DO WHILE FIRST-60",
      "C EQ D ANDDO ADD 1 N",
      // Stored conditions long enough to be written out early, whose first
      // line (in error) names a subroutine operation.
      "DO UNTIL BEGSR SHTDN EQ OR|READ F EOF OR|READ F EOF OR|READ F EOF OR|A EQ B",
      "CASE ENDSR X EQ OR|READ F EOF OR|READ F EOF OR|READ F EOF OR|A EQ B",
      "IF A EQ B ANDDO BEGSR",
      "FOO",
  };
  const std::vector<std::string> lines = {
      testing::calc("GOTO", "&END"),   testing::calc("GOTO", "&ENDDO"),
      testing::calc("GOTO", "&NXTLP"), testing::calc("GOTO", "&NXTDO"),
      testing::calc("GOTO", "&ENDSR"), testing::calc("BEGSR", "", "", "SUBA"),
      testing::calc("ENDSR"),          testing::calc("ADD", "1", "N"),
      testing::comment("NOTE"),        "**"};
  std::mt19937 random(20261223);
  for (int program = 0; program < 300; ++program) {
    std::vector<std::string> records;
    int length = 1 + static_cast<int>(random() % 120);
    for (int i = 0; i < length; ++i) {
      if (random() % 5 == 0)
        records.push_back(lines[random() % lines.size()]);
      else
        for (const std::string& text : split(pieces[random() % pieces.size()]))
          records.push_back(testing::stmt(text));
    }
    std::string fault;  // the first record after which the blocks are unsound
    testing::LogicRun run = testing::translate(records, [&](const LogicPass& p, int n) {
      std::string why = blockStateFault(p);
      if (fault.empty() && !why.empty()) fault = why + " after record " + std::to_string(n);
    });
    EXPECT_EQ(fault, "") << "program " << program;
    for (const std::string& line : run.raw) ASSERT_LE(line.size(), 80u) << line;
  }
}

}  // namespace
}  // namespace krv::logic
