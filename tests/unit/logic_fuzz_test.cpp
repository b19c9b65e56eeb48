// Random programs made of structured statements in any order: the pass must
// finish every one, never touch memory outside its tables (the sanitizer
// build watches), and write only lines of at most 80 positions.
#include <gtest/gtest.h>

#include <random>

#include "tests/unit/logic_fixture.h"

namespace krv {
namespace {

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
      "FOO"};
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
        records.push_back(testing::stmt(pieces[random() % pieces.size()]));
    }
    testing::LogicRun run = testing::translate(records);
    for (const std::string& line : run.raw) ASSERT_LE(line.size(), 80u) << line;
  }
}

}  // namespace
}  // namespace krv
