// The interpreter on plain RPG II fragments whose results are worked out by
// hand: arithmetic with half adjust, moves, indicators set by COMP and the
// test operations, AN/OR conditioning, control levels, a GOTO/TAG loop,
// subroutines, and the lines it must refuse.
#include "tests/exec/interpreter.h"

#include <gtest/gtest.h>

#include "tests/exec/lines.h"

namespace krv::exec {
namespace {

// One table row per case, each run on a machine of its own. The tests mostly compare `want` with
// the whole dump, so an unexpected field or indicator also fails the case; RefusesWhatItCannotRun
// instead takes `want` as a piece of the error message.
struct Fragment {
  const char* name;
  std::vector<std::string> lines;
  std::vector<std::string> on;  // indicators on before the run
  std::string want;             // Machine::dump() after the run
};

// The indicators in `on` are set before the lines are run, and those still on at the end appear in
// the dump as well, which is why they recur in `want`. A failed run returns its message behind
// "error: " in place of the dump.
std::string runDump(const Fragment& f) {
  Machine m;
  for (const std::string& i : f.on) m.setIndicator(i, true);
  Interpreter in(f.lines);
  RunResult r = in.run(m);
  if (!r.ok) return "error: " + r.error;
  return m.dump();
}

// The expected digits follow from whole-number arithmetic on scaled values. For S, 10 / 3 is taken
// to one digit beyond the two decimals, 3333; half adjust adds 5 to give 3338, and dropping the
// last digit leaves 3.33. For B in the third case, 998 + 5 = 1003 keeps only its two low digits,
// 3.
TEST(Interpreter, ArithmeticHalfAdjustAndMoves) {
  const Fragment cases[] = {
      {"half adjust rounds the dropped digit",
       {calc("Z-ADD", "2.5", "A", "", "3", "0", "H"), calc("Z-ADD", "2.5", "B", "", "3", "0"),
        calc("Z-SUB", "2.5", "C", "", "3", "0", "H"),
        calc("Z-ADD", "2.49", "D", "", "3", "1", "H")},
       {},
       "A=3\nB=2\nC=-3\nD=2.5\n"},
      {"DIV to the result's decimals, with and without half adjust",
       {calc("Z-ADD", "10", "N", "", "3", "0"), calc("DIV", "4", "Q", "N", "3", "1"),
        calc("DIV", "4", "R", "N", "3", "0", "H"), calc("DIV", "3", "S", "N", "5", "2", "H"),
        calc("Z-ADD", "20", "N"), calc("DIV", "3", "T", "N", "5", "2", "H")},
       {},
       "N=20\nQ=2.5\nR=3\nS=3.33\nT=6.67\n"},
      {"high-order digits are lost when the result is too short",
       {calc("Z-ADD", "999", "A", "", "3", "0"), calc("MULT", "2", "A", "A"),
        calc("ADD", "5", "B", "A", "2", "0"), calc("SUB", "2", "C", "B", "3", "1")},
       {},
       "A=998\nB=3\nC=1.0\n"},
      {"ADD, SUB and MULT align decimals",
       {calc("Z-ADD", "1.25", "A", "", "5", "2"), calc("ADD", "1", "A", "A"),
        calc("MULT", "1.5", "B", "A", "5", "2"), calc("MULT", "1.5", "C", "A", "5", "1", "H")},
       {},
       "A=2.25\nB=3.37\nC=3.4\n"},
      {"MOVE is right-aligned, MOVEL left-aligned",
       {calc("MOVE", "'XXXXX'", "A", "", "5"), calc("MOVE", "'ABC'", "A"),
        calc("MOVE", "'XXXXX'", "B", "", "5"), calc("MOVEL", "'ABC'", "B"),
        calc("MOVE", "'ABCDEF'", "C", "", "3"), calc("MOVEL", "'ABCDEF'", "D", "", "3"),
        calc("Z-ADD", "1234", "N", "", "4", "0"), calc("MOVE", "56", "N")},
       {},
       "A='XXABC'\nB='ABCXX'\nC='DEF'\nD='ABC'\nN=1256\n"},
  };
  for (const Fragment& f : cases) EXPECT_EQ(runDump(f), f.want) << f.name;
}

// Columns are high, low, equal. COMP has factor 1 = 5 and factor 2 = 3, so high (11) comes on and
// the 12 and 13 set by SETON go off. In the bit case the blank is hex 20, and BITON '01' makes it
// E0. Against the mask F0 of '0123' that is mixed, hence 13, and BITOF '01' brings the blank back.
TEST(Interpreter, IndicatorsOfTheOperations) {
  const Fragment cases[] = {
      {"COMP sets the indicator of its outcome and clears the others",
       {calc("SETON", "", "", "", "", "", "", "12", "13"),
        calc("COMP", "3", "", "5", "", "", "", "11", "12", "13")},
       {},
       "*11\n"},
      {"one indicator in high and equal is on for greater or equal",
       {calc("COMP", "'A'", "", "'A'", "", "", "", "14", "", "14"),
        calc("COMP", "'B'", "", "'A'", "", "", "", "15", "", "15")},
       {},
       "*14\n"},
      {"arithmetic sets plus, minus and zero",
       {calc("Z-ADD", "0", "A", "", "3", "0", "", "11", "12", "13"),
        calc("SUB", "1", "A", "A", "", "", "", "14", "15", "16")},
       {},
       "A=-1\n*13\n*15\n"},
      {"a blank has bit 2 on; BITON and BITOF change the bits named",
       {calc("MOVE", "' '", "F", "", "1"), calc("TESTB", "'2'", "F", "", "", "", "", "", "", "11"),
        calc("BITON", "'01'", "F"), calc("TESTB", "'0123'", "F", "", "", "", "", "12", "13", "14"),
        calc("BITOF", "'01'", "F"), calc("TESTB", "'01'", "F", "", "", "", "", "15")},
       {},
       "F=' '\n*11\n*13\n*15\n"},
      {"TESTZ: plus zone, minus zone, other",
       {calc("MOVE", "'B'", "A", "", "1"), calc("MOVE", "'K'", "B", "", "1"),
        calc("MOVE", "'5'", "C", "", "1"), calc("TESTZ", "", "A", "", "", "", "", "11"),
        calc("TESTZ", "", "B", "", "", "", "", "", "12"),
        calc("TESTZ", "", "C", "", "", "", "", "", "", "13")},
       {},
       "A='B'\nB='K'\nC='5'\n*11\n*12\n*13\n"},
  };
  for (const Fragment& f : cases) EXPECT_EQ(runDump(f), f.want) << f.name;
}

// A conditioning line without an operation joins the next line when that one carries AN or OR in
// the level columns. AN extends the current group, while OR opens a second one, so 13 alone is
// enough to set 20 on. L0 holds without being set, so 22 comes on while the L2 line is skipped.
TEST(Interpreter, ConditioningAndControlLevels) {
  // SETON 20 under 11 and 12, OR 13.
  std::vector<std::string> andOr = {
      cond("", "11", "12"), calc("SETON", "", "", "", "", "", "", "20", "", "", "OR", " 13")};
  const Fragment cases[] = {
      {"both of the AND group", andOr, {"11", "12"}, "*11\n*12\n*20\n"},
      {"one of the AND group only", andOr, {"11"}, "*11\n"},
      {"the OR line alone", andOr, {"13"}, "*13\n*20\n"},
      {"an N entry holds when the indicator is off",
       {cond("", "N11"), calc("SETON", "", "", "", "", "", "", "20", "", "", "AN", "N12")},
       {"12"},
       "*12\n"},
      {"conditioning entries on the operation line itself",
       {calc("SETON", "", "", "", "", "", "", "20", "", "", "", " 11N12")},
       {"11"},
       "*11\n*20\n"},
      {"a total line runs only under its control level",
       {calc("SETON", "", "", "", "", "", "", "20", "", "", "L1"),
        calc("SETON", "", "", "", "", "", "", "21", "", "", "L2"),
        calc("SETON", "", "", "", "", "", "", "22", "", "", "L0")},
       {"L1"},
       "*20\n*22\n*L1\n"},
  };
  for (const Fragment& f : cases) EXPECT_EQ(runDump(f), f.want) << f.name;
}

// The loop repeats while COMP finds N lower than 5, so it ends with N=5 and 11 off. In the
// subroutine case the first call gives 1, not above 2, and goes on to add 10, making 11. The
// second gives 12, sets 11 on and jumps to ENDA past the ADD of 10; the main part then adds 100,
// making 112.
TEST(Interpreter, GotoLoopAndSubroutines) {
  const Fragment cases[] = {
      {"a loop by GOTO and TAG counts to five",
       {calc("Z-ADD", "0", "N", "", "3", "0"), calc("TAG", "", "", "TOP"),
        calc("ADD", "1", "N", "N"), calc("COMP", "5", "", "N", "", "", "", "", "11"),
        calc("GOTO", "TOP", "", "", "", "", "", "", "", "", "", " 11")},
       {},
       "N=5\n"},
      {"EXSR runs the subroutine and comes back; a GOTO to the ENDSR label leaves it",
       {calc("Z-ADD", "0", "N", "", "3", "0"), calc("EXSR", "SUBA"), calc("EXSR", "SUBA"),
        calc("ADD", "100", "N", "N"), calc("BEGSR", "", "", "SUBA", "", "", "", "", "", "", "SR"),
        calc("ADD", "1", "N", "N", "", "", "", "", "", "", "SR"),
        calc("COMP", "2", "", "N", "", "", "", "11", "", "", "SR"),
        calc("GOTO", "ENDA", "", "", "", "", "", "", "", "", "SR", " 11"),
        calc("ADD", "10", "N", "N", "", "", "", "", "", "", "SR"),
        calc("ENDSR", "", "", "ENDA", "", "", "", "", "", "", "SR")},
       {},
       "N=112\n*11\n"},
  };
  for (const Fragment& f : cases) EXPECT_EQ(runDump(f), f.want) << f.name;
  // EXCPT writes an event with the fields and indicators shown.
  Machine m;
  // N has to be defined by hand here because the ADD line gives no length that would define it.
  m.define("N", true, 3, 0);
  m.shownFields = {"N"};
  m.shownIndicators = {"11"};
  m.setIndicator("11", true);
  // The trace keeps the state at the moment of each EXCPT, so the first entry must still show N=0
  // although the ADD changes N later. An EXCPT without a name is traced as "-".
  Interpreter in({calc("EXCPT", "LINE"), calc("ADD", "1", "N", "N"), calc("EXCPT")});
  ASSERT_TRUE(in.run(m).ok);
  EXPECT_EQ(m.trace, (std::vector<std::string>{"EXCPT LINE N=0 *11", "EXCPT - N=1 *11"}));
}

// Here the machine gets its file, array and record fields before the run, since the lines
// themselves define only FIRST and IX.
TEST(Interpreter, FilesAndTablesOfTheTest) {
  Machine m;
  m.define("K", true, 3, 0);
  m.define("NAME", false, 4, 0);
  m.files["CUST"].keyField = "K";
  m.files["CUST"].records = {{{"K", "7"}, {"NAME", "ANN"}}, {{"K", "9"}, {"NAME", "BOB"}}};
  m.defineArray("ARR", true, 3, 0, {"10", "20", "30"});
  // FIRST keeps the name of the first record while later reads replace NAME. The third READ meets
  // the end of the file and sets 13 on. CHAIN with 7 loads ANN again, and the failed CHAIN with 8
  // leaves those fields alone. LOKUP from IX=2 finds 30 at position 3 and writes that back; the
  // search for 25 accepts 30 as the first higher element, so 17 comes on and 18 stays off.
  Interpreter in({calc("READ", "CUST", "", "", "", "", "", "", "", "11"),
                  calc("MOVE", "NAME", "FIRST", "", "4"),
                  calc("READ", "CUST", "", "", "", "", "", "", "", "12"),
                  calc("READ", "CUST", "", "", "", "", "", "", "", "13"),
                  calc("CHAIN", "CUST", "", "7", "", "", "", "14"),
                  calc("CHAIN", "CUST", "", "8", "", "", "", "15"),
                  calc("Z-ADD", "2", "IX", "", "3", "0"),
                  calc("LOKUP", "ARR,IX", "", "30", "", "", "", "", "", "16"),
                  calc("LOKUP", "ARR", "", "25", "", "", "", "17", "", "18")});
  RunResult r = in.run(m);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(m.dump(), "FIRST='ANN '\nIX=3\nK=7\nNAME='ANN '\n*13\n*15\n*16\n*17\n");
}

// The conditioning case differs from the valid AN/OR fragments only in the blank level columns of
// the second line, which therefore starts a new group and leaves the first without an operation.
// The last case relies on the default step limit of `run` to come to an end.
TEST(Interpreter, RefusesWhatItCannotRun) {
  const Fragment cases[] = {
      {"an operation outside the subset",
       {calc("MOVEA", "'AB'", "ARR")},
       {},
       "operation MOVEA is not one the interpreter runs"},
      {"a field nobody defines", {calc("ADD", "1", "X", "X")}, {}, "field X is not defined"},
      {"a GOTO to a label that is not there", {calc("GOTO", "NOWHER")}, {}, "no such TAG"},
      {"a conditioning line with no operation after it",
       {cond("", "11"), calc("SETON", "", "", "", "", "", "", "20")},
       {},
       "conditioning line without an operation"},
      {"an error line of a translation",
       {"K R V" + calc("MOVE", "'ERR# 212'", "#0042").substr(5)},
       {},
       "#0042"},
      {"a loop with no way out",
       {calc("TAG", "", "", "TOP"), calc("GOTO", "TOP")},
       {},
       "step limit"},
  };
  for (const Fragment& f : cases) {
    std::string got = runDump(f);
    EXPECT_NE(got.find(f.want), std::string::npos) << f.name << ": " << got;
    // Searching backwards from position 0 can match only at the start, so this proves that the run
    // failed and that the wanted text did not come from a dump.
    EXPECT_EQ(got.rfind("error: ", 0), 0u) << f.name;
  }
}

}  // namespace
}  // namespace krv::exec
