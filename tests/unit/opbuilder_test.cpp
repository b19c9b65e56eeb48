#include <gtest/gtest.h>

#include "tests/unit/analyser_fixture.h"

namespace krv::analyser {
namespace {

using testing::AnalyserFixture;
using testing::describe;
using testing::statementRecord;
using testing::trimRight;

struct Row {
  const char* text;                // the statement, C in column 6
  std::vector<std::string> lines;  // every line written, in order
  const char* attributes;          // opAttributes ("" when blank)
  int opClass;
};

// Each row is a statement built from opStart 1 (the condition start for a
// block statement) and the lines that reach the line writer, column group
// by column group.
const Row kRows[] = {
    // Ordinary lines.
    {"ADD A B", {"f1[B] op[ADD] f2[A] res[B]"}, "003312345", 0},
    {"A ADD B C", {"f1[A] op[ADD] f2[B] res[C]"}, "003123456", 0},
    {"A ADD B C 15.2H P-50",
     {"f1[A] op[ADD] f2[B] res[C] len[ 15] dec[2] ha[H] hi[50]"},
     "003123456",
     0},
    {"MOVE A B 5.2H", {"op[MOVE] f2[A] res[B] len[  5] dec[2] ha[H]"}, "000012345", 0},
    {"Z-ADD 0 TOTAL 7", {"op[Z-ADD] f2[0] res[TOTAL] len[  7]"}, "003012345", 0},
    {"MOVE A LONGRESULT", {"op[MOVE] f2[A] res[LONGRE]"}, "000012345", 0},
    {"MULT A B", {"f1[A] op[MULT] f2[B] res[A]"}, "003213456", 0},
    {"MULT A B C", {"f1[A] op[MULT] f2[B] res[C]"}, "003213456", 0},
    // The length token in the result's place makes MULT store into factor 1.
    {"MULT A B 5", {"f1[A] op[MULT] f2[B] res[A]"}, "003213456", 0},
    {"DIV A B P-50", {"f1[A] op[DIV] f2[B] res[A] hi[50]"}, "003213456", 0},
    {"ADD A B P-50", {"f1[B] op[ADD] f2[A] res[B] hi[50]"}, "003312345", 0},
    {"SUB A B M-51", {"f1[B] op[SUB] f2[A] res[B] lo[51]"}, "003312345", 0},
    {"ADD A B . SUM IT", {"f1[B] op[ADD] f2[A] res[B] cm[ SUM IT]"}, "003312345", 0},
    {"BITON '01' FLAG Z-50", {"op[BITON] f2['01'] res[FLAG]"}, "000012345", 0},
    // COMP replaces the words for blank and zero.
    {"IF A EQ B", {"f1[A] op[COMP] f2[B] eq[L9]"}, "009123004", 0},
    {"IF A EQ ZERO", {"f1[A] op[COMP] f2[0] eq[L9]"}, "009123004", 0},
    {"IF A EQ BLANK", {"f1[A] op[COMP] f2[' '] eq[L9]"}, "009123004", 0},
    {"IF A EQ SPACE", {"f1[A] op[COMP] f2[' '] eq[L9]"}, "009123004", 0},
    {"COMP A ZERO", {"f1[A] op[COMP] f2[0]"}, "009213004", 0},
    {"IF A EQ B . TEST COMMENT", {"f1[A] op[COMP] f2[B] eq[L9] cm[ TEST COMMENT]"}, "009123004", 0},
    {"SELECT AMT TO LIMIT", {"f1[AMT] op[COMP] f2[LIMIT]"}, "009123004", 0},
    // LOKUP: a result field only for a table with a related table.
    {"X LOKUP ARR", {"f1[X] op[LOKUP] f2[ARR]"}, "004123400", 0},
    {"X LOKUP TABA TABB", {"f1[X] op[LOKUP] f2[TABA] res[TABB]"}, "004123400", 0},
    {"X LOKUP TABA FLD", {"f1[X] op[LOKUP] f2[TABA]"}, "004123400", 0},
    {"X LOKUP ARR EQ", {"f1[X] op[LOKUP] f2[ARR] eq[L9]"}, "004123400", 0},

    // SETON and SETOF: three indicators a line, ranges with TO.
    {"SETON 50 51 52 53", {"op[SETON] hi[50] lo[51] eq[52]", "op[SETON] hi[53]"}, "010010000", 0},
    {"SETON 01 TO 04", {"op[SETON] hi[01] lo[02] eq[03]", "op[SETON] hi[04]"}, "010010000", 0},
    {"SETON 5 TO 7",
     {"op[SETON] hi[50] lo[51] eq[52]", "op[SETON] hi[53] lo[54] eq[55]",
      "op[SETON] hi[56] lo[57] eq[58]", "op[SETON] hi[59] lo[60] eq[61]",
      "op[SETON] hi[62] lo[63] eq[64]", "op[SETON] hi[65] lo[66] eq[67]",
      "op[SETON] hi[68] lo[69] eq[70]"},
     "010010000",
     0},
    {"SETON 50 60 TO 61 70",
     {"op[SETON] hi[50] lo[60] eq[61]", "op[SETON] hi[70]"},
     "010010000",
     0},
    {"SETOF 10 TO 05", {}, "010010000", 0},
    {"SETOF LR", {"op[SETOF] hi[LR]"}, "010010000", 0},
    {"SETON 50 . NOTE", {"op[SETON] hi[50]"}, "010010000", 0},

    // EXCPT: alone, with a name, with indicators set on and off around it.
    {"EXCPT", {"op[EXCPT]"}, "020000000", 0},
    {"EXCPT NAME", {"op[EXCPT] f2[NAME]"}, "020000000", 0},
    {"EXCPT 50", {"op[SETON] hi[50]", "op[EXCPT]", "op[SETOF] hi[50]"}, "020000000", 0},
    {"EXCPT 95", {"op[SETON] hi[95]", "op[EXCPT]", "op[SETOF] hi[95]"}, "020000000", 0},
    {"EXCPT 50 51 . NOTE",
     {"op[SETON] hi[50] lo[51]", "op[EXCPT] cm[ NOTE]", "op[SETOF] hi[50] lo[51] cm[ NOTE]"},
     "020000000",
     0},

    // COMPL: one COMP per value; a named indicator counts up with it.
    {"X COMPL 1 TO 3 EQ-41",
     {"f1[X] op[COMP] f2[01] eq[41]", "f1[X] op[COMP] f2[02] eq[42]",
      "f1[X] op[COMP] f2[03] eq[43]"},
     "039123004",
     0},
    {"X COMPL 1 TO 2 EQ-41 . NOTE",
     {"f1[X] op[COMP] f2[01] eq[41] cm[ NOTE]", "f1[X] op[COMP] f2[02] eq[42]"},
     "039123004",
     0},
    {"X COMPL 5", {"f1[X] op[COMP] f2[05]"}, "039123004", 0},
    {"IF X COMPL 1 TO 2 EQ",
     {"f1[X] op[COMP] f2[01] eq[L9]", "f1[X] op[COMP] f2[02] eq[L9]"},
     "039123004",
     0},

    // Statements the passes carry out themselves, and words that are no
    // operation.
    {"ENDSR", {}, "050010000", 5},
    {"SUBR BEGSR SAVE 50", {}, "110120000", 11},
    {"NAME MACRO A B", {}, "150000000", 15},
    {"FOO BAR BAZ", {}, "", 0},
    {"IF FOO BAR", {}, "", 0},
};

TEST(BuildOperationLine, Table) {
  for (const Row& row : kRows) {
    AnalyserFixture f;
    f.analyse(statementRecord(row.text));
    EXPECT_EQ(f.build(), row.lines) << row.text;
    EXPECT_EQ(trimRight(f.built.opAttributes.text()), row.attributes) << row.text;
    if (!f.built.opAttributes.isBlank()) {
      EXPECT_EQ(f.built.opClass, row.opClass) << row.text;
    }
    EXPECT_FALSE(f.errors.errorSet) << row.text;
  }
}

TEST(BuildOperationLine, TheCommentIsUsedOnce) {
  AnalyserFixture f;
  f.analyse(statementRecord("ADD A B . SUM IT"));
  f.build();
  EXPECT_TRUE(f.stmt.commentText.isBlank());
  // SETON and SETOF carry no comment and leave it.
  f.analyse(statementRecord("SETON 50 . NOTE"));
  f.build();
  EXPECT_EQ(trimRight(f.stmt.commentText.text()), " NOTE");
}

TEST(BuildOperationLine, LeavesColumnsOneToSeventeenAsTheCallerSetThem) {
  AnalyserFixture f;
  f.analyse(statementRecord("SETON 50 51 52 53"));
  f.built.calcLine.set(1, 17, "     CL1N50");
  EXPECT_EQ(f.build(),
            (std::vector<std::string>{"form[C] lvl[L1] ind[N50] op[SETON] hi[50] lo[51] eq[52]",
                                      "form[C] lvl[L1] ind[N50] op[SETON] hi[53]"}));
  EXPECT_EQ(describe(f.built.calcLine), "form[C] lvl[L1] ind[N50] op[SETON] hi[53]");
}

TEST(BuildOperationLine, ALongRangeFlushesAsItGoes) {
  // 00 to 99: 34 lines, never more than the queue holds.
  AnalyserFixture f;
  f.analyse(statementRecord("SETON 00 TO 99"));
  auto lines = f.build();
  ASSERT_EQ(lines.size(), 34u);
  EXPECT_EQ(lines[0], "op[SETON] hi[00] lo[01] eq[02]");
  EXPECT_EQ(lines[33], "op[SETON] hi[99]");
  EXPECT_FALSE(f.errors.errorSet);
}

TEST(BuildOperationLine, LinesQueuedBeforeAreWrittenFirst) {
  AnalyserFixture f;
  f.analyse(statementRecord("EXCPT 50 51 52 53"));
  CalcLine before;
  before.set(calc::kOperation, "SETOF");
  queueLine(f.queue, before);
  EXPECT_EQ(f.build(), (std::vector<std::string>{
                           "op[SETOF]", "op[SETON] hi[50] lo[51] eq[52]", "op[SETON] hi[53]",
                           "op[EXCPT]", "op[SETOF] hi[50] lo[51] eq[52]", "op[SETOF] hi[53]"}));
}

struct LengthRow {
  const char* token;
  const char* columns;  // columns 49-53 of a blank line afterwards
};

TEST(ApplyLengthToken, Table) {
  const LengthRow rows[] = {
      {"5", "len[  5]"},
      {"15.2H", "len[ 15] dec[2] ha[H]"},
      {"H", "ha[H]"},
      {"HX", "ha[H]"},
      {"123", "len[123]"},
      {"1234", "len[123]"},
      {"5.2", "len[  5] dec[2]"},
      {"12H", "len[ 12] ha[H]"},
      {".5", "dec[5]"},
      {"X", ""},  // sorts above 9: no length token
  };
  for (const LengthRow& row : rows) {
    AnalyserFixture f;
    f.stmt.slot(3) = Token(row.token);
    f.stmt.pos.posLength = 3;
    applyLengthToken(f.a);
    EXPECT_EQ(describe(f.built.calcLine), row.columns) << row.token;
  }
  AnalyserFixture f;
  f.stmt.slot(3) = Token("5");
  applyLengthToken(f.a);  // posLength 0
  EXPECT_TRUE(f.built.calcLine.isBlank());
}

}  // namespace
}  // namespace krv::analyser
