// krv's own pieces: reading a source with either line end, the command
// line, the label check, the error texts, diagnostics and whole writes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "driver/diagnostics.h"
#include "driver/errortext.h"
#include "driver/labelcheck.h"
#include "driver/linemap.h"
#include "driver/options.h"
#include "driver/outputfile.h"
#include "driver/sourcefile.h"
#include "driver/sourcereader.h"
#include "driver/texttable.h"
#include "tests/unit/driver_fixture.h"
#include "tests/unit/scratch_dir.h"

namespace krv::driver {
namespace {

namespace fs = std::filesystem;

class DriverFiles : public ::testing::Test {
 protected:
  std::string path(const char* name) { return scratch_ / name; }
  void put(const char* name, const std::string& bytes) { scratch_.put(name, bytes); }
  std::string get(const char* name) { return scratch_.get(name); }
  testkit::ScratchDir scratch_;
};

std::vector<std::string> records(SourceFile& f) {
  std::vector<std::string> out;
  recfile::Record r;
  while (f.next(r)) out.emplace_back(r.trimmed());
  return out;
}

TEST_F(DriverFiles, SourceLinesEndWithCrLfOrLf) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"CR LF", "A\r\nB\r\n", {"A", "B"}},
      {"LF", "A\nB\n", {"A", "B"}},
      {"both in one file", "A\r\nB\nC\r\n", {"A", "B", "C"}},
      {"Ctrl-Z after the last line end", "A\r\nB\r\n\x1a", {"A", "B"}},
      {"Ctrl-Z after an LF", "A\n\x1a", {"A"}},
      {"Ctrl-Z alone", "\x1a", {}},
      {"empty", "", {}},
      {"last line without line end", "A\nB", {"A", "B"}},
      {"last line ended by a CR alone", "A\nB\r", {"A", "B"}},
      {"a lone CR is data", "A\rB\n", {"A\rB"}},
      {"two CRs before LF: one is the line end", "A\r\r\n", {"A\r"}},
      {"blank lines", "\n\r\n  \n", {"", "", ""}},
      {"a Ctrl-Z inside the file is data", "A\x1a\nB\n", {"A\x1a", "B"}},
  };
  for (const Case& c : cases) {
    put("src", c.bytes);
    SourceFile f;
    SourceProblem problem = f.load(path("src"));
    EXPECT_EQ(problem.reason, "") << c.name;
    EXPECT_EQ(records(f), c.lines) << c.name;
  }
}

TEST_F(DriverFiles, SourceThatCannotBeTranslatedIsRefusedWhole) {
  struct Case {
    const char* name;
    std::string bytes;
    long line;
    std::string reason;
  };
  const Case cases[] = {
      {"a line of 256 characters is a record", std::string(256, 'X') + "\n", 0, ""},
      {"257 characters on line 2", "A\n" + std::string(257, 'X') + "\r\nB\n", 2,
       "line longer than 256 characters"},
      {"257 without a line end", "A\n" + std::string(257, 'X'), 2,
       "line longer than 256 characters"},
      {"a NUL byte on line 3", std::string("A\nB\nC\0D\n", 8), 3,
       "not a text file (it holds a NUL byte)"},
      {"a NUL opening line 2", "A\n" + std::string(1, '\0') + "B\n", 2,
       "not a text file (it holds a NUL byte)"},
      {"a NUL just before the line end", "A\n" + std::string(20, 'B') + '\0' + "\r\nC\n", 2,
       "not a text file (it holds a NUL byte)"},
      {"a NUL ending the file, no line end", "A\r\nB" + std::string(1, '\0'), 2,
       "not a text file (it holds a NUL byte)"},
      {"a NUL in a line too long as well", "A\n" + std::string(300, 'X') + '\0' + "\n", 2,
       "not a text file (it holds a NUL byte)"},
      {"a NUL after the last line end", "A\n" + std::string(1, '\0'), 2,
       "not a text file (it holds a NUL byte)"},
  };
  for (const Case& c : cases) {
    put("src", c.bytes);
    SourceFile f;
    SourceProblem problem = f.load(path("src"));
    EXPECT_EQ(problem.line, c.line) << c.name;
    EXPECT_EQ(problem.reason, c.reason) << c.name;
  }
}

// Read as it is translated: the lines before a bad one come out, then the
// reading stops with the problem, also when the bad line spans many blocks.
TEST_F(DriverFiles, SourceReadLineByLineStopsAtABadLine) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
    long line;
    std::string reason;
  };
  std::string many;
  std::vector<std::string> manyLines;
  for (int i = 0; i < 20000; ++i) {
    many += "LINE " + std::to_string(i) + (i % 2 ? "\r\n" : "\n");
    manyLines.push_back("LINE " + std::to_string(i));
  }
  const Case cases[] = {
      {"lines across many blocks", many, manyLines, 0, ""},
      {"a long line after them", many + std::string(300000, 'X') + "\nB\n", manyLines, 20001,
       "line longer than 256 characters"},
      {"a NUL far into a long line",
       "A\n" + std::string(200000, 'X') + std::string(1, '\0'),
       {"A"},
       2,
       "not a text file (it holds a NUL byte)"},
      {"256 characters and a CR", std::string(256, 'X') + "\r\n", {std::string(256, 'X')}, 0, ""},
  };
  for (const Case& c : cases) {
    put("src", c.bytes);
    SourceFile f;
    ASSERT_EQ(f.open(path("src")), "") << c.name;
    EXPECT_EQ(records(f), c.lines) << c.name;
    EXPECT_EQ(f.problem().line, c.line) << c.name;
    EXPECT_EQ(f.problem().reason, c.reason) << c.name;
  }
}

// Read on a thread of its own and taken a block at a time: the same lines
// as the file gives them, and the same problem, found where it stands.
TEST_F(DriverFiles, SourceReadAheadGivesTheFilesLinesAndItsProblem) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string many;
  for (int i = 0; i < 5000; ++i) many += "LINE " + std::to_string(i) + (i % 3 ? "\r\n" : "\n");
  const Case cases[] = {
      {"empty", ""},
      {"one line, no line end", "A"},
      {"both line ends and a Ctrl-Z", "A\r\nB\nC\r\n\x1a"},
      {"lines across blocks", many},
      {"a full block and one more", std::string(SourceReader::kBlockLines + 1, '\n')},
      {"blocks full by their bytes",
       [] {
         std::string text;
         for (std::size_t i = 0; i < 3 * SourceReader::kBlockBytes / 200; ++i)
           text += std::to_string(i) + std::string(196, 'W') + "\r\n";
         return text;
       }()},
      {"a NUL after blocks of lines", many + std::string("X\0\n", 3) + "after\n"},
      {"a long line after them", many + std::string(300, 'X') + "\nB\n"},
      {"256 characters and a CR last", many + std::string(256, 'Y') + "\r"},
  };
  for (const Case& c : cases) {
    put("src", c.bytes);
    SourceFile direct;
    ASSERT_EQ(direct.open(path("src")), "") << c.name;
    std::vector<std::string> want = records(direct);

    SourceFile f;
    ASSERT_EQ(f.open(path("src")), "") << c.name;
    std::vector<std::string> got;
    {
      SourceReader reader(f);
      recfile::Record r;
      while (reader.next(r)) got.emplace_back(r.trimmed());
      reader.finish();
    }
    EXPECT_EQ(got, want) << c.name;
    EXPECT_EQ(f.problem().line, direct.problem().line) << c.name;
    EXPECT_EQ(f.problem().reason, direct.problem().reason) << c.name;
  }
}

// Stopped after a few lines (phase one ended early), the reader gives up at
// once though it waits with full blocks; a check of the rest still finds a
// bad line far on, at its own line number.
TEST_F(DriverFiles, SourceReadAheadStopsWhereItIsAndTheCheckGoesOn) {
  std::string bytes;
  // Far more lines than the blocks the reader may fill before it waits.
  const int kLines =
      static_cast<int>(4 * (SourceReader::kBlocksWaiting + 2) * SourceReader::kBlockLines);
  for (int i = 1; i < kLines; ++i) bytes += "LINE " + std::to_string(i) + "\n";
  bytes += std::string("BAD\0\n", 5);
  put("src", bytes);
  for (bool takeAny : {false, true}) {
    SourceFile f;
    ASSERT_EQ(f.open(path("src")), "");
    {
      SourceReader reader(f);
      recfile::Record r;
      if (takeAny) {
        for (int i = 1; i <= 3; ++i) {
          ASSERT_TRUE(reader.next(r));
          EXPECT_EQ(r.trimmed(), "LINE " + std::to_string(i));
        }
      }
      reader.finish();
    }
    EXPECT_EQ(f.problem().reason, "") << takeAny;  // not read that far yet
    f.check();
    EXPECT_EQ(f.problem().line, kLines) << takeAny;
    EXPECT_EQ(f.problem().reason, "not a text file (it holds a NUL byte)") << takeAny;
  }
}

TEST_F(DriverFiles, OnlyRegularFilesAreRead) {
  SourceFile f;
  EXPECT_EQ(f.load(path("missing")).reason, "No such file or directory");
  EXPECT_EQ(f.load(scratch_.path().string()).reason, "Is a directory");
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  EXPECT_EQ(f.load(path("fifo")).reason, "not a regular file");  // and does not wait
  EXPECT_EQ(checkReadable("/dev/null"), "not a regular file");
}

std::string writeLines(const std::string& path, const std::vector<std::string>& lines) {
  WholeFile f;
  if (std::string reason = f.open(path); !reason.empty()) return reason;
  for (const std::string& l : lines) f.line(l);
  return f.commit();
}

TEST_F(DriverFiles, OutputIsWrittenWholeOrNotAtAll) {
  ASSERT_EQ(writeLines(path("out"), {"0001 H   ", "", "0002 C"}), "");
  EXPECT_EQ(get("out"), "0001 H\r\n\r\n0002 C\r\n\x1a");
  ASSERT_EQ(writeLines(path("none"), {}), "");
  EXPECT_EQ(get("none"), "\x1a");

  // Given up half way: the earlier file stays and nothing is left beside it.
  {
    WholeFile f;
    ASSERT_EQ(f.open(path("out")), "");
    f.line("half");
  }
  EXPECT_EQ(get("out"), "0001 H\r\n\r\n0002 C\r\n\x1a");
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch_.path()), fs::directory_iterator()), 2);

  // A target that cannot be replaced (a directory): the same.
  fs::create_directory(path("sub"));
  EXPECT_EQ(writeLines(path("sub"), {"x"}), "Is a directory");
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch_.path()), fs::directory_iterator()), 3);

  // A directory that refuses new files.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into any directory";
  fs::permissions(scratch_.path(), fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(writeLines(path("out"), {"new"}), "Permission denied");
  fs::permissions(scratch_.path(), fs::perms::owner_all);
  EXPECT_EQ(get("out"), "0001 H\r\n\r\n0002 C\r\n\x1a");
}

// Lines handed over through several of the writing thread's blocks, by
// line and in blocks of ready lines larger than one of its blocks, come
// out whole and in order; given up after a few blocks, nothing of them is
// left; a device that fails a write (a full disk) fails the commit.
TEST_F(DriverFiles, LongOutputsGoThroughTheWritingThreadWhole) {
  std::string expected;
  {
    WholeFile f;
    ASSERT_EQ(f.open(path("big")), "");
    std::string ready;
    for (int i = 0; expected.size() < 5 * WholeFile::kBlockBytes; ++i) {
      std::string text = "0001 C line " + std::to_string(i) + std::string(i % 70, 'x');
      if (i % 3 == 0) {
        f.line(text + "   ");
        expected += text + "\r\n";
      } else {
        ready += text + "\r\n";
      }
      if (ready.size() > WholeFile::kBlockBytes + 1000 || i % 1000 == 999) {
        f.lines(ready);
        expected += ready;
        ready.clear();
      }
    }
    f.lines(ready);
    expected += ready;
    ASSERT_EQ(f.commit(), "");
  }
  EXPECT_EQ(get("big"), expected + "\x1a");

  {
    WholeFile f;
    ASSERT_EQ(f.open(path("big")), "");
    for (int i = 0; i < 4; ++i) f.lines(std::string(WholeFile::kBlockBytes, 'y'));
  }
  EXPECT_EQ(get("big"), expected + "\x1a");
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch_.path()), fs::directory_iterator()), 1);

  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  WholeFile full;
  ASSERT_EQ(full.open("/dev/full"), "");
  full.lines(std::string(3 * WholeFile::kBlockBytes, 'z'));
  EXPECT_EQ(full.commit(), "No space left on device");
}

TEST(DriverOptions, CommandLines) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
    std::vector<std::string> files;
    std::string output, library;
    int jobs;
  };
  const Case cases[] = {
      {{}, "", {}, "", "", 0},
      {{"a.krv", "b.krv"}, "", {"a.krv", "b.krv"}, "", "", 0},
      {{"-o", "x", "a.krv"}, "", {"a.krv"}, "x", "", 0},
      {{"-ox", "a.krv"}, "", {"a.krv"}, "x", "", 0},
      {{"-L", "LIB", "-j", "4", "a"}, "", {"a"}, "", "LIB", 4},
      {{"-j12", "a"}, "", {"a"}, "", "", 12},
      {{"--", "-a", "--"}, "", {"-a", "--"}, "", "", 0},
      {{"my prog.krv"}, "", {"my prog.krv"}, "", "", 0},
      {{"-x"}, "unknown option '-x'", {}, "", "", 0},
      {{"-j", "0", "a"}, "-j wants a number of at least 1, not '0'", {}, "", "", 0},
      {{"-j", "2x", "a"}, "-j wants a number of at least 1, not '2x'", {}, "", "", 0},
      {{"a", "-L"}, "option '-L' needs a value", {}, "", "", 0},
      {{"-o", "x", "a", "b"}, "-o names the output of exactly one FILE", {}, "", "", 0},
      {{"-o", "x"}, "-o names the output of exactly one FILE", {}, "", "", 0},
      {{"-L", "LIB"},
       "-L and -k are for FILEs; without a FILE krv works on SOURCE.DAT and MACROS",
       {},
       "",
       "",
       0},
      {{"-"}, "reading a program from standard input is not supported", {}, "", "", 0},
  };
  for (const Case& c : cases) {
    Options o;
    std::string error = parseOptions(c.args, o);
    std::string shown = ::testing::PrintToString(c.args);
    EXPECT_EQ(error, c.error) << shown;
    if (!c.error.empty()) continue;
    EXPECT_EQ(o.files, c.files) << shown;
    EXPECT_EQ(o.output.value_or(""), c.output) << shown;
    EXPECT_EQ(o.library.value_or(""), c.library) << shown;
    EXPECT_EQ(o.jobs, c.jobs) << shown;
  }
  Options o;
  EXPECT_EQ(parseOptions({"--help", "-z?"}, o), "unknown option '-z?'");
}

TEST(DriverOptions, OutputNames) {
  const std::pair<std::string, std::string> cases[] = {
      {"PAY.krv", "PAY.out"},
      {"dir/PAY.krv", "dir/PAY.out"},
      {"PAY", "PAY.out"},
      {"a.b/PAY", "a.b/PAY.out"},
      {".hidden", ".hidden.out"},
      {"my prog.src", "my prog.out"},
      {"PAY.tar.krv", "PAY.tar.out"},
      {"-dash.krv", "-dash.out"},
  };
  for (const auto& [source, output] : cases) EXPECT_EQ(outputNameFor(source), output) << source;
  EXPECT_EQ(intermediateNameFor("dir/PAY.out"), "dir/PAY.rpgpgm");
}

// The label check's report on the lines, each line numbered from 1.
std::string labelReport(const std::vector<std::string>& lines, int* errors = nullptr) {
  LabelCheck check;
  for (std::size_t i = 0; i < lines.size(); ++i)
    check.line(lines[i], [i] { return Origin{static_cast<long>(i + 1), "", 0}; });
  Diagnostics d;
  check.report(d);
  d.sortByLine();
  if (errors) *errors = d.errors;
  return formatAll("P", d);
}

TEST(DriverLabels, EveryGotoNamesALabelDefinedOnce) {
  std::vector<std::string> lines = {
      calc("", "GOTO", "#I2002"),                         // 1: defined once, by TAG
      calc("", "GOTO", "#S1001"),                         // 2: defined by ENDSR's factor 1
      calc("", "GOTO", "NOWHERE"),                        // 3: not defined
      calc("", "GOTO", ""),                               // 4: no label at all
      calc("", "GOTO", "TWICE"),                          // 5: defined twice
      calc("#I2002", "TAG", ""),                          // 6
      calc("TWICE", "TAG", ""),                           // 7
      calc("#S1001", "ENDSR", ""),                        // 8
      calc("TWICE", "TAG", ""),                           // 9
      "0010 C*" + calc("", "GOTO", "COMMENT").substr(7),  // a comment is no GOTO
      "**",
      calc("", "GOTO", "DATA"),  // the compile-time data is not looked at
  };
  int errors = 0;
  EXPECT_EQ(labelReport(lines, &errors),
            "P:3: error 301: GOTO to a label that no TAG or ENDSR defines: NOWHERE\n"
            "P:4: error 304: GOTO without a label\n"
            "P:5: error 303: GOTO to a label that is defined more than once: TWICE\n"
            "P:9: error 302: label defined more than once: TWICE\n"
            "P:7: note: TWICE is first defined here\n");
  EXPECT_EQ(errors, 4);
}

// Names are told apart by every one of their ten characters and by their
// length; a program with thousands of labels finds each of them again.
TEST(DriverLabels, EveryCharacterOfANameCounts) {
  std::vector<std::string> lines = {
      calc("ABCDEFGHIJ", "TAG", ""),   // 1
      calc("A", "TAG", ""),            // 2
      calc("", "GOTO", "ABCDEFGHIK"),  // 3: differs in the tenth
      calc("", "GOTO", "AB"),          // 4: longer than A
      calc("", "GOTO", "A"),           // 5
      calc("", "GOTO", "ABCDEFGHIJ"),  // 6
  };
  for (int i = 1; i <= 3000; ++i) {
    std::string name = "#D" + std::to_string(1000 + i);
    lines.push_back(calc("", "GOTO", name));
    lines.push_back(calc(name, "TAG", ""));
  }
  lines.push_back(calc("#D2500", "ENDSR", ""));  // 6007: its second definition
  EXPECT_EQ(labelReport(lines),
            "P:3: error 301: GOTO to a label that no TAG or ENDSR defines: ABCDEFGHIK\n"
            "P:4: error 301: GOTO to a label that no TAG or ENDSR defines: AB\n"
            "P:3005: error 303: GOTO to a label that is defined more than once: #D2500\n"
            "P:6007: error 302: label defined more than once: #D2500\n"
            "P:3006: note: #D2500 is first defined here\n");
}

// More GOTOs than are kept in memory: those that wait in the temporary
// file are checked as those still in memory, in the order of the lines.
TEST(DriverLabels, ManyGotosAreAllChecked) {
  const long gotos = 3 * static_cast<long>(LabelCheck::kGotosInMemory) + 5;
  LabelCheck check;
  long line = 0;
  auto at = [&line] { return Origin{line, "", 0}; };
  for (line = 1; line <= gotos; ++line)
    check.line(calc("", "GOTO", line == 2 || line == gotos ? "LOST" : "HERE"), at);
  check.line(calc("HERE", "TAG", ""), at);
  Diagnostics d;
  check.report(d);
  std::string got = formatAll("P", d);
  EXPECT_EQ(got,
            "P:2: error 301: GOTO to a label that no TAG or ENDSR defines: LOST\n"
            "P:" +
                std::to_string(gotos) +
                ": error 301: GOTO to a label that no TAG or ENDSR defines: LOST\n");
}

// Every origin comes back as it went in, whatever runs it falls into:
// lines in order, repeated lines, member lines, jumps and a member left.
TEST(DriverLineMap, OriginRunsGiveBackEveryOrigin) {
  std::vector<Origin> in = {
      {1, "", 0},        {2, "", 0},        {3, "", 0},        {3, "", 0},    {3, "", 0},
      {4, "PAYCALC", 1}, {4, "PAYCALC", 2}, {4, "PAYCALC", 3}, {4, "TAX", 1}, {4, "PAYCALC", 4},
      {5, "", 0},        {9, "", 0},        {10, "", 0},       {10, "", 0},   {11, "", 0},
      {12, "TAX", 2},    {0, "", 0},
  };
  OriginRuns runs;
  for (const Origin& o : in) runs.push(o);
  ASSERT_EQ(runs.size(), in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    Origin o = runs.at(i);
    EXPECT_EQ(o.line, in[i].line) << i;
    EXPECT_EQ(o.member, in[i].member) << i;
    EXPECT_EQ(o.memberLine, in[i].memberLine) << i;
  }
  EXPECT_EQ(runs.at(in.size()).line, 0);
}

TEST(DriverDiagnostics, Lines) {
  struct Case {
    Origin at;
    int number;
    const char* text;
    const char* line;
  } cases[] = {
      {{12, "PAYCALC", 3},
       107,
       "the condition keyword does not fit the operation",
       "PAY.krv:12: error 107: the condition keyword does not fit the operation "
       "(in member PAYCALC, line 3, called from PAY.krv:12)"},
      {{4, "", 0},
       0,
       "the IF block opened here is not closed",
       "PAY.krv:4: note: the IF block opened here is not closed"},
      {{0, "", 0}, 210, "a block is still open", "PAY.krv: error 210: a block is still open"},
  };
  for (const Case& c : cases) {
    Diagnostic d;
    d.at = c.at;
    d.number = c.number;
    d.text = c.text;
    EXPECT_EQ(formatDiagnostic("PAY.krv", d), c.line);
  }
}

// Every error number the passes report has a text of its own.
// Errors past those kept in memory wait in a file; put in line order they
// come back as from a stable sort of the groups (an error and its notes):
// two runs in line order merged, and errors in no order at all.
TEST(DriverDiagnostics, ManyErrorsComeOutInLineOrder) {
  const long n = 3 * static_cast<long>(Diagnostics::kInMemory);
  auto error = [](long line, int number) {
    return "P:" + std::to_string(line) + ": error " + std::to_string(number) + ": " +
           std::string(errorText(number)) + "\n";
  };
  auto note = [](long line) { return "P:" + std::to_string(line) + ": note: opened here\n"; };

  // First run: errors 301 on odd lines; second: 302 on every line, each
  // with a note at line 1; on an odd line the 301 was found first.
  Diagnostics twoRuns;
  for (long l = 1; l <= n; l += 2) twoRuns.error({l, "", 0}, 301);
  for (long l = 1; l <= n; ++l) {
    twoRuns.error({l, "", 0}, 302);
    twoRuns.note({1, "", 0}, "opened here");
  }
  twoRuns.sortByLine();
  std::string expected;
  for (long l = 1; l <= n; ++l) {
    if (l % 2) expected += error(l, 301);
    expected += error(l, 302) + note(1);
  }
  EXPECT_EQ(formatAll("P", twoRuns), expected);
  EXPECT_EQ(twoRuns.errors, static_cast<int>(n + n / 2));
  // Written out, the lines are made on several threads, a chunk each, and
  // still come in this order.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::tmpfile(), std::fclose);
  ASSERT_TRUE(out);
  writeAll(out.get(), "P", twoRuns);
  std::string written(expected.size() + 1, '\0');
  std::rewind(out.get());
  written.resize(std::fread(written.data(), 1, written.size(), out.get()));
  EXPECT_TRUE(written == expected) << written.size() << " bytes written of " << expected.size();

  // Lines going down, two errors a line: every group starts a run.
  Diagnostics backwards;
  for (long l = n; l >= 1; --l) {
    backwards.error({l, "", 0}, 301);
    backwards.error({l, "", 0}, 302);
  }
  backwards.sortByLine();
  expected.clear();
  for (long l = 1; l <= n; ++l) expected += error(l, 301) + error(l, 302);
  EXPECT_EQ(formatAll("P", backwards), expected);

  // Appended with the errors at every third index left out, from a store
  // partly in its file: a third of the lone errors of the first part, and a
  // third of the second part's pairs, each error with its note.
  Diagnostics merged;
  merged.append(twoRuns, [](std::size_t i) { return i % 3 == 0; });
  EXPECT_EQ(merged.size(), twoRuns.size() - static_cast<std::size_t>(n / 2 / 3 + 2 * (n / 3)));
}

// Errors kept apart and adopted whole come out after the ones before them
// as they are, and in line order once sorted, the earlier store first on
// a line both have.
TEST(DriverDiagnostics, AdoptedErrorsAreMergedInLineOrder) {
  Diagnostics first, second, third;
  first.error({5, "", 0}, 301);
  first.error({9, "", 0}, 301);
  second.error({5, "PAYCALC", 2}, 302);
  second.note({1, "", 0}, "opened here");
  second.error({7, "", 0}, 302);
  third.error({2, "", 0}, 303, "X");
  first.adopt(std::move(second));
  first.adopt(std::move(third));
  EXPECT_EQ(first.errors, 5);
  EXPECT_EQ(first.size(), 6u);
  std::string e301 = ": error 301: " + std::string(errorText(301)) + "\n";
  std::string e302 = ": error 302: " + std::string(errorText(302));
  std::string e303 = ": error 303: " + std::string(errorText(303)) + ": X\n";
  std::string inMember = " (in member PAYCALC, line 2, called from P:5)\n";
  EXPECT_EQ(formatAll("P", first), "P:5" + e301 + "P:9" + e301 + "P:5" + e302 + inMember +
                                       "P:1: note: opened here\n" + "P:7" + e302 + "\n" + "P:2" +
                                       e303);
  first.sortByLine();
  EXPECT_EQ(formatAll("P", first), "P:2" + e303 + "P:5" + e301 + "P:5" + e302 + inMember +
                                       "P:1: note: opened here\n" + "P:7" + e302 + "\n" + "P:9" +
                                       e301);
}

// A report made on several threads, each merging a stretch of lines of its
// own, comes out as the one made on one: the groups (an error and its
// notes) of every store in the order they were found, then stably sorted by
// line, those numbered later and given 0 left out. Each case is a list of
// stores adopted in turn, each store a list of stretches of groups; a step
// of 0 puts every group of a stretch on one line, a step below 0 makes each
// group a run of its own.
TEST(DriverDiagnostics, ReportsMadeOnThreadsKeepTheOrder) {
  struct Stretch {
    long from, step;
    int groups;
    int notes;                // after each error
    int number;               // Diagnostics::kNumberedLater: by its text, which cycles A, B, C
    const char* member = "";  // the errors' member, their member lines 1, 2, ...
  };
  struct Case {
    const char* what;
    std::vector<std::vector<Stretch>> stores;
  };
  const int later = Diagnostics::kNumberedLater;
  const int many = 3 * static_cast<int>(Diagnostics::kInMemory);  // most in the file
  const Case cases[] = {
      {"one run, lines shared by a few groups", {{{1, 0, 3, 0, 301}, {2, 1, many, 1, 302}}}},
      {"two runs in one store, their lines interleaved",
       {{{1, 2, many, 1, 302}, {2, 2, many, 0, 301}}}},
      {"stores adopted: second definitions with notes, then GOTOs numbered later",
       {{{5, 7, 200, 0, 215}},
        {{2, 3, many, 1, 302}},
        {{1, 2, many, 0, later}, {1, 5, 50, 1, later}}}},
      {"every group on one line, in three stores",
       {{{9, 0, many, 1, 302}}, {{9, 0, 700, 0, 301}}, {{9, 0, many, 0, later}}}},
      {"short runs going down, sorted in memory, beside a store in the file",
       {{{4000, -3, 300, 1, 215}}, {{1, 1, many, 0, later}}}},
      {"runs each shorter than a sample",
       {{{1, 1, 100, 0, 301}, {1, 1, 100, 1, 302}, {50, 1, 100, 0, 303}}, {{1, 3, many, 2, 302}}}},
      {"errors in members, lines far apart and past what 32 bits hold, in the file",
       {{{1, 100000, many, 1, 302, "PAYCALC"}, {5000000000, 1, many, 0, 301, "TAX"}},
        {{3, 100000, many, 0, later, "PAYCALC"}}}},
  };
  const std::vector<int> numbers = {303, 0, 301};  // of A, B, C
  for (const Case& c : cases) {
    Diagnostics report;
    struct Group {
      long line;
      std::string lines;  // as they are reported; empty when left out
    };
    std::vector<Group> found;
    int errors = 0;
    for (std::size_t s = 0; s < c.stores.size(); ++s) {
      Diagnostics store;
      std::uint32_t texts[3] = {store.keep("A"), store.keep("B"), store.keep("C")};
      int g = 0;
      for (const Stretch& st : c.stores[s]) {
        for (int k = 0; k < st.groups; ++k, ++g) {
          long line = st.from + st.step * k;
          std::string detail = "s" + std::to_string(s) + "g" + std::to_string(g);
          int number = st.number;
          Origin at{line, st.member, *st.member ? k + 1 : 0};
          if (number == later) {
            int t = g % 3;
            store.errorWith(at, later, texts[t]);
            number = numbers[static_cast<std::size_t>(t)];
            detail = std::string(1, static_cast<char>('A' + t));
          } else {
            store.error(at, number, detail);
          }
          Group group{line, {}};
          if (number != 0) {
            group.lines = "P:" + std::to_string(line) + ": error " + std::to_string(number) + ": " +
                          std::string(errorText(number)) + ": " + detail;
            if (*st.member)
              group.lines += " (in member " + std::string(st.member) + ", line " +
                             std::to_string(k + 1) + ", called from P:" + std::to_string(line) +
                             ")";
            group.lines += "\n";
            ++errors;
          }
          for (int n = 0; n < st.notes; ++n) {
            long noteLine = line > 3 ? line - 3 + n : 1;
            store.note({noteLine, "", 0}, "opened here");
            if (number != 0)
              group.lines += "P:" + std::to_string(noteLine) + ": note: opened here\n";
          }
          found.push_back(group);
        }
      }
      store.numberByText(numbers);
      report.adopt(std::move(store));
    }
    report.sortByLine();
    std::stable_sort(found.begin(), found.end(),
                     [](const Group& a, const Group& b) { return a.line < b.line; });
    std::string expected;
    for (const Group& g : found) expected += g.lines;
    EXPECT_EQ(report.errors, errors) << c.what;
    EXPECT_TRUE(formatAll("P", report) == expected) << c.what;
    for (unsigned threads : {1u, 3u, 8u}) {
      std::string got;
      report.format(
          "P", [&got](std::string_view block) { got += block; }, threads);
      EXPECT_TRUE(got == expected) << c.what << ", on " << threads << " threads: " << got.size()
                                   << " bytes of " << expected.size();
    }
  }
}

// Each text is kept once and given back as it was, the empty one and
// texts that begin alike included, however many are kept.
TEST(DriverDiagnostics, TextsAreKeptOnce) {
  TextTable t;
  std::vector<std::string> texts = {"", "#D4083", "#D4083 is first defined here", "#D408",
                                    "#D4084"};
  for (int i = 0; i < 5000; ++i) texts.push_back("LABEL" + std::to_string(i));
  std::vector<std::uint32_t> ids;
  for (const std::string& text : texts) ids.push_back(t.keep(text));
  EXPECT_EQ(t.size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(t.keep(texts[i]), ids[i]) << texts[i];
    EXPECT_EQ(t[ids[i]], texts[i]);
  }
  EXPECT_EQ(t.size(), texts.size());
}

TEST(DriverDiagnostics, EveryErrorNumberHasAText) {
  const int phaseOne[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 16, 17, 20, 21, 22, 99};
  const int phaseTwo[] = {1,  2,  3,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 17,
                          18, 19, 21, 22, 24, 25, 26, 27, 28, 29, 30, 31, 32, 34, 35,
                          36, 37, 38, 39, 40, 41, 42, 44, 45, 46, 47, 48, 49, 50, 51,
                          53, 54, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65};
  for (int n : phaseOne) EXPECT_FALSE(errorText(100 + n).empty()) << 100 + n;
  for (int n : phaseTwo) EXPECT_FALSE(errorText(200 + n).empty()) << 200 + n;
  for (int n : {301, 302, 303, 304}) EXPECT_FALSE(errorText(n).empty()) << n;
  EXPECT_TRUE(errorText(113).empty());
}

}  // namespace
}  // namespace krv::driver
