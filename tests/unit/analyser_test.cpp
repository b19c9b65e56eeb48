#include <gtest/gtest.h>

#include "tests/unit/analyser_fixture.h"

namespace krv::analyser {
namespace {

using testing::AnalyserFixture;
using testing::statementRecord;

enum Flags : unsigned {
  kCalc = 0,            // C in column 6 (the default)
  kNoCalc = 1,          // blank column 6
  kContinuation = 2,    // isContinuation
  kFirstTokenOnly = 4,  // firstTokenOnly
  kShortStart = 8,      // text from column 3
  kUnmarked = 16,       // analyseMark off
};

struct Row {
  const char* text;      // statement text from column 8 (3 with kShortStart)
  const char* expected;  // Analyser::dump()
  unsigned flags = kCalc;
};

// Each row is one statement and what the analysis must leave: the slots
// joined by "|", tokenCount, the keyword positions that are set, verbInfo,
// flags, cut-off texts and the error.
const Row kRows[] = {
    // Block statements and their conditions.
    {"IF A EQ B", "IF|A|EQ|B n=4 IfOperand=2 CondStart=2 Cond=3 verb=1IF#I blockVerb opStart=2"},
    {"IF A EQ B 5",
     "IF|A|EQ|B|5 n=5 IfOperand=2 CondStart=2 Cond=3 Length=5 verb=1IF#I blockVerb opStart=2"},
    {"DO WHILE 50", "DO|50 n=2 CondStart=2 While=2 IndCond=2 verb=4DO#D blockVerb opStart=2"},
    {"DO UNTIL A EQ B", "DO|A|EQ|B n=4 CondStart=2 Cond=3 Until=2 verb=4DO#D blockVerb opStart=2"},
    {"DO 10 TIMES", "DO|10 n=2 Times=2 verb=4DO#D blockVerb"},
    {"DO 5 TIME", "DO|5|TIME n=3 Times=2 verb=4DO#D blockVerb"},
    {"DO WHILE 50 3 TIMES",
     "DO|50|3 n=3 CondStart=2 While=2 Times=3 IndCond=2 Length=3 verb=4DO#D blockVerb opStart=2"},
    {"DO WHILE A EQ B FROM 1 TO 5",
     "DO|A|EQ|B|1|5 n=6 CondStart=2 Cond=3 To=6 From=5 While=2 Length=6 verb=4DO#D blockVerb "
     "opStart=2"},
    {"DO IX FROM 1 TO 10 BY 2", "DO|IX|1|10|2 n=5 To=4 From=3 By=5 Length=5 verb=4DO#D blockVerb"},
    // A condition keyword found before a later WHILE is forgotten: it no
    // longer lies beyond the condition start.
    {"DO A EQ B WHILE X",
     "DO|A|EQ|B|X n=5 CondStart=5 While=5 IndCond=5 verb=4DO#D blockVerb opStart=5"},
    {"IF 50-OFF", "IF|N50 n=2 IfOperand=2 CondStart=2 IndCond=2 verb=1IF#I blockVerb"},
    {"IF 50-ON", "IF|50 n=2 IfOperand=2 CondStart=2 IndCond=2 verb=1IF#I blockVerb"},
    {"IF ABCDEFGHIJ-OFF",
     "IF|NABCDEFGHJ n=2 IfOperand=2 CondStart=2 IndCond=2 verb=1IF#I blockVerb"},
    {"IF 50-ONX", "IF|50|ONX n=3 IfOperand=2 CondStart=2 Dash=2 verb=1IF#I blockVerb opStart=2"},
    {"IF 50-ON AND",
     "IF|50 n=2 IfOperand=2 CondStart=2 And=3 IndCond=2 verb=1IF#I blockVerb continuesNext"},
    {"IF FIRST-50", "IF|50 n=2 IfOperand=2 CondStart=2 First=2 Dash=2 verb=1IF#I blockVerb"},
    {"IF READ FILE EOF",
     "IF|READ|FILE|EOF n=4 IfOperand=2 CondStart=3 Cond=4 Read=2 verb=1IF#I blockVerb opStart=2"},
    {"IF READ FILE EOF-41",
     "IF|READ|FILE|EOF|41 n=5 IfOperand=2 CondStart=3 Cond=4 Read=2 Dash=4 verb=1IF#I "
     "blockVerb opStart=2"},
    {"IF K CHAIN FILE NF",
     "IF|K|CHAIN|FILE|NF n=5 IfOperand=2 CondStart=4 Cond=5 Chain=3 verb=1IF#I blockVerb "
     "opStart=2"},
    {"IF TESTB '01' FLD ON",
     "IF|TESTB|'01'|FLD|ON n=5 IfOperand=2 CondStart=4 Cond=5 Testb=2 verb=1IF#I blockVerb "
     "opStart=2"},
    {"IF TESTZ FLD Z",
     "IF|TESTZ|FLD|Z n=4 IfOperand=2 CondStart=3 Cond=4 Testz=2 verb=1IF#I blockVerb opStart=2"},
    {"IF A EQ B AND",
     "IF|A|EQ|B n=4 IfOperand=2 CondStart=2 Cond=3 And=5 verb=1IF#I blockVerb continuesNext "
     "opStart=2"},
    {"IF A EQ B OR",
     "IF|A|EQ|B n=4 IfOperand=2 CondStart=2 Cond=3 Or=5 verb=1IF#I blockVerb continuesNext "
     "opStart=2"},
    {"IF A EQ B AND C EQ D",
     "IF|A|EQ|B n=4 IfOperand=2 CondStart=2 Cond=3 And=5 verb=1IF#I blockVerb error=01"},
    {"IF A EQ B AND C EQ D",
     "IF|A|EQ|B|C|EQ|D n=7 IfOperand=2 CondStart=2 Cond=3 verb=1IF#I blockVerb opStart=2", kNoCalc},
    {"C EQ D", "C|EQ|D n=3 CondStart=1 Cond=2 blockVerb opStart=1", kContinuation},
    {"C EQ D AND", "C|EQ|D n=3 CondStart=1 Cond=2 And=4 blockVerb continuesNext opStart=1",
     kContinuation},
    {"ELSE ADD A B C", "ELSE n=1 AndDo=2 verb=1EL#I blockVerb embedded=[ADD A B C]"},
    {"LOOP", "LOOP n=1 verb=3LP#L blockVerb"},
    {"IF 50 ANDDO ADD A B C",
     "IF|50 n=2 IfOperand=2 CondStart=2 AndDo=3 IndCond=2 verb=1IF#I blockVerb opStart=2 "
     "embedded=[ ADD A B C]"},
    {"ENDLOOPX", "ENDLOOPX n=1 verb=3EL#L blockVerb"},
    {"SELECT RPG", "SELECT n=1 Rpg=2 verb=2SL#C blockVerb"},
    // A general-run word right after SELECT counts as its condition keyword.
    {"SELECT X TO Y", "SELECT|X|TO|Y n=4 Cond=2 To=3 verb=2SL#C blockVerb"},
    {"SELECT AMT TO LIMIT", "SELECT|AMT|TO|LIMIT n=4 To=3 verb=2SL#C blockVerb"},

    // Operations and clause words.
    {"ADD A B C 5.2H", "ADD|A|B|C|5.2H n=5 Length=5"},
    {"ADD A B", "ADD|A|B n=3"},
    {"ADD A TO B", "ADD|A|B n=3 To=3"},
    {"SETON 50 TO 55", "SETON|50|TO|55 n=4 To=3 Length=4"},
    {"SETON 50 , 51", "SETON|50||51 n=4 Length=4"},
    {"MOVE A B ,", "MOVE|A|B| n=4 Length=4"},
    {"ADD A B P-50", "ADD|A|B|P|50 n=5 Cond=4 Dash=4"},
    {"ADD A B 50-ON", "ADD|A|B|50|ON n=5 Dash=4"},
    {"SETON 50-OFF", "SETON|50|OFF n=3 Dash=2"},
    {"X LOKUP ARR NF", "X|LOKUP|ARR|NF n=4 CondStart=3 Cond=4 Lokup=2"},
    {"SRCH LOKUP ARR USING IX", "SRCH|LOKUP|ARR|IX n=4 CondStart=3 Using=4 Lokup=2 Length=5"},
    {"LEVEL L1 USING 50", "LEVEL|L1|50 n=3 Using=3 Length=4"},
    {"SUBR BEGSR SAVE 50 51", "SUBR|BEGSR|50|51 n=4 Save=3 Length=4"},
    {"X SAVE 50", "X|SAVE|50 n=3 Length=3"},
    {"PREFIX-X", "X n=1 Prefix=1 Dash=1"},
    {"X = Y", "X|Y n=2"},
    {"ADD A B OR C", "ADD|A|B n=3 Or=4 error=01"},
    {"Z-ADD A B", "Z-ADD|A|B n=3"},
    {"A-B", "A|B n=2 Dash=1"},
    {"ADD\tA\x01"
     "B",
     "ADD|A|B n=3"},

    // Exit words become GOTO and a symbolic label; compared on 8 characters.
    {"EXITSR", "GOTO|&ENDSR n=2"},
    {"NEXTDO", "GOTO|&NXTDO n=2"},
    {"NEXTLOOP", "GOTO|&NXTLP n=2"},
    {"EXITDO", "GOTO|&ENDDO n=2"},
    {"EXITLOOP", "GOTO|&ENDLP n=2"},
    {"EXITALL", "GOTO|&END n=2"},
    {"EXITLOOPXY", "GOTO|&ENDLP n=2"},

    // Limits: 15 slots, 10-character words and literals.
    {"A B C D E F G H I J K L M N", "A|B|C|D|E|F|G|H|I|J|K|L|M|N n=14"},
    {"A B C D E F G H I J K L M N O", "A|B|C|D|E|F|G|H|I|J|K|L|M|N|O n=15 error=02"},
    // An exit word in slot 14 fills the last slot with its label; in slot 15
    // its label would need a 16th slot.
    {"A B C D E F G H I J K L M EXITSR", "A|B|C|D|E|F|G|H|I|J|K|L|M|GOTO|&ENDSR n=15 error=02"},
    {"A B C D E F G H I J K L M N EXITSR", "A|B|C|D|E|F|G|H|I|J|K|L|M|N n=14 error=02"},
    {"ABCDEFGHIJKLM", "ABCDEFGHIJ|KLM n=2"},
    // A dash right after 10 characters still ends the word and is dropped;
    // -ADD after 10 characters begins the next word; a Z-ADD word is cut
    // at 10 like any other.
    {"ABCDEFGHIJ-X", "ABCDEFGHIJ|X n=2 Dash=1"},
    {"ABCDEFGHIJ-ADD", "ABCDEFGHIJ|-ADD n=2"},
    {"Z-ADDWXYZAB", "Z-ADDWXYZA|B n=2"},
    {"A-SUB-B", "A-SUB|B n=2 Dash=1"},
    // Characters above the blank, bytes beyond 127 among them, are text.
    {"ADD \xC1\xC2 B", "ADD|\xC1\xC2|B n=3"},
    {"MOVE 'IT''S' X", "MOVE|'IT''S'|X n=3"},
    {"MOVE 'A B' X", "MOVE|'A B'|X n=3"},
    {"MOVE 'ABCDEFGH' X", "MOVE|'ABCDEFGH'|X n=3"},
    {"MOVE 'ABCDEFGHI' X", "MOVE n=1 error=03"},
    {"MOVE 'ABC", "MOVE n=1 error=03"},
    {"MOVE 'AB'X Y", "MOVE|'AB'|X|Y n=4"},

    // Comments: ten blanks before a later token, or a period standing alone.
    {"ADD A B          NOTE HERE", "ADD|A|B n=3 comment=[NOTE HERE]"},
    {"ADD A B         NOTE HERE", "ADD|A|B|NOTE|HERE n=5"},
    {"ADD A B          .C", "ADD|A|B|C n=4"},
    {"IF A EQ B . TEST COMMENT",
     "IF|A|EQ|B n=4 IfOperand=2 CondStart=2 Cond=3 verb=1IF#I blockVerb opStart=2 "
     "comment=[ TEST COMMENT]"},
    {"ADD A B .", "ADD|A|B n=3"},
    // Indentation before the first token never makes a comment; a line that
    // holds only a comment starts it with a period.
    {"          ADD A B", "ADD|A|B n=3"},
    {". A NOTE", "n=0 comment=[ A NOTE]"},
    {"          . A NOTE", "n=0 comment=[ A NOTE]"},

    // A "+" written in column 8 is the statement mark, not part of the text.
    {"+IF A EQ B", "IF|A|EQ|B n=4 IfOperand=2 CondStart=2 Cond=3 verb=1IF#I blockVerb opStart=2"},
    {"+ ADD A B", "ADD|A|B n=3"},

    // Flags.
    {"MEND", "MEND n=1", kFirstTokenOnly},
    {"IF A EQ B", "IF n=1 IfOperand=2 CondStart=2", kFirstTokenOnly},
    {" COPY MEMBER", "COPY|MEMBER n=2", kShortStart},
    {"ADD A B", "n=0", kUnmarked},
    {"C EQ D", "n=0 CondStart=1 blockVerb", kUnmarked | kContinuation},
    {"", "n=0"},
};

TEST(AnalyseStatement, Table) {
  for (const Row& row : kRows) {
    AnalyserFixture f;
    char form = (row.flags & kNoCalc) ? ' ' : 'C';
    bool shortStart = (row.flags & kShortStart) != 0;
    f.analyse(statementRecord(row.text, form, shortStart), (row.flags & kContinuation) != 0,
              (row.flags & kFirstTokenOnly) != 0, shortStart, (row.flags & kUnmarked) == 0);
    EXPECT_EQ(f.a.dump(), row.expected) << "statement: " << row.text;
  }
}

TEST(AnalyseStatement, SplitBlanksTheProgramIdentification) {
  for (const char* text : {"ELSE ADD A B C", "IF 50 ANDDO ADD A B C"}) {
    AnalyserFixture f;
    StmtLine line = statementRecord(text);
    line.set(stmt::kProgramId, "PROG01");
    f.analyse(line);
    EXPECT_TRUE(f.stmt.stmtLine.isBlank(stmt::kProgramId)) << text;
    EXPECT_EQ(f.stmt.stmtLine.get(1, 74), line.get(1, 74)) << text;
  }
  // Without a split the record is left as it is.
  AnalyserFixture f;
  StmtLine line = statementRecord("IF A EQ B");
  line.set(stmt::kProgramId, "PROG01");
  f.analyse(line);
  EXPECT_EQ(f.stmt.stmtLine, line);
}

TEST(AnalyseStatement, LiteralAndCommentRunOnIntoTheIdentificationColumns) {
  AnalyserFixture f;
  StmtLine line =
      statementRecord("AAAAAAAAAA BBBBBBBBBB CCCCCCCCCC DDDDDDDDDD EEEEEEEEEE FFFFFFFF");
  line.write(72, "'ABCDEFG'");  // columns 72-80
  f.analyse(line);
  EXPECT_EQ(f.a.dump(),
            "AAAAAAAAAA|BBBBBBBBBB|CCCCCCCCCC|DDDDDDDDDD|EEEEEEEEEE|FFFFFFFF|'ABCDEFG' n=7");

  StmtLine note = statementRecord("ADD A B");
  note.write(60, "THE COMMENT ENDS AT80");  // columns 60-80
  f.analyse(note);
  EXPECT_EQ(f.a.dump(), "ADD|A|B n=3 comment=[THE COMMENT ENDS AT80]");
}

// No word reaches beyond column 74, and a dash in column 74 still ends the
// word it follows.
TEST(AnalyseStatement, WordsEndAtColumn74) {
  struct Case {
    int column;  // where the text is written
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {70, "ABCDEFGH", "ABCDE n=1"},
      {70, "ABCD-", "ABCD n=1 Dash=1"},
      {70, "ABCD-ADD", "ABCD- n=1"},
      {73, "AB CD", "AB n=1"},
  };
  for (const Case& c : cases) {
    AnalyserFixture f;
    StmtLine line = statementRecord("");
    line.write(c.column, c.text);
    f.analyse(line);
    EXPECT_EQ(f.a.dump(), c.expected) << c.text << " in column " << c.column;
  }
}

TEST(AnalyseStatement, VerbInfoChangesOnlyWithALookup) {
  AnalyserFixture f;
  f.analyse(statementRecord("IF A EQ B"));
  EXPECT_EQ(f.stmt.verbInfo.text(), "1IF#I");
  f.analyse(statementRecord("EXITLOOP"));  // the first slot is GOTO: no lookup
  EXPECT_EQ(f.stmt.verbInfo.text(), "1IF#I");
  EXPECT_FALSE(f.stmt.blockVerb);
  f.analyse(statementRecord("ADD A B"));
  EXPECT_TRUE(f.stmt.verbInfo.isBlank());
}

TEST(AnalyseStatement, EveryResultIsRebuiltEachCall) {
  AnalyserFixture f;
  f.analyse(statementRecord("IF READ FILE EOF-41 . NOTE"));
  f.built.calcLine.set(calc::kOperation, "COMP");
  f.analyse(statementRecord("ADD A B"));
  // opStart is set only when the analysis reaches the condition start.
  EXPECT_EQ(f.a.dump(), "ADD|A|B n=3 opStart=2");
  EXPECT_TRUE(f.built.calcLine.isBlank());
  // continuesNext is changed only by a block statement.
  f.analyse(statementRecord("IF A EQ B AND"));
  EXPECT_TRUE(f.stmt.continuesNext);
  f.errors.clear();
  analyseStatement(f.a, {.line = statementRecord("ADD A B")});  // continuesNext not cleared
  EXPECT_TRUE(f.stmt.continuesNext);
}

TEST(AnalyseStatement, OnlyTheFirstErrorOfALineIsKept) {
  AnalyserFixture f;
  f.errors.record(16);
  analyseStatement(f.a, {.line = statementRecord("MOVE 'ABCDEFGHIJK' X")});
  EXPECT_EQ(f.errors.errorNumber, 16);
}

}  // namespace
}  // namespace krv::analyser
