#include <gtest/gtest.h>

#include "tests/unit/analyser_fixture.h"

namespace krv::analyser {
namespace {

using testing::AnalyserFixture;
using testing::statementRecord;
using testing::trimRight;

struct Row {
  const char* text;          // the statement, C in column 6
  std::uint8_t flagsBefore;  // condFlags left by an earlier line of the statement
  const char* line;          // the operation line built (nullptr: not checked)
  const char* trueText;      // trueCondText, trailing blanks dropped
  const char* falseText;     // falseCondText
  std::uint8_t flagsAfter;   // condFlags
  int error;                 // 0: none
  bool continuation = false;
};

// Each row is a condition and where its indicator goes, with the two
// conditioning texts and the polarity bits; the work indicator is L9.
const Row kRows[] = {
    {"IF A EQ B", 0, "f1[A] op[COMP] f2[B] eq[L9]", " L9", "NL9", 0x40, 0},
    {"IF A NE B", 0, "f1[A] op[COMP] f2[B] hi[L9] lo[L9]", " L9", "NL9", 0x40, 0},
    {"IF A GE B", 0, "f1[A] op[COMP] f2[B] hi[L9] eq[L9]", " L9", "NL9", 0x40, 0},
    {"IF A LE B", 0, "f1[A] op[COMP] f2[B] lo[L9] eq[L9]", " L9", "NL9", 0x40, 0},
    // After a condition that is true with its indicator off, an exhaustive
    // one is placed for the outcomes that make it false.
    {"IF A LT B", 0x20, "f1[A] op[COMP] f2[B] hi[L9] eq[L9]", "NL9", " L9", 0x20, 0},
    {"C EQ D", 0x20, "f1[C] op[COMP] f2[D] hi[L9] lo[L9]", "NL9", " L9", 0x20, 0, true},
    {"IF X LOKUP ARR NF", 0, "f1[X] op[LOKUP] f2[ARR] eq[L9]", "NL9", " L9", 0x20, 0},
    {"IF X LOKUP ARR GT", 0, "f1[X] op[LOKUP] f2[ARR] hi[L9]", " L9", "NL9", 0x40, 0},
    {"IF READ FILE EOF", 0, "op[READ] f2[FILE] eq[L9]", " L9", "NL9", 0x40, 0},
    {"IF READ FILE NEOF", 0, "op[READ] f2[FILE] eq[L9]", "NL9", " L9", 0x20, 0},
    {"IF K CHAIN FILE F", 0, "f1[K] op[CHAIN] f2[FILE] hi[L9]", "NL9", " L9", 0x20, 0},
    {"IF K CHAIN FILE ER", 0, "f1[K] op[CHAIN] f2[FILE] lo[L9]", " L9", "NL9", 0x40, 0},
    {"IF TESTB '01' FLD ON", 0, "op[TESTB] f2['01'] res[FLD] eq[L9]", " L9", "NL9", 0x40, 0},
    {"IF TESTB '01' FLD NMX", 0, "op[TESTB] f2['01'] res[FLD] lo[L9]", "NL9", " L9", 0x20, 0},
    {"IF TESTZ FLD NY", 0, "op[TESTZ] res[FLD] lo[L9] eq[L9]", " L9", "NL9", 0x40, 0},
    // A keyword written with a dash names the indicator in the next slot.
    {"IF READ FILE EOF-41", 0, "op[READ] f2[FILE] eq[41]", " 41", "N41", 0x40, 0},
    {"ADD A B P-50", 0, "f1[B] op[ADD] f2[A] res[B] hi[50]", " 50", "N50", 0x40, 0},
    // In a relation the slot after the keyword is factor 2.
    {"IF A EQ-41 B", 0, "f1[A] op[COMP] f2[41] eq[L9]", " L9", "NL9", 0x40, 0},
    // Polarity bits collect; the AND bit is this line's own.
    {"IF A EQ B", 0xA0, "f1[A] op[COMP] f2[B] hi[L9] lo[L9]", "NL9", " L9", 0x20, 0},
    {"IF A EQ B AND", 0, "f1[A] op[COMP] f2[B] eq[L9]", " L9", "NL9", 0xC0, 0},
    // Errors.
    {"IF READ FILE EQ", 0, "op[READ] f2[FILE]", "", "", 0, 8},
    {"IF READ FILE HI", 0, "op[READ] f2[FILE]", "", "", 0, 7},
    {"IF X LOKUP ARR LO", 0, "f1[X] op[LOKUP] f2[ARR]", "", "", 0, 7},
    {"X SHTDN EQ-50", 0, nullptr, "", "", 0, 8},
    {"SELECT A EQ B AND", 0, "f1[A] op[COMP] f2[B] eq[L9]", " L9", "NL9", 0xC0, 9},
    // An operation without a condition kind ignores a condition word.
    {"BITON '01' FLAG Z-50", 0, "op[BITON] f2['01'] res[FLAG]", "", "", 0, 0},
};

TEST(SetConditionIndicators, Table) {
  for (const Row& row : kRows) {
    AnalyserFixture f;
    f.analyse(statementRecord(row.text), row.continuation);
    f.built.condFlags = row.flagsBefore;
    auto lines = f.build();
    ASSERT_EQ(lines.size(), 1u) << row.text;
    if (row.line) {
      EXPECT_EQ(lines[0], row.line) << row.text;
    }
    EXPECT_EQ(trimRight(f.built.trueCondText.text()), row.trueText) << row.text;
    EXPECT_EQ(trimRight(f.built.falseCondText.text()), row.falseText) << row.text;
    EXPECT_EQ(f.built.condFlags, row.flagsAfter) << row.text;
    EXPECT_EQ(f.errors.errorNumber, row.error) << row.text;
  }
}

TEST(SetConditionIndicators, TheWorkIndicatorServesWhenNoneIsNamed) {
  AnalyserFixture f;
  f.op.workIndicator = Columns<2>("50");
  f.analyse(statementRecord("IF A EQ B"));
  EXPECT_EQ(f.build(), std::vector<std::string>{"f1[A] op[COMP] f2[B] eq[50]"});
  EXPECT_EQ(trimRight(f.built.falseCondText.text()), "N50");
}

TEST(SetConditionIndicators, AKeywordInTheLastSlotNamesNoIndicator) {
  // A dash-ended keyword in slot 15 has no slot after it: the work
  // indicator is used.
  AnalyserFixture f;
  f.analyse(statementRecord("IF READ FILE EOF"));
  f.stmt.slot(15) = f.stmt.slot(4);
  f.stmt.pos.posCond = 15;
  f.stmt.pos.posDash = 15;
  f.built.calcLine.clear();
  setConditionIndicators(f.a, f.op, 8);
  EXPECT_EQ(f.built.calcLine.get(calc::kEqual), "L9");
  EXPECT_FALSE(f.errors.errorSet);
}

TEST(RelationRule, MovesTheRelationToSlot14AndBuildsACompare) {
  AnalyserFixture f;
  f.analyse(statementRecord("IF A EQ B"));
  int opStart = 0;
  ASSERT_TRUE(applyRelationRule(f.a, "IF", opStart));
  EXPECT_EQ(opStart, 2);
  EXPECT_EQ(f.stmt.pos.posCond, 14);
  EXPECT_EQ(trimRight(f.stmt.slot(3).text()), "COMP");
  EXPECT_EQ(trimRight(f.stmt.slot(14).text()), "EQ");
  EXPECT_EQ(f.built.opAttributes.text(), "009123004");

  // SELECT X TO Y: the TO becomes the COMP.
  f.analyse(statementRecord("SELECT AMT TO LIMIT"));
  opStart = 0;
  ASSERT_TRUE(applyRelationRule(f.a, "SL", opStart));
  EXPECT_EQ(opStart, 2);
  EXPECT_EQ(trimRight(f.stmt.slot(3).text()), "COMP");

  // Neither: a TO outside SELECT, a word that is no relation.
  f.analyse(statementRecord("SELECT AMT TO LIMIT"));
  opStart = 0;
  EXPECT_FALSE(applyRelationRule(f.a, "IF", opStart));
  f.analyse(statementRecord("IF READ FILE EOF"));
  EXPECT_FALSE(applyRelationRule(f.a, "IF", opStart));
  EXPECT_EQ(opStart, 0);
}

TEST(IndicatorPlaced, SetOnlyWhenAnIndicatorWentIntoTheLine) {
  struct Case {
    const char* text;
    bool placed;
  } cases[] = {{"IF A EQ B", true},
               {"ADD A B", false},
               {"IF READ FILE EQ", false},
               {"X COMPL 1 TO 2 EQ-41", true}};
  for (const Case& c : cases) {
    AnalyserFixture f;
    f.analyse(statementRecord(c.text));
    f.build();
    EXPECT_EQ(f.built.indicatorPlaced, c.placed) << c.text;
  }
}

}  // namespace
}  // namespace krv::analyser
