// The worked examples of phase two, translated by the logic pass and run:
// each with a table of inputs and the field values they must give, worked
// out from what the statements mean. A translation with one GOTO's
// indicator inverted, or one GOTO sent to another label, must be caught by
// the same tables.
#include <gtest/gtest.h>

#include <functional>

#include "tests/exec/interpreter.h"
#include "tests/exec/lines.h"
#include "tests/unit/logic_fixture.h"

namespace krv::exec {
namespace {

using testing::stmt;

// One input of an example: field values and indicators before the run.
struct Input {
  // A literal with a leading quote is moved as characters and one without is zero-added as a
  // number, so the literal has to suit the field's type: 'A' for CODE, 3 for B.
  std::map<std::string, std::string> fields;  // name -> literal
  // Two-digit indicator names, set on before the first statement runs.
  std::vector<std::string> on;
  // Compared as a whole string, so the counters stand in the order of the example's own list with
  // one blank between them. " Y=X" follows only when the program has left something other than a
  // blank in Y.
  std::string want;  // the counters after the run, "T=1 E=0 ..."
};

// One source text with the inputs it is run on. The records are translated once and the same
// output lines then serve each input, so an input can vary data and indicators but not the
// program.
struct Example {
  // Shown with a failed expectation to tell which example it came from.
  const char* name;
  std::vector<std::string> records;  // RPGPGM.DAT records
  // Names both the fields to define before the run and the ones to print after it. A field missing
  // here can go wrong unnoticed, Y excepted.
  std::vector<std::string> counters;
  std::vector<Input> inputs;
  // Left empty by examples that read no file; runOnce tests for that before calling it.
  std::function<void(Machine&)> setUp;
};

// Every example counts with numeric fields of 3 digits and tests fields
// A-D (numeric) and CODE, Y (one character).
void defineFields(Machine& m, const std::vector<std::string>& counters) {
  for (const char* n : {"A", "B", "C", "D", "I", "S"}) m.define(n, true, 3, 0);
  m.define("CODE", false, 1, 0);
  m.define("Y", false, 1, 0);
  for (const std::string& c : counters) m.define(c, true, 3, 0);
}

// Builds a new Machine for each call, so no input sees fields, indicators or file positions left
// by another. The fields are defined first, because the literals that follow are stored into them
// by name.
std::string runOnce(const Example& ex, const std::vector<std::string>& output, const Input& in) {
  Machine m;
  defineFields(m, ex.counters);
  if (ex.setUp) ex.setUp(m);
  for (const auto& [name, literal] : in.fields) {
    // The first character alone decides: "'A'" goes through move and "10" through zadd.
    if (literal[0] == '\'')
      m.move(literal, name, false, {});
    else
      m.zadd(literal, name, false, {}, false);
  }
  for (const std::string& i : in.on) m.setIndicator(i, true);
  RunResult r = Interpreter(output).run(m);
  // The error text matches no expected string, so a run that fails counts as a wrong result in
  // both tests below.
  if (!r.ok) return "error: " + r.error;
  std::string got;
  for (const std::string& c : ex.counters) {
    got += (got.empty() ? "" : " ") + c + "=" + showNumber(m.fields[c].value, 0);
  }
  // Y is shown only when filled, so examples that never touch it need not mention it, while a
  // stray move into it still breaks the comparison.
  if (m.fields["Y"].text != " ") got += " Y=" + m.fields["Y"].text;
  return got;
}

std::vector<std::string> translated(const Example& ex) {
  return testing::translate(ex.records).raw;
}

// The field is both an operand and the result, so each pass over the line raises it by one.
std::string add1(const std::string& field) {
  return calc("ADD", "1", field, field);
}

std::vector<Example> examples() {
  std::vector<Example> list;
  // The second input satisfies both branches and must count only T, which shows that the ELSEIF is
  // not tried after the IF has matched. The last two turn on one indicator each and must reach
  // ELSE. WrongTranslationsAreCaught takes this example by its place at the head of the list.
  list.push_back({"IF, ELSEIF with an indicator condition over two records, ELSE",
                  {stmt("IF CODE EQ 'A'"), add1("T"), stmt("ELSEIF 01-ON AND"), stmt("02-ON"),
                   add1("E"), stmt("ELSE"), add1("X"), stmt("ENDIF")},
                  {"T", "E", "X"},
                  {{{{"CODE", "'A'"}}, {}, "T=1 E=0 X=0"},
                   {{{"CODE", "'A'"}}, {"01", "02"}, "T=1 E=0 X=0"},
                   {{{"CODE", "'B'"}}, {"01", "02"}, "T=0 E=1 X=0"},
                   {{{"CODE", "'B'"}}, {"01"}, "T=0 E=0 X=1"},
                   {{{"CODE", "'B'"}}, {"02"}, "T=0 E=0 X=1"}},
                  {}});
  // Each of the last two inputs fails just one comparison, so a translation that drops either half
  // of the AND gives T=1 where 0 is wanted.
  list.push_back({"comparisons over two records joined by AND",
                  {stmt("IF A EQ B AND"), stmt("C EQ D"), add1("T"), stmt("ENDIF")},
                  {"T"},
                  {{{{"A", "1"}, {"B", "1"}, {"C", "2"}, {"D", "2"}}, {}, "T=1"},
                   {{{"A", "1"}, {"B", "1"}, {"C", "2"}, {"D", "3"}}, {}, "T=0"},
                   {{{"A", "1"}, {"B", "2"}, {"C", "2"}, {"D", "2"}}, {}, "T=0"}},
                  {}});
  list.push_back({"comparisons over two records joined by OR",
                  {stmt("IF A EQ B OR"), stmt("C EQ D"), add1("T"), stmt("ENDIF")},
                  {"T"},
                  {{{{"A", "1"}, {"B", "2"}, {"C", "2"}, {"D", "2"}}, {}, "T=1"},
                   {{{"A", "1"}, {"B", "2"}, {"C", "2"}, {"D", "3"}}, {}, "T=0"},
                   {{{"A", "1"}, {"B", "1"}, {"C", "5"}, {"D", "6"}}, {}, "T=1"}},
                  {}});
  // 01 OR 02 AND NOT 03: the AND binds the last two, as RPG II conditions do.
  list.push_back(
      {"indicators over three records: OR, then AND",
       {stmt("IF 01-ON OR"), stmt("02-ON AND"), stmt("03-OFF"), add1("T"), stmt("ENDIF")},
       {"T"},
       {{{}, {}, "T=0"},
        {{}, {"01"}, "T=1"},
        {{}, {"02"}, "T=1"},
        {{}, {"02", "03"}, "T=0"},
        {{}, {"01", "03"}, "T=1"}},
       {}});
  list.push_back({"SELECT of conditions, a CASE over two records, DEFAULT",
                  {stmt("SELECT"), stmt("CASE CODE EQ 'A'"), add1("T"), stmt("CASE CODE EQ 'B' OR"),
                   stmt("CODE EQ 'C'"), add1("E"), stmt("CASE DEFAULT"), add1("X"), stmt("ENDSEL")},
                  {"T", "E", "X"},
                  {{{{"CODE", "'A'"}}, {}, "T=1 E=0 X=0"},
                   {{{"CODE", "'B'"}}, {}, "T=0 E=1 X=0"},
                   {{{"CODE", "'C'"}}, {}, "T=0 E=1 X=0"},
                   {{{"CODE", "'D'"}}, {}, "T=0 E=0 X=1"}},
                  {}});
  // LT has no CASE and there is no DEFAULT, so A=0 against B=1 must pass through the SELECT
  // without counting anything.
  list.push_back({"three-way SELECT with two of its outcomes",
                  {stmt("SELECT A TO B"), stmt("CASE GT"), add1("G"), stmt("CASE EQ"), add1("E"),
                   stmt("ENDSEL")},
                  {"G", "E"},
                  {{{{"A", "2"}, {"B", "1"}}, {}, "G=1 E=0"},
                   {{{"A", "1"}, {"B", "1"}}, {}, "G=0 E=1"},
                   {{{"A", "0"}, {"B", "1"}}, {}, "G=0 E=0"}},
                  {}});
  // The record indicators 01-05 come with each record of FILEA.
  auto records = [](std::vector<std::vector<std::string>> recs) {
    // Captures the list by copy, because the returned function is called long after the argument
    // of records has gone.
    return [recs](Machine& m) {
      TestFile f;
      for (const auto& on : recs) {
        Record r;
        for (const char* i : {"01", "02", "03", "04", "05"}) {
          // Indicators that are off are stored too, as "0", so a record states all five and not
          // just those it turns on.
          bool set = std::find(on.begin(), on.end(), i) != on.end();
          r.push_back({std::string("*") + i, set ? "1" : "0"});
        }
        f.records.push_back(r);
      }
      m.files["FILEA"] = f;
    };
  };
  // N counts the records that get past all three exits, as the ADD stands after them. The READ
  // names no end-of-file indicator, so the way out has to come from the records: each list below
  // ends the loop through one of its EXITIFs.
  std::vector<std::string> loop = {stmt("LOOP"),
                                   calc("READ", "FILEA"),
                                   stmt("EXITIF 01-ON AND"),
                                   stmt("02-ON"),
                                   stmt("EXITIF 03-ON ANDDO MOVE 'X' Y"),
                                   stmt("EXITIF 04+05-ON ANDDO MOVE 'Z' Y"),
                                   add1("N"),
                                   stmt("ENDLOOP")};
  // The blank record and the one with 01 alone are counted, giving N=2; the third has 01 and 02
  // and leaves. The fourth must stay unread, since its 03 would put X into Y.
  list.push_back({"LOOP left by three EXITIF, two with ANDDO: 01 and 02",
                  loop,
                  {"N"},
                  {{{}, {}, "N=2"}},
                  records({{}, {"01"}, {"01", "02"}, {"03"}})});
  list.push_back({"LOOP left by three EXITIF: 03 moves X",
                  loop,
                  {"N"},
                  {{{}, {}, "N=1 Y=X"}},
                  records({{"02"}, {"03"}})});
  // The second record has 05 without 04. If 04 stayed on from the first record, the loop would end
  // there with N=1 instead of 2.
  list.push_back({"LOOP left by three EXITIF: 04 with 05 moves Z",
                  loop,
                  {"N"},
                  {{{}, {}, "N=2 Y=Z"}},
                  records({{"04"}, {"05"}, {"04", "05"}})});
  list.push_back({"DO 10 TIMES",
                  {stmt("DO 10 TIMES"), add1("N"), stmt("ENDDO")},
                  {"N"},
                  {{{}, {}, "N=10"}},
                  {}});
  list.push_back(
      {"DO FROM 10 TO 1 BY -2 USING I",
       {stmt("DO FROM 10 TO 1 BY -2 USING I"), calc("ADD", "I", "S", "S"), stmt("ENDDO")},
       {"S", "I"},
       {{{}, {}, "S=30 I=0"}},
       {}});
  // With A=5 and B=3 the condition is false at once, so the body is skipped and A keeps its 5.
  list.push_back({"DO WHILE tests at the top",
                  {stmt("DO WHILE A LT B"), add1("A"), stmt("ENDDO")},
                  {"A"},
                  {{{{"A", "0"}, {"B", "3"}}, {}, "A=3"}, {{{"A", "5"}, {"B", "3"}}, {}, "A=5"}},
                  {}});
  // The same inputs as for WHILE, with one more pass each: A=0 runs on until 4 exceeds 3, and A=5
  // still gets one pass and becomes 6.
  list.push_back({"DO UNTIL tests at the bottom",
                  {stmt("DO UNTIL A GT B"), add1("A"), stmt("ENDDO")},
                  {"A"},
                  {{{{"A", "0"}, {"B", "3"}}, {}, "A=4"}, {{{"A", "5"}, {"B", "3"}}, {}, "A=6"}},
                  {}});
  // The COMP turns 02 on when N reaches 3, which ends the first run. With 01 on from the start the
  // body still runs once before the test, hence N=1.
  list.push_back({"DO UNTIL two indicators joined by OR",
                  {stmt("DO UNTIL 01-ON OR"), stmt("02-ON"), add1("N"),
                   calc("COMP", "3", "", "N", "", "", "", "", "", "02"), stmt("ENDDO")},
                  {"N"},
                  {{{}, {}, "N=3"}, {{}, {"01"}, "N=1"}},
                  {}});
  // Three records give four passes: one before the first READ and one after each READ that finds a
  // record. The fourth READ meets the end of the file.
  list.push_back({"DO UNTIL READ FILEA EOF reads after the body",
                  {stmt("DO UNTIL READ FILEA EOF"), add1("N"), stmt("ENDDO")},
                  {"N"},
                  {{{}, {}, "N=4"}},
                  records({{}, {}, {}})});
  // FIRST with ANDDO: the branch sets FIRST's mark before the operation, so
  // an operation that leaves the branch (NEXTDO) leaves it marked, and the
  // branch runs the first time only.
  list.push_back(
      {"FIRST with ANDDO on IF: the mark, then the operation",
       {stmt("DO 3 TIMES"), stmt("IF FIRST-50 ANDDO ADD 1 F"), add1("B"), stmt("ENDIF"),
        stmt("IF FIRST-51 ANDDO NEXTDO"), stmt("ENDIF"), add1("R"), stmt("ENDDO")},
       {"F", "B", "R"},
       {{{}, {}, "F=1 B=1 R=2"}, {{}, {"50"}, "F=0 B=0 R=2"}, {{}, {"51"}, "F=1 B=1 R=3"}},
       {}});
  // The first pass takes the CASE and NEXTDO leaves it before S and R are counted. The bit is
  // already marked, so passes two and three go to DEFAULT, giving D=2 and R=2. Were the mark set
  // after the operation, every pass would leave early and all three would stay 0.
  list.push_back({"FIRST of a bit with ANDDO on CASE",
                  {stmt("DO 3 TIMES"), stmt("SELECT"), stmt("CASE FIRST-3 ANDDO NEXTDO"), add1("S"),
                   stmt("CASE DEFAULT"), add1("D"), stmt("ENDSEL"), add1("R"), stmt("ENDDO")},
                  {"S", "D", "R"},
                  {{{}, {}, "S=0 D=2 R=2"}},
                  {}});
  return list;
}

TEST(WorkedExamples, TranslationsComputeWhatTheyMean) {
  for (const Example& ex : examples()) {
    std::vector<std::string> out = translated(ex);
    for (const Input& in : ex.inputs) EXPECT_EQ(runOnce(ex, out, in), in.want) << ex.name;
  }
}

// Whether any input of the example tells the translation from its meaning.
bool caught(const Example& ex, const std::vector<std::string>& out) {
  // One differing input is enough; a table need not fail throughout for the translation to count
  // as caught.
  for (const Input& in : ex.inputs)
    if (runOnce(ex, out, in) != in.want) return true;
  return false;
}

TEST(WorkedExamples, WrongTranslationsAreCaught) {
  Example ex = examples()[0];
  std::vector<std::string> good = translated(ex);
  // Without this check a table that rejects the correct translation would make every altered one
  // look caught.
  ASSERT_FALSE(caught(ex, good));
  int gotos = 0;
  std::vector<size_t> gotoLines;
  for (size_t i = 0; i < good.size(); ++i) {
    Columns<80> line(good[i]);
    if (line.get(28, 32) != "GOTO ") continue;
    // Collected before the indicator test, so that GOTOs without a condition can still take part
    // in the label swap below.
    gotoLines.push_back(i);
    if (line.isBlank(10, 11)) continue;
    // One GOTO's indicator inverted.
    ++gotos;
    // Starts again from the good lines, so each trial holds a single alteration.
    std::vector<std::string> bad = good;
    Columns<80> inverted(bad[i]);
    // Column 9 holds the N that negates the indicator in columns 10 and 11: "N01" becomes " 01"
    // and the reverse. Further indicators on the line stay as they are.
    inverted.put(9, inverted.at(9) == 'N' ? ' ' : 'N');
    bad[i] = std::string(inverted.text());
    EXPECT_TRUE(caught(ex, bad)) << "inverted: " << bad[i];
  }
  // Guards against a loop that found no conditioned GOTO and so proved nothing.
  EXPECT_GT(gotos, 0);
  // One GOTO sent to the label of another.
  ASSERT_GE(gotoLines.size(), 2u);
  std::vector<std::string> bad = good;
  Columns<80> first(bad[gotoLines[0]]), second(bad[gotoLines[1]]);
  std::string label(first.get(33, 38));
  // Two GOTOs to the same label would make the swap change nothing, and the final expectation
  // would then fail for the wrong reason.
  ASSERT_NE(label, std::string(second.get(33, 38)));
  first.set(33, 38, second.get(33, 38));
  bad[gotoLines[0]] = std::string(first.text());
  EXPECT_TRUE(caught(ex, bad)) << "swapped: " << bad[gotoLines[0]];
}

}  // namespace
}  // namespace krv::exec
