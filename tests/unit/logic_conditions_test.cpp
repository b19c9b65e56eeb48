// Condition translation: every condition form of an IF, the lines it gives
// and the GOTO the family writes under the condition's texts.
#include <gtest/gtest.h>

#include "tests/unit/logic_fixture.h"

namespace krv::logic {
namespace {

using testing::joined;
using testing::stmt;
using testing::translate;

struct Row {
  std::vector<std::string> records;   // the IF (and any LEVEL before it); ENDIF is added
  std::vector<std::string> expected;  // lines up to the GOTO
};

TEST(LogicConditions, Forms) {
  const Row rows[] = {
      {{"IF A NE B"}, {"f1[A] op[COMP] f2[B] hi[L9] lo[L9]", "ind[NL9] op[GOTO] f2[#I2002]"}},
      {{"IF A GE B"}, {"f1[A] op[COMP] f2[B] hi[L9] eq[L9]", "ind[NL9] op[GOTO] f2[#I2002]"}},
      {{"IF A EQ ZERO"}, {"f1[A] op[COMP] f2[0] eq[L9]", "ind[NL9] op[GOTO] f2[#I2002]"}},
      {{"IF A EQ B . TEST COMMENT"},
       {"f1[A] op[COMP] f2[B] eq[L9] cm[ TEST COMMENT]", "ind[NL9] op[GOTO] f2[#I2002]"}},
      {{"IF READ FILEA EOF"},
       {"op[SETOF] hi[L9] cm[IF]", "op[READ] f2[FILEA] eq[L9]", "ind[NL9] op[GOTO] f2[#I2002]"}},
      {{"IF READ FILEA NEOF"},
       {"op[SETOF] hi[L9] cm[IF]", "op[READ] f2[FILEA] eq[L9]", "ind[ L9] op[GOTO] f2[#I2002]"}},
      {{"IF READ FILEA EOF-41"},
       {"op[SETOF] hi[41] cm[IF]", "op[READ] f2[FILEA] eq[41]", "ind[N41] op[GOTO] f2[#I2002]"}},
      {{"IF ARG LOKUP ARR EQ USING X"},
       {"op[Z-ADD] f2[1] res[X] cm[IF]", "f1[ARG] op[LOKUP] f2[ARR,X] eq[L9]",
        "ind[NL9] op[GOTO] f2[#I2002]"}},
      {{"IF ARG LOKUP ARR"}, {"f1[ARG] op[LOKUP] f2[ARR] eq[L9]", "ind[NL9] op[GOTO] f2[#I2002]"}},
      {{"IF ARG LOKUP ARR NF"},
       {"f1[ARG] op[LOKUP] f2[ARR] eq[L9]", "ind[ L9] op[GOTO] f2[#I2002]"}},
      {{"IF TESTB '1' F ON"}, {"op[TESTB] f2['1'] res[F] eq[L9]", "ind[NL9] op[GOTO] f2[#I2002]"}},
      {{"IF TESTZ F Z"}, {"op[TESTZ] res[F] eq[L9]", "ind[NL9] op[GOTO] f2[#I2002]"}},
      {{"IF K CHAIN FILE NF"}, {"f1[K] op[CHAIN] f2[FILE] hi[L9]", "ind[NL9] op[GOTO] f2[#I2002]"}},
      {{"IF K CHAIN FILE F"}, {"f1[K] op[CHAIN] f2[FILE] hi[L9]", "ind[ L9] op[GOTO] f2[#I2002]"}},
      {{"IF 50-OFF"}, {"ind[ 50] op[GOTO] f2[#I2002]"}},
      {{"IF N01+02"},
       {"ind[N01 02] op[GOTO] f2[#I2003]", "op[GOTO] f2[#I2002]", "f1[#I2003] op[TAG]"}},
      {{"IF FIRST-50"}, {"ind[ 50] op[GOTO] f2[#I2002]", "op[SETON] hi[50]"}},
      {{"IF FIRST-3"},
       {"op[TESTB] f2['3'] res[#FIRST] hi[L9]", "ind[NL9] op[GOTO] f2[#I2002]",
        "op[BITON] f2['3'] res[#FIRST] len[  1]"}},
      {{"IF FIRST-2"},
       {"op[TESTB] f2['2'] res[#FIRST] eq[L9]", "ind[NL9] op[GOTO] f2[#I2002]",
        "op[BITOF] f2['2'] res[#FIRST] len[  1]"}},
      {{"IF FIRST-CYCLE"},
       {"op[TESTB] f2['0'] res[#FIRST] hi[L9]", "ind[NL9] op[GOTO] f2[#I2002]",
        "op[BITON] f2['0'] res[#FIRST] len[  1]"}},
      // FIRST ANDed with a comparison: the bit is set once the whole
      // condition has held.
      {{"IF FIRST-3 AND", "A EQ B"},
       {"op[TESTB] f2['3'] res[#FIRST] hi[L9]", "ind[ L9] f1[A] op[COMP] f2[B] eq[L9]",
        "ind[NL9] op[GOTO] f2[#I2002]", "op[BITON] f2['3'] res[#FIRST] len[  1]"}},
      {{"LEVEL USING 50 51 52", "IF A EQ B"},
       {"f1[A] op[COMP] f2[B] eq[50]", "ind[N50] op[GOTO] f2[#I2002]"}},
      // Found with the indicator off meaning true, the first condition makes
      // the comparison after it true with its indicator off as well.
      {{"IF K CHAIN FILE F AND", "A EQ B"},
       {"f1[K] op[CHAIN] f2[FILE] hi[L9]", "ind[NL9] f1[A] op[COMP] f2[B] hi[L9] lo[L9]",
        "ind[ L9] op[GOTO] f2[#I2002]"}},
      {{"IF A EQ B OR", "C EQ D OR", "E EQ F"},
       {"f1[A] op[COMP] f2[B] eq[L9]", "ind[NL9] f1[C] op[COMP] f2[D] eq[L9]",
        "ind[NL9] f1[E] op[COMP] f2[F] eq[L9]", "ind[NL9] op[GOTO] f2[#I2002]"}},
  };
  for (const Row& row : rows) {
    std::vector<std::string> records;
    for (const std::string& r : row.records) records.push_back(stmt(r));
    records.push_back(stmt("ENDIF"));
    testing::LogicRun run = translate(records);
    ASSERT_FALSE(run.out.empty()) << row.records.front();
    run.out.pop_back();  // the ENDIF's TAG
    std::vector<std::string> got;
    for (const std::string& line : run.out) got.push_back(line.substr(5));
    EXPECT_EQ(joined(got), joined(row.expected)) << row.records.back();
  }
}

}  // namespace
}  // namespace krv::logic
