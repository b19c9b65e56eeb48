// The error numbers: each row a small program and the errors it must
// report, as "number@record" in the order of the error lines.
#include <gtest/gtest.h>

#include "tests/unit/logic_fixture.h"

namespace krv::logic {
namespace {

using testing::calc;
using testing::stmt;
using testing::translate;

// The error lines of a run: "210@0003" for error 10 at record 0003.
std::string errorsOf(const testing::LogicRun& run) {
  std::string out;
  for (const std::string& line : run.raw) {
    if (line.rfind("K R V", 0) != 0 || line.size() < 47) continue;
    if (!out.empty()) out += ' ';
    out += line.substr(38, 3) + "@" + line.substr(43, 4);
  }
  return out;
}

struct Row {
  const char* name;
  std::vector<std::string> records;  // statement texts; a leading "=" marks a raw record
  const char* expected;
};

std::vector<std::string> records(const std::vector<std::string>& texts) {
  std::vector<std::string> out;
  for (const std::string& t : texts) out.push_back(t[0] == '=' ? t.substr(1) : stmt(t));
  return out;
}

TEST(LogicErrors, Numbers) {
  const std::string body = "=" + calc("ADD", "1", "N");
  const std::string begsr = "=" + calc("BEGSR", "", "", "SUBA");
  std::vector<std::string> tenIfs(10, "IF A EQ B");
  std::vector<std::string> manyCases = {"SELECT RPG"};
  for (int i = 0; i < 4; ++i) manyCases.push_back("CASE 01 02 03 04 05 06 07 08 09 10 11 12 13");
  std::vector<std::string> elevenCases = {"SELECT"};
  for (int i = 0; i < 11; ++i) elevenCases.push_back("CASE A EQ B");
  elevenCases.push_back("ENDSEL");
  const Row rows[] = {
      {"a word after AND", {"IF A EQ B AND C EQ D", "ENDIF"}, "201@0001"},
      {"more than fourteen words", {"IF A B C D E F G H I J K L M N O", "ENDIF"}, "202@0001"},
      {"an unclosed literal", {"IF A EQ 'ABCDEFGHIJK", "ENDIF"}, "203@0001"},
      {"keyword of another run", {"IF K CHAIN FILE EQ", "ENDIF"}, "207@0001"},
      {"a SELECT that continues",
       {"SELECT CODE EQ OR", "CASE 'A'", "ENDSEL"},
       // The records after it continue the SELECT, which wants a CASE.
       "209@0001 211@0002 211@0003 210@0003"},
      {"a closing statement that continues",
       {"IF A EQ B", "ENDIF OR", "IF C EQ D", "ENDIF"},
       // The IF after it still continues the closed block.
       "209@0002 253@0003 215@0004"},
      {"a block open at the end", {"LOOP"}, "210@0001"},
      {"IF after SELECT", {"SELECT", "IF A EQ B", "CASE A EQ B", "ENDSEL"}, "211@0002"},
      {"an ordinary line where a continuation is expected",
       {"IF A EQ B OR", body, "ENDIF"},
       "212@0002"},
      {"a continuing statement with ANDDO",
       {"LOOP", "EXITIF A EQ B OR ANDDO ADD 1 N", "ENDLOOP"},
       "213@0002 234@0003 210@0003"},
      {"no structured verb", {"FOO A B"}, "214@0001"},
      {"ANDDO right after ELSE", {"IF A EQ B", "ELSE ANDDO MOVE 'Z' Y", "ENDIF"}, "214@0002"},
      {"ELSE with no open block", {"ELSE"}, "215@0001"},
      {"ENDIF with no open block", {"ENDIF"}, "215@0001"},
      {"a second ELSE", {"IF A EQ B", "ELSE", "ELSE", "ENDIF"}, "217@0003"},
      {"ELSEIF after ELSE", {"IF A EQ B", "ELSE", "ELSEIF A EQ C", "ENDIF"}, "217@0003"},
      {"a continued RPG-form CASE", {"SELECT RPG", "CASE 01 OR", "02", "ENDSEL"}, "218@0003"},
      {"CASE with no open block", {"CASE A EQ B"}, "219@0001"},
      {"an outcome covered twice", {"SELECT A TO B", "CASE GT", "CASE HI", "ENDSEL"}, "221@0003"},
      {"a second DEFAULT",
       {"SELECT", "CASE A EQ B", "CASE DEFAULT", "CASE DEFAULT", "ENDSEL"},
       "222@0004"},
      {"ENDSEL with no case", {"SELECT", "ENDSEL"}, "224@0002 210@0002"},
      {"DEFAULT in a three-way SELECT",
       {"SELECT A TO B", "CASE DEFAULT", "CASE GT", "ENDSEL"},
       "225@0002"},
      {"two outcomes in one CASE", {"SELECT A TO B", "CASE GT LT", "ENDSEL"}, "226@0002"},
      {"an outcome of another operation",
       {"SELECT A TO B", "CASE ON", "CASE GT", "ENDSEL"},
       "227@0002"},
      {"a value CASE with no values", {"SELECT CODE EQ", "CASE", "CASE 'A'", "ENDSEL"}, "228@0002"},
      {"a SELECT keyword that is no comparison", {"SELECT A ON", "CASE 'A'", "ENDSEL"}, "231@0001"},
      {"EXITIF with no open block", {"EXITIF A EQ B"}, "232@0001"},
      {"ENDLOOP with no open block", {"ENDLOOP"}, "232@0001"},
      {"a LOOP without an exit", {"LOOP", "ENDLOOP"}, "234@0002 210@0002"},
      {"ENDDO with no open block", {"ENDDO"}, "235@0001"},
      {"DO without a clause", {"DO", "ENDDO"}, "236@0001 235@0002"},
      {"UNTIL with WHILE", {"DO UNTIL A EQ B WHILE C EQ D", "ENDDO"}, "237@0001 240@0002"},
      // The DO is still opened as a counted loop, which its ENDDO closes.
      {"TIMES with FROM", {"DO 5 TIMES FROM 1 TO 5", "ENDDO"}, "238@0001"},
      {"FROM without TO", {"DO FROM 1", "ENDDO"}, "239@0001"},
      {"ANDDO on DO, then an ENDDO with nothing to loop on",
       {"DO 5 TIMES ANDDO ADD 1 N", "ENDDO"},
       "242@0001 240@0002"},
      {"ANDDO on ENDDO", {"DO 5 TIMES", "ENDDO ANDDO ADD 1 N"}, "242@0002"},
      {"READ with another keyword", {"IF READ FILEA NF", "ENDIF"}, "245@0001"},
      {"no condition form", {"IF A B", "ENDIF"}, "246@0001"},
      {"FIRST on a continuation record", {"IF A EQ B AND", "FIRST-3", "ENDIF"}, "247@0002"},
      {"FIRST with an indicator that continues",
       {"IF FIRST-50 AND", "A EQ B", "ENDIF"},
       "248@0001 251@0002"},
      {"FIRST with a bad bit", {"IF FIRST-9", "ENDIF"}, "249@0001"},
      {"an operation that is not recognised", {"IF A HI B", "ENDIF"}, "250@0001"},
      {"a continuation that switches forms", {"IF A EQ B AND", "01-ON", "ENDIF"}, "251@0002"},
      {"ELSE inside a LOOP inside an IF", {"IF A EQ B", "LOOP", "ELSE"}, "253@0003 210@0003"},
      {"EXITIF inside an IF inside a LOOP",
       {"LOOP", "IF A EQ B", "EXITIF C EQ D", "ENDIF", "ENDLOOP"},
       "253@0003 234@0005 210@0005"},
      {"CASE inside an IF inside a SELECT",
       {"SELECT", "CASE A EQ B", "IF C EQ D", "CASE C EQ E", "ENDIF", "ENDSEL"},
       "253@0004"},
      {"a full case table", manyCases, "256@0005 210@0005"},
      // The eleventh stored condition finds no room; its case then has no
      // stored line to jump on.
      {"a full table of stored conditions", elevenCases, "261@0012 229@0013"},
      {"a tenth nested block", tenIfs, "260@0010 210@0010"},
      {"BEGSR inside a block", {"IF A EQ B", begsr, "ENDIF"}, "264@0002 215@0003"},
      {"a continuation that gives no result",
       {"IF A EQ B AND", "MOVE A B EQ", "ENDIF"},
       "265@0002"},
      {"the first error of a record wins", {"IF A EQ B", "LOOP", "ELSE A B"}, "253@0003 210@0003"},
      // The UNTIL test in error is written out early at ENDDO; its BEGSR
      // line gives up the blocks there, and the ENDDO then finds none to
      // close: the blocks stay at rest, so the statements after it are sound.
      {"a subroutine operation in an UNTIL test written out early",
       {"DO UNTIL BEGSR SHTDN EQ OR", "READ F EOF OR", "READ F EOF OR", "READ F EOF OR", "A EQ B",
        "ENDDO", "IF 01", "ELSE", "DO UNTIL X EQ Y", "ENDDO", "ENDIF"},
       "208@0001 264@0006"},
  };
  for (const Row& row : rows) {
    testing::LogicRun run = translate(records(row.records));
    EXPECT_EQ(errorsOf(run), row.expected) << row.name;
  }
}

// Nine nested blocks take the level digits 2 to 9 and then 0.
TEST(LogicErrors, NineNestedBlocksUseEveryLevelDigit) {
  std::vector<std::string> texts(9, "IF 50");
  for (int i = 0; i < 9; ++i) texts.push_back("ENDIF");
  testing::LogicRun run = translate(records(texts));
  ASSERT_EQ(run.out.size(), 18u);
  const char* gotos[] = {"#I2002", "#I3004", "#I4006", "#I5008", "#I6010",
                         "#I7012", "#I8014", "#I9016", "#I0018"};
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(run.out[static_cast<std::size_t>(i)].substr(5),
              std::string("ind[N50] op[GOTO] f2[") + gotos[i] + "]");
  EXPECT_EQ(errorsOf(run), "");
}

}  // namespace
}  // namespace krv::logic
