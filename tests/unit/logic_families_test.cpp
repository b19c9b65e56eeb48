// The four block families end to end: statement records in, OUTPUT.DAT
// lines out. Each row is a small program and every line it must give.
#include <gtest/gtest.h>

#include "tests/unit/logic_fixture.h"

namespace krv {
namespace {

using testing::calc;
using testing::joined;
using testing::stmt;
using testing::translate;

// Runs small programs through the logic pass in memory and compares the lines it writes with the
// listed text, so the rows fix label numbers, work indicators and line order as well as
// operations. Each test hands its rows to check, which starts a new pass per row, so no label or
// level carries over between rows. A label such as #I2002 is made of the family letter, the level
// digit of the block and a three-digit slot; the outermost block has level 2. Slot 001 marks the
// end of the first block, and later slots mark its branches.
struct Row {
  // Printed by check when the row fails, which is how a failing row is found in a long list.
  const char* name;
  // One entry per input record. stmt and calc leave positions 1-4 blank, so translate numbers a
  // record by its place in this list. That number is separate from the one in an expected line,
  // since a single IF can give two lines or more.
  std::vector<std::string> records;
  // Lines as dumpOutputLine gives them: the sequence number, then the fields that are not blank.
  // Leading blanks inside the brackets count. An indicator takes three columns, the first being
  // blank or N, so ind[ 01 02] asks for both on and ind[N50] for 50 off; ind[50] would not match
  // either form.
  std::vector<std::string> expected;
};

// Error lines land in run.out among the normal ones, so a row also fails when the pass reports an
// error that the row does not list. translate finishes the input, so a row has to close the blocks
// it opens; one left open would add an error line.
void check(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    // The run also holds the raw lines and the console bytes. Neither is compared here, so a
    // change confined to the console does not show in these rows.
    testing::LogicRun run = translate(row.records);
    // Joining both lists into one string makes a missing, extra or misplaced line fail as one
    // comparison, with the whole program in the message. EXPECT lets the remaining rows run after
    // a failure.
    EXPECT_EQ(joined(run.out), joined(row.expected)) << row.name;
  }
}

// A stand-alone operation to fill a block, dumped as op[ADD] f2[1] res[N]. Its control level is
// blank, so the lines generated after it carry none.
const std::string kBody = calc("ADD", "1", "N");

// In the first row COMP sets L9 when CODE equals 'A', and the GOTO on NL9 skips to #I2002, the
// next branch. The THEN part ends with a GOTO to #I2001 so that it does not run into the ELSEIF.
// ELSEIF tags 2002 and takes 2003 for its own failure, plus 2004 as its way in, because its
// chained indicators jump when true. ELSE tags 2003 and ENDIF tags 2001. Without ELSE, ELSEIF or
// an exit nothing jumps to 2001, so ENDIF tags just the branch label.
TEST(LogicIfFamily, Translations) {
  // A skipped line leaves its indicator as it was, and chained comparisons rest on that. With AND
  // the second COMP runs on L9, so a failed first test leaves L9 off; with OR it runs on NL9, so a
  // first success leaves L9 on. One GOTO on NL9 then serves both. A single indicator is simply
  // reversed: IF 50 jumps on N50. 01+02 cannot be reversed on one line, since N01 N02 would mean
  // both off, so the row jumps in on 01 02 and follows with an unconditional GOTO to the false
  // branch.
  check({
      {"IF, ELSEIF over two records, ELSE, ENDIF",
       {calc("Z-ADD", "1", "X", "", "L1"), stmt("IF CODE EQ 'A'"), calc("ADD", "1", "N"),
        stmt("ELSEIF 01-ON AND"), stmt("02-ON"), calc("ADD", "2", "N"), stmt("ELSE"),
        calc("ADD", "3", "N"), stmt("ENDIF")},
       {"0001 lvl[L1] op[Z-ADD] f2[1] res[X]", "0002 lvl[L1] f1[CODE] op[COMP] f2['A'] eq[L9]",
        "0003 lvl[L1] ind[NL9] op[GOTO] f2[#I2002]", "0004 op[ADD] f2[1] res[N]",
        "0005 op[GOTO] f2[#I2001]", "0006 f1[#I2002] op[TAG] cm[ELSEIF]", "0007 ind[ 01]",
        "0008 lvl[AN] ind[ 02] op[GOTO] f2[#I2004]", "0009 op[GOTO] f2[#I2003]",
        "0010 f1[#I2004] op[TAG]", "0011 op[ADD] f2[2] res[N]", "0012 op[GOTO] f2[#I2001]",
        "0013 f1[#I2003] op[TAG] cm[ELSE]", "0014 op[ADD] f2[3] res[N]",
        "0015 f1[#I2001] op[TAG] cm[ENDIF]"}},
      {"IF without ELSE: label 1 is made but never written",
       {stmt("IF A EQ B"), kBody, stmt("ENDIF")},
       {"0001 f1[A] op[COMP] f2[B] eq[L9]", "0002 ind[NL9] op[GOTO] f2[#I2002]",
        "0003 op[ADD] f2[1] res[N]", "0004 f1[#I2002] op[TAG] cm[ENDIF]"}},
      {"ELSEIF without ELSE: ENDIF tags label 2, then label 1",
       {stmt("IF A EQ B"), stmt("ELSEIF A EQ C"), stmt("ENDIF")},
       {"0001 f1[A] op[COMP] f2[B] eq[L9]", "0002 ind[NL9] op[GOTO] f2[#I2002]",
        "0003 op[GOTO] f2[#I2001]", "0004 f1[#I2002] op[TAG] cm[ELSEIF]",
        "0005 f1[A] op[COMP] f2[C] eq[L9]", "0006 ind[NL9] op[GOTO] f2[#I2003]",
        "0007 f1[#I2003] op[TAG] cm[ENDIF]", "0008 f1[#I2001] op[TAG]"}},
      {"comparisons chained with AND",
       {stmt("IF A EQ B AND"), stmt("C EQ D"), stmt("ENDIF")},
       {"0001 f1[A] op[COMP] f2[B] eq[L9]", "0002 ind[ L9] f1[C] op[COMP] f2[D] eq[L9]",
        "0003 ind[NL9] op[GOTO] f2[#I2002]", "0004 f1[#I2002] op[TAG] cm[ENDIF]"}},
      {"comparisons chained with OR",
       {stmt("IF A EQ B OR"), stmt("C EQ D"), stmt("ENDIF")},
       {"0001 f1[A] op[COMP] f2[B] eq[L9]", "0002 ind[NL9] f1[C] op[COMP] f2[D] eq[L9]",
        "0003 ind[NL9] op[GOTO] f2[#I2002]", "0004 f1[#I2002] op[TAG] cm[ENDIF]"}},
      {"indicators chained over three records",
       {stmt("IF 01-ON OR"), stmt("02-ON AND"), stmt("03-OFF"), stmt("ENDIF")},
       {"0001 ind[ 01] cm[IF]", "0002 lvl[OR] ind[ 02] cm[OR]",
        "0003 lvl[AN] ind[N03] op[GOTO] f2[#I2003]", "0004 op[GOTO] f2[#I2002]",
        "0005 f1[#I2003] op[TAG]", "0006 f1[#I2002] op[TAG] cm[ENDIF]"}},
      {"two indicators on one record are compound",
       {stmt("IF 01+02-ON"), stmt("ENDIF")},
       {"0001 ind[ 01 02] op[GOTO] f2[#I2003]", "0002 op[GOTO] f2[#I2002]",
        "0003 f1[#I2003] op[TAG]", "0004 f1[#I2002] op[TAG] cm[ENDIF]"}},
      {"a single indicator becomes the GOTO's own condition",
       {stmt("IF 50"), stmt("ENDIF")},
       {"0001 ind[N50] op[GOTO] f2[#I2002]", "0002 f1[#I2002] op[TAG] cm[ENDIF]"}},
      {"ELSE with an operation after it",
       {stmt("IF A EQ B"), stmt("ELSE MOVE 'Z' Y"), stmt("ENDIF")},
       {"0001 f1[A] op[COMP] f2[B] eq[L9]", "0002 ind[NL9] op[GOTO] f2[#I2002]",
        "0003 op[GOTO] f2[#I2001]", "0004 f1[#I2002] op[TAG] cm[ELSE]",
        "0005 op[MOVE] f2['Z'] res[Y]", "0006 f1[#I2001] op[TAG] cm[ENDIF]"}},
      {"ANDDO on IF runs at the start of the THEN part",
       {stmt("IF A EQ B ANDDO ADD 1 N"), stmt("ENDIF")},
       {"0001 f1[A] op[COMP] f2[B] eq[L9]", "0002 ind[NL9] op[GOTO] f2[#I2002]",
        "0003 f1[N] op[ADD] f2[1] res[N]", "0004 f1[#I2002] op[TAG] cm[ENDIF]"}},
      {"ANDDO on ELSEIF follows its test",
       {stmt("IF A EQ B"), stmt("ELSEIF A EQ C ANDDO ADD 1 N"), stmt("ENDIF")},
       {"0001 f1[A] op[COMP] f2[B] eq[L9]", "0002 ind[NL9] op[GOTO] f2[#I2002]",
        "0003 op[GOTO] f2[#I2001]", "0004 f1[#I2002] op[TAG] cm[ELSEIF]",
        "0005 f1[A] op[COMP] f2[C] eq[L9]", "0006 ind[NL9] op[GOTO] f2[#I2003]",
        "0007 f1[N] op[ADD] f2[1] res[N]", "0008 f1[#I2003] op[TAG] cm[ENDIF]",
        "0009 f1[#I2001] op[TAG]"}},
      {"an exit to the end of all blocks makes the outermost ENDIF write label 1",
       {stmt("IF A EQ B"), calc("GOTO", "&END"), stmt("ENDIF"), calc("GOTO", "&END")},
       {"0001 f1[A] op[COMP] f2[B] eq[L9]", "0002 ind[NL9] op[GOTO] f2[#I2002]",
        "0003 op[GOTO] f2[#I2001]", "0004 f1[#I2002] op[TAG] cm[ENDIF]", "0005 f1[#I2001] op[TAG]",
        "0006 op[GOTO] f2[#I2001]"}},
      {"nested IF blocks carry their level digit",
       {stmt("IF A EQ B"), stmt("IF C EQ D"), stmt("ENDIF"), stmt("ENDIF")},
       {"0001 f1[A] op[COMP] f2[B] eq[L9]", "0002 ind[NL9] op[GOTO] f2[#I2002]",
        "0003 f1[C] op[COMP] f2[D] eq[L9]", "0004 ind[NL9] op[GOTO] f2[#I3004]",
        "0005 f1[#I3004] op[TAG] cm[ENDIF]", "0006 f1[#I2002] op[TAG] cm[ENDIF]"}},
  });
}

// The condition, value and RPG forms jump first to a branch table at #C2002, written at ENDSEL
// when the cases are known. The case bodies stand before it, labelled from 2004 up, and even the
// last ends with a GOTO to 2001, as it would otherwise fall into the table. DEFAULT has 2003, and
// the table then closes with an unconditional GOTO there. Without DEFAULT that line is absent, and
// a value that matches no case drops through to 2001.
TEST(LogicSelectFamily, Translations) {
  // In the value form 'A' and 'B' get a COMP and a GOTO each, both to 2004. In the RPG form +
  // joins indicators on one line and a blank separates alternatives, so 01+02 N03 gives two jumps.
  // The three-way forms have no table: one operation sets L9, L8 and L7, and three GOTOs lead to
  // 2002 for high, 2003 for low and 2004 for equal, which CASE ON uses too. An outcome without a
  // CASE still needs its tag, because its GOTO is already written; ENDSEL adds it, as with 2003
  // when GT and EQ are given.
  check({
      {"condition form with a continued CASE and DEFAULT",
       {stmt("SELECT"), stmt("CASE CODE EQ 'A'"), calc("ADD", "1", "N"),
        stmt("CASE CODE EQ 'B' OR"), stmt("CODE EQ 'C'"), calc("ADD", "2", "N"),
        stmt("CASE DEFAULT"), calc("ADD", "3", "N"), stmt("ENDSEL")},
       {"0001 op[GOTO] f2[#C2002] cm[SELECT]", "0002 f1[#C2004] op[TAG] cm[CASE CODE]",
        "0003 op[ADD] f2[1] res[N]", "0004 op[GOTO] f2[#C2001]",
        "0005 f1[#C2005] op[TAG] cm[CASE CODE]", "0006 op[ADD] f2[2] res[N]",
        "0007 op[GOTO] f2[#C2001]", "0008 f1[#C2003] op[TAG] cm[DEFAULT]",
        "0009 op[ADD] f2[3] res[N]", "0010 op[GOTO] f2[#C2001]",
        "0011 f1[#C2002] op[TAG] cm[BRANCH TABLE]", "0012 f1[CODE] op[COMP] f2['A'] eq[L9]",
        "0013 ind[ L9] op[GOTO] f2[#C2004]", "0014 f1[CODE] op[COMP] f2['B'] eq[L9]",
        "0015 ind[NL9] f1[CODE] op[COMP] f2['C'] eq[L9]", "0016 ind[ L9] op[GOTO] f2[#C2005]",
        "0017 op[GOTO] f2[#C2003]", "0018 f1[#C2001] op[TAG] cm[END-SELECT]"}},
      {"value form",
       {stmt("SELECT CODE EQ"), stmt("CASE 'A' 'B'"), kBody, stmt("CASE 'C'"), kBody,
        stmt("ENDSEL")},
       {"0001 op[GOTO] f2[#C2002] cm[SELECT]", "0002 f1[#C2004] op[TAG] cm[CASE 'A']",
        "0003 op[ADD] f2[1] res[N]", "0004 op[GOTO] f2[#C2001]",
        "0005 f1[#C2005] op[TAG] cm[CASE 'C']", "0006 op[ADD] f2[1] res[N]",
        "0007 op[GOTO] f2[#C2001]", "0008 f1[#C2002] op[TAG] cm[BRANCH TABLE]",
        "0009 f1[CODE] op[COMP] f2['A'] eq[L9]", "0010 ind[ L9] op[GOTO] f2[#C2004]",
        "0011 f1[CODE] op[COMP] f2['B'] eq[L9]", "0012 ind[ L9] op[GOTO] f2[#C2004]",
        "0013 f1[CODE] op[COMP] f2['C'] eq[L9]", "0014 ind[ L9] op[GOTO] f2[#C2005]",
        "0015 f1[#C2001] op[TAG] cm[END-SELECT]"}},
      {"RPG form",
       {stmt("SELECT RPG"), stmt("CASE 01+02 N03"), kBody, stmt("CASE N02"), kBody, stmt("ENDSEL")},
       {"0001 op[GOTO] f2[#C2002] cm[SELECT]", "0002 f1[#C2004] op[TAG] cm[CASE 01+02]",
        "0003 op[ADD] f2[1] res[N]", "0004 op[GOTO] f2[#C2001]",
        "0005 f1[#C2005] op[TAG] cm[CASE N02]", "0006 op[ADD] f2[1] res[N]",
        "0007 op[GOTO] f2[#C2001]", "0008 f1[#C2002] op[TAG] cm[BRANCH TABLE]",
        "0009 ind[ 01 02] op[GOTO] f2[#C2004]", "0010 ind[N03] op[GOTO] f2[#C2004]",
        "0011 ind[N02] op[GOTO] f2[#C2005]", "0012 f1[#C2001] op[TAG] cm[END-SELECT]"}},
      {"three-way form",
       {stmt("SELECT A TO B"), stmt("CASE GT"), kBody, stmt("CASE EQ"), kBody, stmt("ENDSEL")},
       {"0001 f1[A] op[COMP] f2[B] hi[L9] lo[L8] eq[L7] cm[SELECT]",
        "0002 ind[ L9] op[GOTO] f2[#C2002]", "0003 ind[ L8] op[GOTO] f2[#C2003]",
        "0004 ind[ L7] op[GOTO] f2[#C2004]", "0005 f1[#C2002] op[TAG] cm[CASE GT]",
        "0006 op[ADD] f2[1] res[N]", "0007 op[GOTO] f2[#C2001]",
        "0008 f1[#C2004] op[TAG] cm[CASE EQ]", "0009 op[ADD] f2[1] res[N]",
        "0010 f1[#C2003] op[TAG] cm[END-SELECT]", "0011 f1[#C2001] op[TAG] cm[END-SELECT]"}},
      {"three-way TESTB with one case",
       {stmt("SELECT TESTB '01' F"), stmt("CASE ON"), kBody, stmt("ENDSEL")},
       {"0001 op[TESTB] f2['01'] res[F] hi[L9] lo[L8] eq[L7] cm[SELECT]",
        "0002 ind[ L9] op[GOTO] f2[#C2002]", "0003 ind[ L8] op[GOTO] f2[#C2003]",
        "0004 ind[ L7] op[GOTO] f2[#C2004]", "0005 f1[#C2004] op[TAG] cm[CASE ON]",
        "0006 op[ADD] f2[1] res[N]", "0007 f1[#C2002] op[TAG] cm[END-SELECT]",
        "0008 f1[#C2003] op[TAG]", "0009 f1[#C2001] op[TAG] cm[END-SELECT]"}},
      {"an ordinary line between SELECT and CASE is copied",
       {stmt("SELECT RPG"), kBody, stmt("CASE 01"), stmt("ENDSEL")},
       {"0001 op[GOTO] f2[#C2002] cm[SELECT]", "0002 op[ADD] f2[1] res[N]",
        "0003 f1[#C2004] op[TAG] cm[CASE 01]", "0004 op[GOTO] f2[#C2001]",
        "0005 f1[#C2002] op[TAG] cm[BRANCH TABLE]", "0006 ind[ 01] op[GOTO] f2[#C2004]",
        "0007 f1[#C2001] op[TAG] cm[END-SELECT]"}},
  });
}

// Slot 001 is the way out and 002 the top; ENDLOOP writes the GOTO to the top, then the tag of the
// way out. EXITIF without ANDDO jumps to 2001 when true. With ANDDO the operation must run before
// leaving and be passed over otherwise: for 03-ON, a GOTO to 2003 on N03 skips both the MOVE and
// the GOTO to 2001. 04+05 cannot be reversed on one line, so it takes two labels, 2004 to reach
// its MOVE and 2005 to pass over it.
TEST(LogicLoopFamily, Translations) {
  // The operation on LOOP itself stands after the top tag, so it is repeated on every pass. &ENDLP
  // becomes 2001 and &NXTLP 2002, which is why the next-iteration row has two equal GOTOs, one
  // from the record and one from ENDLOOP. In the last row EXITIF takes the label of the block
  // around it, #D2001. There 60 keeps its sense because it leaves when true, while WHILE 50 is
  // reversed to N50 to leave when false.
  check({
      {"LOOP with three kinds of EXITIF",
       {stmt("LOOP"), calc("READ", "FILEA"), stmt("EXITIF 01-ON AND"), stmt("02-ON"),
        stmt("EXITIF 03-ON ANDDO MOVE 'X' Y"), stmt("EXITIF 04+05-ON ANDDO MOVE 'Z' Y"),
        calc("ADD", "1", "N"), stmt("ENDLOOP")},
       {"0001 f1[#L2002] op[TAG] cm[LOOP]", "0002 op[READ] f2[FILEA] eq[L9]",
        "0003 ind[ 01] cm[EXITIF]", "0004 lvl[AN] ind[ 02] op[GOTO] f2[#L2001]",
        "0005 ind[N03] op[GOTO] f2[#L2003]", "0006 op[MOVE] f2['X'] res[Y]",
        "0007 op[GOTO] f2[#L2001]", "0008 f1[#L2003] op[TAG]",
        "0009 ind[ 04 05] op[GOTO] f2[#L2004]", "0010 op[GOTO] f2[#L2005]",
        "0011 f1[#L2004] op[TAG]", "0012 op[MOVE] f2['Z'] res[Y]", "0013 op[GOTO] f2[#L2001]",
        "0014 f1[#L2005] op[TAG]", "0015 op[ADD] f2[1] res[N]", "0016 op[GOTO] f2[#L2002]",
        "0017 f1[#L2001] op[TAG] cm[ENDLOOP]"}},
      {"EXITIF with a comparison",
       {stmt("LOOP"), stmt("EXITIF A EQ B"), stmt("ENDLOOP")},
       {"0001 f1[#L2002] op[TAG] cm[LOOP]", "0002 f1[A] op[COMP] f2[B] eq[L9]",
        "0003 ind[ L9] op[GOTO] f2[#L2001]", "0004 op[GOTO] f2[#L2002]",
        "0005 f1[#L2001] op[TAG] cm[ENDLOOP]"}},
      {"LOOP with an operation runs it at the top",
       {stmt("LOOP ADD 1 N"), calc("GOTO", "&ENDLP"), stmt("ENDLOOP")},
       {"0001 f1[#L2002] op[TAG] cm[LOOP]", "0002 f1[N] op[ADD] f2[1] res[N]",
        "0003 op[GOTO] f2[#L2001]", "0004 op[GOTO] f2[#L2002]",
        "0005 f1[#L2001] op[TAG] cm[ENDLOOP]"}},
      {"a next-iteration exit is a way out too",
       {stmt("LOOP"), calc("GOTO", "&NXTLP"), stmt("ENDLOOP")},
       {"0001 f1[#L2002] op[TAG] cm[LOOP]", "0002 op[GOTO] f2[#L2002]", "0003 op[GOTO] f2[#L2002]",
        "0004 f1[#L2001] op[TAG] cm[ENDLOOP]"}},
      {"EXITIF inside a DO leaves the DO",
       {stmt("DO WHILE 50"), stmt("EXITIF 60"), stmt("ENDDO")},
       {"0001 f1[#D2002] op[TAG] cm[DO]", "0002 ind[N50] op[GOTO] f2[#D2001]",
        "0003 ind[ 60] op[GOTO] f2[#D2001]", "0004 op[GOTO] f2[#D2002]",
        "0005 f1[#D2001] op[TAG] cm[ENDDO]"}},
  });
}

// A counted DO starts its counter one step before the first value, because the step is added at
// the top, ahead of the test. DO 10 TIMES starts at 0, runs with 1 to 10 and leaves at 11, when
// COMP sets the high indicator. FROM 10 TO 1 BY -2 starts at 10 - (-2) = 12, runs with 10, 8, 6, 4
// and 2 and leaves at 0; the negative step moves L9 from high to low. Without USING the counter is
// #TM002, and the first line defines it with length 5 and no decimals.
TEST(LogicDoFamily, Translations) {
  // WHILE is tested at the top, after any counter step, and leaves when false. UNTIL is held back
  // until ENDDO and written after the body, so the body runs at least once. Its comparison repeats
  // on NL9, whereas 01-ON OR 02-ON jumps out to 2001 when true and otherwise meets the GOTO to
  // 2002. &NXTDO goes to 2002, where WHILE is tested again. The last &ENDDO of the exits row comes
  // after its block has closed, and the name is left as it is.
  check({
      {"DO 10 TIMES",
       {stmt("DO 10 TIMES"), kBody, stmt("ENDDO")},
       {"0001 op[Z-ADD] f2[0] res[#TM002] len[  5] dec[0]", "0002 f1[#D2002] op[TAG] cm[DO]",
        "0003 f1[#TM002] op[ADD] f2[1] res[#TM002]", "0004 f1[#TM002] op[COMP] f2[10] hi[L9]",
        "0005 ind[ L9] op[GOTO] f2[#D2001]", "0006 op[ADD] f2[1] res[N]",
        "0007 op[GOTO] f2[#D2002]", "0008 f1[#D2001] op[TAG] cm[ENDDO]"}},
      {"DO FROM TO BY a negative step USING a field",
       {stmt("DO FROM 10 TO 1 BY -2 USING I"), stmt("ENDDO")},
       {"0001 f1[10] op[SUB] f2[-2] res[I]", "0002 f1[#D2002] op[TAG] cm[DO]",
        "0003 f1[I] op[ADD] f2[-2] res[I]", "0004 f1[I] op[COMP] f2[1] lo[L9]",
        "0005 ind[ L9] op[GOTO] f2[#D2001]", "0006 op[GOTO] f2[#D2002]",
        "0007 f1[#D2001] op[TAG] cm[ENDDO]"}},
      {"DO FROM TO BY without USING defines the counter",
       {stmt("DO FROM 1 TO N BY 2"), stmt("ENDDO")},
       {"0001 f1[1] op[SUB] f2[2] res[#TM002] len[  5] dec[0]", "0002 f1[#D2002] op[TAG] cm[DO]",
        "0003 f1[#TM002] op[ADD] f2[2] res[#TM002]", "0004 f1[#TM002] op[COMP] f2[N] hi[L9]",
        "0005 ind[ L9] op[GOTO] f2[#D2001]", "0006 op[GOTO] f2[#D2002]",
        "0007 f1[#D2001] op[TAG] cm[ENDDO]"}},
      {"DO WHILE",
       {stmt("DO WHILE A LT B"), kBody, stmt("ENDDO")},
       {"0001 f1[#D2002] op[TAG] cm[DO]", "0002 f1[A] op[COMP] f2[B] lo[L9]",
        "0003 ind[NL9] op[GOTO] f2[#D2001]", "0004 op[ADD] f2[1] res[N]",
        "0005 op[GOTO] f2[#D2002]", "0006 f1[#D2001] op[TAG] cm[ENDDO]"}},
      {"DO TIMES WHILE tests the counter first",
       {stmt("DO 5 TIMES WHILE A LT B"), stmt("ENDDO")},
       {"0001 op[Z-ADD] f2[0] res[#TM002] len[  5] dec[0]", "0002 f1[#D2002] op[TAG] cm[DO]",
        "0003 f1[#TM002] op[ADD] f2[1] res[#TM002]", "0004 f1[#TM002] op[COMP] f2[5] hi[L9]",
        "0005 ind[ L9] op[GOTO] f2[#D2001]", "0006 f1[A] op[COMP] f2[B] lo[L9]",
        "0007 ind[NL9] op[GOTO] f2[#D2001]", "0008 op[GOTO] f2[#D2002]",
        "0009 f1[#D2001] op[TAG] cm[ENDDO]"}},
      {"compound WHILE",
       {stmt("DO WHILE 01+02-ON"), stmt("ENDDO")},
       {"0001 f1[#D2002] op[TAG] cm[DO]", "0002 ind[ 01 02] op[GOTO] f2[#D2003]",
        "0003 op[GOTO] f2[#D2001]", "0004 f1[#D2003] op[TAG]", "0005 op[GOTO] f2[#D2002]",
        "0006 f1[#D2001] op[TAG] cm[ENDDO]"}},
      {"DO UNTIL tests at the bottom",
       {stmt("DO UNTIL A GT B"), kBody, stmt("ENDDO")},
       {"0001 f1[#D2002] op[TAG] cm[DO]", "0002 op[ADD] f2[1] res[N]",
        "0003 f1[A] op[COMP] f2[B] hi[L9]", "0004 ind[NL9] op[GOTO] f2[#D2002]",
        "0005 f1[#D2001] op[TAG] cm[ENDDO]"}},
      {"DO UNTIL over two indicator records",
       {stmt("DO UNTIL 01-ON OR"), stmt("02-ON"), kBody, stmt("ENDDO")},
       {"0001 f1[#D2002] op[TAG] cm[DO]", "0002 op[ADD] f2[1] res[N]", "0003 ind[ 01]",
        "0004 lvl[OR] ind[ 02] op[GOTO] f2[#D2001]", "0005 op[GOTO] f2[#D2002]",
        "0006 f1[#D2001] op[TAG] cm[ENDDO]"}},
      {"DO UNTIL READ keeps the two lines together",
       {stmt("DO UNTIL READ FILEA EOF"), stmt("ENDDO")},
       {"0001 f1[#D2002] op[TAG] cm[DO]", "0002 op[SETOF] hi[L9]", "0003 op[READ] f2[FILEA] eq[L9]",
        "0004 ind[NL9] op[GOTO] f2[#D2002]", "0005 f1[#D2001] op[TAG] cm[ENDDO]"}},
      {"exits of a DO",
       {stmt("DO WHILE 50"), calc("GOTO", "&NXTDO"), calc("GOTO", "&ENDDO"), stmt("ENDDO"),
        calc("GOTO", "&ENDDO")},
       {"0001 f1[#D2002] op[TAG] cm[DO]", "0002 ind[N50] op[GOTO] f2[#D2001]",
        "0003 op[GOTO] f2[#D2002]", "0004 op[GOTO] f2[#D2001]", "0005 op[GOTO] f2[#D2002]",
        "0006 f1[#D2001] op[TAG] cm[ENDDO]", "0007 op[GOTO] f2[&ENDDO]"}},
  });
}

}  // namespace
}  // namespace krv
