// The skeleton the four programs with files share: the order files are
// opened and closed in, and what the halt prompt's answers do to the record
// loop. Then each program with a writer that fails on its Nth line: answer
// 1 drops the rest of that record's lines and nothing else, answer 2 keeps
// what was written before and closes every file.
#include "recfile/programrun.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "copyex/loader.h"
#include "logic/logicpass.h"
#include "recfile/keyedfile.h"
#include "scan/scanpass.h"
#include "tests/unit/keyed_testkit.h"
#include "tests/unit/scratch_dir.h"

namespace krv::recfile {
namespace {

namespace fs = std::filesystem;

// --- the skeleton with files that only log what is done to them

struct Step {
  const char* name;
  const char* haltAt;  // the event that throws, "" none
  int answer;          // 1 skip, 2 end
  const char* log;     // what happened, in order
};

TEST(ProgramRun, OpensInOrderClosesInOrderAndActsOnEachAnswer) {
  const Step steps[] = {
      {"a clean run", "", 0, "open A,open B,rec 1,rec 2,rec 3,finish,close A,close B"},
      {"answer 1 in a record", "rec 2", 1,
       "open A,open B,rec 1,rec 2,abandon,rec 3,finish,close A,close B"},
      {"answer 2 in a record", "rec 2", 2, "open A,open B,rec 1,rec 2,close A,close B"},
      {"answer 2 while opening: later files untouched", "open B", 2, "open A,open B,close A"},
      {"answer 1 in the end checks", "finish", 1,
       "open A,open B,rec 1,rec 2,rec 3,finish,"
       "close A,close B"},
      {"answer 2 in the end checks", "finish", 2,
       "open A,open B,rec 1,rec 2,rec 3,finish,"
       "close A,close B"},
  };
  for (const Step& s : steps) {
    std::vector<std::string> log;
    auto event = [&](const std::string& what) {
      log.push_back(what);
      if (what == s.haltAt) HaltPrompt::endOrSkip(s.answer);
    };
    int n = 0;
    RunFiles files;
    bool completed = runProgram(
        files,
        [&](RunFiles& f) {
          event("open A");
          f.opened([&] { log.push_back("close A"); });
          event("open B");
          f.opened([&] { log.push_back("close B"); });
        },
        RecordSteps{[&](Record&) { return ++n <= 3; },
                    [&](const Record&) { event("rec " + std::to_string(n)); },
                    [&] { log.push_back("abandon"); }, [&] { event("finish"); }});
    std::string joined;
    for (const std::string& e : log) joined += (joined.empty() ? "" : ",") + e;
    EXPECT_EQ(joined, s.log) << s.name;
    EXPECT_EQ(completed, s.answer != 2) << s.name;
  }
}

// --- the programs in a scratch directory

class ProgramHalts : public ::testing::Test {
 protected:
  // Destroyed in reverse: the old working directory comes back first.
  testkit::ScratchDir scratch_;
  testkit::InsideDir inside_{scratch_.path()};
};

void writeLines(const char* name, const std::vector<std::string>& lines) {
  std::ofstream out(name, std::ios::binary);
  for (const std::string& l : lines) out << l << "\r\n";
}

std::string readFile(const char* name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The lines of a file the system wrote, which must end with its Ctrl-Z.
std::vector<std::string> writtenLines(const char* name) {
  std::string bytes = readFile(name);
  EXPECT_FALSE(bytes.empty()) << name;
  EXPECT_EQ(bytes.empty() ? 0 : bytes.back(), '\x1a') << name << " was not closed";
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t end; (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(bytes.substr(at, end - at));
  return lines;
}

// A halt prompt answering from the given keys, its screen thrown away.
struct Console {
  std::FILE* file = std::tmpfile();
  ScreenFile screen{fileno(file)};
  std::string keys;
  std::size_t next = 0;
  HaltPrompt halt{screen, [this]() -> std::optional<unsigned char> {
                    if (next >= keys.size()) return std::nullopt;
                    return static_cast<unsigned char>(keys[next++]);
                  }};
  explicit Console(std::string k = {}) : keys(std::move(k)) {}
  ~Console() { std::fclose(file); }
};

// One line handed to the output writer and the input record it belongs to.
struct Handed {
  long record;
  std::string line;
};

// A line as it stands in the file: the writers are handed it without its
// trailing blanks.
std::string lineText(std::string_view line) {
  return std::string(line);
}

// Wraps a writer so that its Nth line fails with halt 44 (a full disk);
// every line handed to it is logged with its record.
template <typename Writer, typename RecordOf>
auto failingOn(int failAt, HaltPrompt& halt, const char* file, std::vector<Handed>& handed,
               Writer inner, RecordOf recordOf) {
  return [=, &halt, &handed](const auto& line) {
    handed.push_back({recordOf(), lineText(line)});
    if (static_cast<int>(handed.size()) == failAt) {
      int answer = halt.show(44, file, AnswerSet::kAll);
      if (answer != 0) HaltPrompt::endOrSkip(answer);
      return;
    }
    inner(line);
  };
}

// What a run whose Nth line failed must have written, from the lines of a
// run without failure: with answer 1 every line but those of the failing
// line's record from that line on; with answer 2 the lines before it.
std::vector<std::string> expectedAfterFailure(const std::vector<Handed>& clean, int failAt,
                                              int answer) {
  std::vector<std::string> out;
  long failingRecord = clean[static_cast<std::size_t>(failAt - 1)].record;
  for (std::size_t i = 0; i < clean.size(); ++i) {
    bool before = static_cast<int>(i) < failAt - 1;
    if (before || (answer == 1 && clean[i].record != failingRecord)) out.push_back(clean[i].line);
  }
  return out;
}

std::vector<std::string> linesOf(const std::vector<Handed>& handed) {
  std::vector<std::string> out;
  for (const Handed& h : handed) out.push_back(h.line);
  return out;
}

// --- krvlogic

const std::vector<std::string> kLogicInput = {
    "     H                                                                    RUNPGM",
    "     C           A         ADD  B         C",
    "    +C IF A EQ B",
    "     C                     ADD  5         X",
    "    +C ELSE",
    "    +C LOOP",
    "    +C EXITIF 50",
    "     C                     SUB  1         Y",
    "    +C ENDLOOP",
    "    +C ENDIF",
    "     C                     SETON                     50",
};

std::vector<Handed> runLogicFailing(int failAt, const std::string& keys) {
  writeLines("RPGPGM.DAT", kLogicInput);
  std::vector<Handed> handed;
  Console console(keys);
  EXPECT_EQ(logic::runLogic(console.screen, console.halt,
                            [&](logic::LogicPass& p) {
                              p.output = failingOn(failAt, console.halt, "OUTPUT.DAT", handed,
                                                   std::move(p.output),
                                                   [&p] { return p.driver.recordsRead; });
                            }),
            0);
  return handed;
}

// Positions 1-4 number the lines handed to the writer, so lines that a
// skipped record never handed move the later numbers up; the rest of each
// line is compared.
std::vector<std::string> unnumbered(std::vector<std::string> lines) {
  for (std::string& l : lines) l.erase(0, 4);
  return lines;
}

TEST_F(ProgramHalts, KrvlogicWriteFailureAnswers) {
  std::vector<Handed> clean = runLogicFailing(0, "");
  ASSERT_EQ(linesOf(clean), writtenLines("OUTPUT.DAT"));
  ASSERT_GT(clean.size(), 10u);
  for (int failAt = 1; failAt <= static_cast<int>(clean.size()); ++failAt) {
    for (int answer : {1, 2}) {
      runLogicFailing(failAt, std::to_string(answer));
      EXPECT_EQ(unnumbered(writtenLines("OUTPUT.DAT")),
                unnumbered(expectedAfterFailure(clean, failAt, answer)))
          << "line " << failAt << " fails, answer " << answer;
    }
  }
}

// The fault that the shared record loop mends, spelt out: the second line
// of IF A EQ B fails, answer 1; the COMP is not written again with the TAG.
TEST_F(ProgramHalts, KrvlogicSkipWritesNoQueuedLineTwice) {
  writeLines("RPGPGM.DAT", {"    +C IF A EQ B", "    +C ENDIF"});
  std::vector<Handed> handed;
  Console console("1");
  logic::runLogic(console.screen, console.halt, [&](logic::LogicPass& p) {
    p.output = failingOn(2, console.halt, "OUTPUT.DAT", handed, std::move(p.output),
                         [&p] { return p.driver.recordsRead; });
  });
  std::vector<std::string> ops;
  for (const Handed& h : handed) ops.emplace_back(Columns<80>(h.line).get(28, 32));
  EXPECT_EQ(ops, (std::vector<std::string>{"COMP ", "GOTO ", "TAG  "}));
}

// --- krvscan

void makeLibrary() {
  ASSERT_EQ(
      testkit::writeMembers("MACROS",
                            {
                                {"TWO     0001", "    +C TWO MACRO"},
                                {"TWO     0002", "     C                     ADD  &1        X"},
                                {"TWO     0003", "     C                     SUB  &1        Y"},
                                {"TWO     0004", "$$$"},
                            }),
      0);
}

// A source whose records write one, two and three lines: an operation with
// its prelude, a member call, an error line.
const std::vector<std::string> kScanInput = {
    "     H                                                                    RUNPGM",
    "     C           A         ADD  B         C",
    "    +C READ INFILE EOF-41",
    "    +C IF A EQ B",
    "    +C TWO 5",
    "    +C ELSE",
    "    +C LOOKUP TAB USING IX",
    "    +C ENDIF",
    "     C                     SETON                     50",
};

std::vector<Handed> runScanFailing(int failAt, const std::string& keys) {
  writeLines("SOURCE.DAT", kScanInput);
  makeLibrary();
  std::vector<Handed> handed;
  Console console(keys);
  EXPECT_EQ(scan::runScan(console.screen, console.halt,
                          [&](scan::ScanPass& p) {
                            scan::ScanState& s = p.state;
                            s.writeRecord = failingOn(failAt, console.halt, "RPGPGM.DAT", handed,
                                                      std::move(s.writeRecord),
                                                      [&s] { return s.pass.recordsRead; });
                          }),
            0);
  // The library is closed and whole whichever way the run ended.
  KeyedFile library;
  EXPECT_EQ(library.open("MACROS"), 0);
  std::string rec;
  EXPECT_EQ(library.readByKey("TWO     0003", rec), KeyedFile::kFound);
  EXPECT_EQ(library.close(), 0);
  return handed;
}

TEST_F(ProgramHalts, KrvscanWriteFailureAnswers) {
  std::vector<Handed> clean = runScanFailing(0, "");
  ASSERT_EQ(linesOf(clean), writtenLines("RPGPGM.DAT"));
  ASSERT_GT(clean.size(), 10u);
  for (int failAt = 1; failAt <= static_cast<int>(clean.size()); ++failAt) {
    for (int answer : {1, 2}) {
      runScanFailing(failAt, std::to_string(answer));
      EXPECT_EQ(writtenLines("RPGPGM.DAT"), expectedAfterFailure(clean, failAt, answer))
          << "line " << failAt << " fails, answer " << answer;
    }
  }
}

// --- copyex and copyexs: the member library's failures offer only the
// answers that end the run, so answer 1 meets a COPYIN.DAT line too long.

TEST_F(ProgramHalts, LoadersSkipALongLineOrEndAtIt) {
  std::string longLine = "     C                     ADD  2         Y" + std::string(250, 'Z');
  struct Case {
    copyex::LoadMode mode;
    char answer;
    std::vector<std::string> stored;  // keys in COPYO after the run
  };
  const Case cases[] = {
      {copyex::LoadMode::kCreate, '1', {"TWO     0001", "TWO     0002", "TWO     0003"}},
      {copyex::LoadMode::kCreate, '2', {"TWO     0001", "TWO     0002"}},
      {copyex::LoadMode::kUpdate, '1', {"TWO     0001", "TWO     0002", "TWO     0003"}},
      {copyex::LoadMode::kUpdate, '2', {"TWO     0001", "TWO     0002"}},
  };
  for (const Case& c : cases) {
    fs::remove("COPYO.DBF");
    fs::remove("COPYO.NDX");
    if (c.mode == copyex::LoadMode::kUpdate) {
      KeyedFile library;
      ASSERT_EQ(library.create("COPYO"), 0);
      ASSERT_EQ(library.close(), 0);
    }
    writeLines("COPYIN.DAT", {"    +C TWO MACRO", "     C                     ADD  &1        X",
                              longLine, "    +C MEND"});
    {
      Console console(std::string(1, c.answer));
      EXPECT_EQ(copyex::runLoader(c.mode, console.screen, console.halt), 0);
    }
    KeyedFile library;
    ASSERT_EQ(library.open("COPYO"), 0) << "COPYO left open";
    std::string rec;
    for (const std::string& key : c.stored)
      EXPECT_EQ(library.readByKey(key, rec), KeyedFile::kFound) << key << " answer " << c.answer;
    std::string next = "TWO     000" + std::to_string(c.stored.size() + 1);
    EXPECT_NE(library.readByKey(next, rec), KeyedFile::kFound) << next << " answer " << c.answer;
    EXPECT_EQ(library.close(), 0);
  }
}

}  // namespace
}  // namespace krv::recfile
