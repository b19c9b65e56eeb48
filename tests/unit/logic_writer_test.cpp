// The line writer and the driver: numbering, control levels, subroutine
// ends, exit targets, READ indicators, the table section, error lines,
// continuation checks and the console.
#include <gtest/gtest.h>

#include "tests/unit/logic_fixture.h"

namespace krv::logic {
namespace {

using testing::calc;
using testing::comment;
using testing::joined;
using testing::place;
using testing::stmt;
using testing::translate;

// Checks how the pass numbers and lays out its lines, reports errors and writes to the console.
// Rows of records and expected lines serve where the dumped fields are enough; tests that depend
// on exact columns or bytes look at run.raw and run.screen. Each translate call uses a new pass
// and finishes its input, so levels, work indicators and open blocks do not pass between programs.
// Output lines carry their own running number, while an error line has K R V in that place and
// names the input record after a #.
struct Row {
  const char* name;
  std::vector<std::string> records;
  std::vector<std::string> expected;  // dumped OUTPUT.DAT lines
};

// Generated lines copy the control level of the latest calculation line, so the IF takes L1. AN is
// not taken, and ENDIF still gets L1; SR is taken, and a blank level clears it. GOTO &ENDSR
// becomes #S1001, which is then written on ENDSR; SUBB has no exit and gets no label. Where TESTB
// restores saved indicators, the label goes on a TAG ahead of it, so that the exit does not skip
// the restore.
TEST(LogicWriter, Lines) {
  // &END means the end of the outermost block: inside the nested IF it gives #L2001, after ENDLOOP
  // it still does, and before the first block factor 2 stays blank. LEVEL USING 50 51 names no
  // level and so clears L2; a bare LEVEL keeps 50 in use. LEVEL USING 70 70 71 is refused with
  // error 244, its text is written as it stands, and 50 remains in force. Statement text starts in
  // position 8, so the dump cuts it across the calculation fields.
  const Row rows[] = {
      {"ordinary lines are numbered; other forms keep their columns",
       {place("0042 H", 75, "PROG01"), place("0043 FFILEA   IP  F  80  80", 40, "DISK"),
        calc("ADD", "1", "N")},
       {"0001 form[H] id[PROG01]",
        "0002 form[F] lvl[FI] ind[LEA   IP] f1[ F  80  80] f2[       DIS] res[K]",
        "0003 op[ADD] f2[1] res[N]"}},
      {"READ gets the work indicator for end of file unless it has one",
       {calc("READ", "FILEA"), place(calc("READ", "FILEB"), 58, "99")},
       {"0001 op[READ] f2[FILEA] eq[L9]", "0002 op[READ] f2[FILEB] eq[99]"}},
      {"generated lines take the control level of the last calculation line",
       {calc("ADD", "1", "N", "", "L1"), stmt("IF A EQ B"), calc("ADD", "1", "N", "", "AN"),
        stmt("ENDIF"), calc("ADD", "1", "N", "", "SR"), stmt("LOOP"), calc("GOTO", "&ENDLP"),
        calc("ADD", "1", "N"), stmt("ENDLOOP")},
       {"0001 lvl[L1] op[ADD] f2[1] res[N]", "0002 lvl[L1] f1[A] op[COMP] f2[B] eq[L9]",
        "0003 lvl[L1] ind[NL9] op[GOTO] f2[#I2002]", "0004 lvl[AN] op[ADD] f2[1] res[N]",
        "0005 lvl[L1] f1[#I2002] op[TAG] cm[ENDIF]", "0006 lvl[SR] op[ADD] f2[1] res[N]",
        "0007 lvl[SR] f1[#L2004] op[TAG] cm[LOOP]", "0008 op[GOTO] f2[#L2003]",
        "0009 op[ADD] f2[1] res[N]", "0010 op[GOTO] f2[#L2004]",
        "0011 f1[#L2003] op[TAG] cm[ENDLOOP]"}},
      {"exit to the subroutine end outside any subroutine",
       {calc("GOTO", "&ENDSR")},
       {"0001 op[GOTO] f2[#ENDTL]"}},
      {"a subroutine's exits and its end label",
       {calc("BEGSR", "", "", "SUBA"), calc("GOTO", "&ENDSR"), calc("ENDSR"),
        calc("BEGSR", "", "", "SUBB"), calc("ENDSR")},
       {"0001 f1[SUBA] op[BEGSR]", "0002 op[GOTO] f2[#S1001]", "0003 f1[#S1001] op[ENDSR]",
        "0004 f1[SUBB] op[BEGSR]", "0005 op[ENDSR]"}},
      {"exit to the end of all blocks",
       {calc("GOTO", "&END"), stmt("LOOP"), stmt("IF A EQ B"), calc("GOTO", "&END"), stmt("ENDIF"),
        stmt("ENDLOOP"), calc("GOTO", "&END")},
       {"0001 op[GOTO]", "0002 f1[#L2002] op[TAG] cm[LOOP]", "0003 f1[A] op[COMP] f2[B] eq[L9]",
        "0004 ind[NL9] op[GOTO] f2[#I3004]", "0005 op[GOTO] f2[#L2001]",
        "0006 f1[#I3004] op[TAG] cm[ENDIF]", "0007 op[GOTO] f2[#L2002]",
        "0008 f1[#L2001] op[TAG] cm[ENDLOOP]", "0009 op[GOTO] f2[#L2001]"}},
      {"a next-DO exit inside a LOOP stays, but marks the LOOP",
       {stmt("LOOP"), calc("GOTO", "&NXTDO"), stmt("ENDLOOP")},
       {"0001 f1[#L2002] op[TAG] cm[LOOP]", "0002 op[GOTO] f2[&NXTDO]", "0003 op[GOTO] f2[#L2002]",
        "0004 f1[#L2001] op[TAG] cm[ENDLOOP]"}},
      {"a // record before the table section is numbered",
       {"// LOAD", calc("ADD", "1", "N")},
       {"0001 form[A] lvl[D]", "0002 op[ADD] f2[1] res[N]"}},
      {"an exit from a subroutine with SAVE comes to the restore of its indicators",
       {calc("BEGSR", "", "", "SUBA", "SR"), calc("BITOF", "'01234567'", "SUBAX", "", "SR"),
        calc("GOTO", "&ENDSR", "", "", "SR"), calc("TESTB", "'0'", "SUBAX", "", "SR"),
        calc("ENDSR", "", "", "", "SR"), calc("BEGSR", "", "", "SUBB", "SR"),
        calc("BITOF", "'01234567'", "SUBBX", "", "SR"), calc("TESTB", "'0'", "SUBBX", "", "SR"),
        calc("ENDSR", "", "", "", "SR")},
       {"0001 lvl[SR] f1[SUBA] op[BEGSR]", "0002 lvl[SR] op[BITOF] f2['01234567'] res[SUBAX]",
        "0003 lvl[SR] op[GOTO] f2[#S1001]", "0004 lvl[SR] f1[#S1001] op[TAG]",
        "0005 lvl[SR] op[TESTB] f2['0'] res[SUBAX]", "0006 lvl[SR] op[ENDSR]",
        "0007 lvl[SR] f1[SUBB] op[BEGSR]", "0008 lvl[SR] op[BITOF] f2['01234567'] res[SUBBX]",
        "0009 lvl[SR] op[TESTB] f2['0'] res[SUBBX]", "0010 lvl[SR] op[ENDSR]"}},
      {"LEVEL sets the control level and the work indicators",
       {stmt("LEVEL L2"), stmt("IF A EQ B"), stmt("ENDIF"), stmt("LEVEL USING 50 51"),
        stmt("IF A EQ B"), stmt("ENDIF"), stmt("LEVEL"), stmt("LEVEL USING 70 70 71"),
        stmt("IF READ FILEA EOF"), stmt("ENDIF")},
       {"0001 lvl[L2] f1[A] op[COMP] f2[B] eq[L9]", "0002 lvl[L2] ind[NL9] op[GOTO] f2[#I2002]",
        "0003 lvl[L2] f1[#I2002] op[TAG] cm[ENDIF]", "0004 f1[A] op[COMP] f2[B] eq[50]",
        "0005 ind[N50] op[GOTO] f2[#I2004]", "0006 f1[#I2004] op[TAG] cm[ENDIF]",
        "0007 lvl[ L] ind[EVEL USIN] f1[G 70 70 71]", "K R V op[MOVE] f2['ERR# 244'] res[#0008]",
        "0008 op[SETOF] hi[50] cm[IF]", "0009 op[READ] f2[FILEA] eq[50]",
        "0010 ind[N50] op[GOTO] f2[#I2006]", "0011 f1[#I2006] op[TAG] cm[ENDIF]"}},
  };
  for (const Row& row : rows) {
    testing::LogicRun run = translate(row.records);
    EXPECT_EQ(joined(run.out), joined(row.expected)) << row.name;
  }
}

// Before the ** record, + in position 5 and C in 6 would make the third record a statement. After
// it the record is copied with its own first five positions, because table data takes no output
// number.
TEST(LogicWriter, TableSectionIsCopiedAsRead) {
  testing::LogicRun run = translate({calc("ADD", "1", "N"), "**   TABLE   ",
                                     "0007+C IF A EQ B                                      X1"});
  // ASSERT ends the test on a wrong count, since the lines below index into raw.
  ASSERT_EQ(run.raw.size(), 3u);
  EXPECT_EQ(run.raw[1], "**   TABLE");
  EXPECT_EQ(run.raw[2], "0007+C IF A EQ B                                      X1");
}

TEST(LogicWriter, ErrorLineLayout) {
  // ELSE with no open block, after a calculation line at level L1.
  testing::LogicRun run = translate({calc("ADD", "1", "N", "", "L1"), "0042+C ELSE"});
  ASSERT_EQ(run.raw.size(), 3u);
  // The output number 0002 replaces 0042, and the + in position 5 is blanked.
  EXPECT_EQ(run.raw[1], "0002 C ELSE");
  // L1 in positions 7-8 comes from the calculation line before. 'ERR# 215' with its quotes fills
  // 33-42 exactly, so #0042, the number the record had on input, follows in 43 without a gap.
  EXPECT_EQ(run.raw[2], "K R VCL1                   MOVE 'ERR# 215'#0042");
  EXPECT_EQ(run.screen,
            "KRV Phase Two - Logic Processor - Copyright (C) 2026 by the KRV developers.\r\n"
            "0000\r0001\r0042+C ELSE\r\nERROR 215\r\n");
}

TEST(LogicDriver, ConsoleShowsBannerAndProgress) {
  testing::LogicRun run = translate({calc("ADD", "1", "N"), stmt("IF A EQ B"), stmt("ENDIF")});
  // The progress number is the count of output lines written before a record is handled. ADD gives
  // one line and IF two, so the three records show 0000, 0001 and 0003. A bare carriage return
  // lets each number overwrite the last.
  EXPECT_EQ(run.screen, std::string(kLogicBanner) + "\r\n0000\r0001\r0003\r");
}

TEST(LogicDriver, Continuations) {
  // The comment line is copied where it stands, and the second COMP still runs on L9. After error
  // 212 no GOTO is written for the unfinished condition, but the block stays open and ENDIF tags
  // 2002. With error 213 the whole IF is refused and opens no block, so its ENDIF fails in turn
  // with 215.
  const Row rows[] = {
      {"a comment line may stand between a condition and its continuation",
       {stmt("IF A EQ B AND"), comment("NOTE"), stmt("C EQ D"), stmt("ENDIF")},
       {"0001 f1[A] op[COMP] f2[B] eq[L9]", "0002 lvl[*N] ind[OTE]",
        "0003 ind[ L9] f1[C] op[COMP] f2[D] eq[L9]", "0004 ind[NL9] op[GOTO] f2[#I2002]",
        "0005 f1[#I2002] op[TAG] cm[ENDIF]"}},
      {"a calculation line where a continuation was expected",
       {stmt("IF A EQ B OR"), calc("ADD", "1", "N"), stmt("ENDIF")},
       {"0001 f1[A] op[COMP] f2[B] eq[L9]", "0002 op[ADD] f2[1] res[N]",
        "K R V op[MOVE] f2['ERR# 212'] res[#0002]", "0003 f1[#I2002] op[TAG] cm[ENDIF]"}},
      {"a continuing statement with ANDDO",
       {stmt("IF A EQ B OR ANDDO ADD 1 N"), stmt("ENDIF")},
       {"0001 lvl[ I] ind[F A EQ B] f1[OR ANDDO A] op[DD 1] f2[N]",
        "K R V op[MOVE] f2['ERR# 213'] res[#0001]", "0002 lvl[ E] ind[NDIF]",
        "K R V op[MOVE] f2['ERR# 215'] res[#0002]"}},
  };
  for (const Row& row : rows) {
    testing::LogicRun run = translate(row.records);
    EXPECT_EQ(joined(run.out), joined(row.expected)) << row.name;
  }
}

TEST(LogicDriver, OpenBlockAtTableSectionAndAtEnd) {
  testing::LogicRun run = translate({stmt("IF A EQ B"), "**", "TABLE DATA"});
  EXPECT_EQ(joined(run.out),
            joined({"0001 f1[A] op[COMP] f2[B] eq[L9]", "0002 ind[NL9] op[GOTO] f2[#I2002]",
                    "K R V op[MOVE] f2['ERR# 210'] res[#**]", "0003", "0004 lvl[DA] ind[TA]"}));
  // A search is enough here, as the banner and progress numbers come first on the console.
  EXPECT_NE(run.screen.find("**\r\nERROR 210\r\n"), std::string::npos);

  // At the end of input there is no record to blame, so error 210 names the last one read, #0003.
  run = translate({calc("ADD", "1", "N"), stmt("LOOP"), calc("ADD", "2", "N")});
  EXPECT_EQ(joined(run.out),
            joined({"0001 op[ADD] f2[1] res[N]", "0002 f1[#L2002] op[TAG] cm[LOOP]",
                    "0003 op[ADD] f2[2] res[N]", "K R V op[MOVE] f2['ERR# 210'] res[#0003]",
                    "0004 op[ADD] f2[2] res[N]"}));
  // The record is echoed in its columns: ADD padded to five positions, then 2 padded to ten, then
  // N.
  EXPECT_NE(run.screen.find("ADD  2         N\r\nERROR 210\r\n"), std::string::npos);
}

// The name EXAMPL in positions 75-80 of the H line makes the pass write each statement's own text
// as a numbered line ahead of the lines generated from it. Without that line the same IF and ENDIF
// give the generated lines alone.
TEST(LogicDriver, ExampleProgramShowsItsStatements) {
  testing::LogicRun run =
      translate({place("     H", 75, "EXAMPL"), stmt("IF A EQ B"), stmt("ENDIF")});
  EXPECT_EQ(joined(run.out),
            joined({"0001 form[H] id[EXAMPL]", "0002 lvl[ I] ind[F A EQ B]",
                    "0003 f1[A] op[COMP] f2[B] eq[L9]", "0004 ind[NL9] op[GOTO] f2[#I2002]",
                    "0005 lvl[ E] ind[NDIF]", "0006 f1[#I2002] op[TAG] cm[ENDIF]"}));
}

// The banner waits for the first record, so a run without records leaves the console empty as
// well.
TEST(LogicDriver, EmptyInputWritesNothing) {
  testing::LogicRun run = translate({});
  EXPECT_TRUE(run.out.empty());
  EXPECT_EQ(run.screen, "");
}

}  // namespace
}  // namespace krv::logic

namespace krv::logic {
namespace {

// LEVEL with a control level and three work indicators: comparisons set the
// first, the three-way SELECT uses all three.
TEST(LogicWriter, LevelWithThreeWorkIndicators) {
  testing::LogicRun run =
      testing::translate({testing::stmt("LEVEL LR USING 60 61 62"), testing::stmt("SELECT A TO B"),
                          testing::stmt("CASE LT"), testing::stmt("ENDSEL")});
  // 60, 61 and 62 stand for high, low and equal, so CASE LT tags #C2003, the target of the GOTO on
  // 61. High and equal have no CASE, and ENDSEL tags 2002 and 2004 for them just before 2001. LR
  // is on every line because no calculation line comes in between to replace it.
  EXPECT_EQ(
      testing::joined(run.out),
      testing::joined(
          {"0001 lvl[LR] f1[A] op[COMP] f2[B] hi[60] lo[61] eq[62] cm[SELECT]",
           "0002 lvl[LR] ind[ 60] op[GOTO] f2[#C2002]", "0003 lvl[LR] ind[ 61] op[GOTO] f2[#C2003]",
           "0004 lvl[LR] ind[ 62] op[GOTO] f2[#C2004]",
           "0005 lvl[LR] f1[#C2003] op[TAG] cm[CASE LT]",
           "0006 lvl[LR] f1[#C2002] op[TAG] cm[END-SELECT]", "0007 lvl[LR] f1[#C2004] op[TAG]",
           "0008 lvl[LR] f1[#C2001] op[TAG] cm[END-SELECT]"}));
}

}  // namespace
}  // namespace krv::logic
