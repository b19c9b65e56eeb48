#include "recfile/linefile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/unit/scratch_dir.h"

namespace krv::recfile {
namespace {

namespace fs = std::filesystem;

// A scratch directory per test, with the console written to a file so the
// halt prompt's texts can be compared.
class LineFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    consoleFd_ = ::open(path("console").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  void TearDown() override {
    if (consoleFd_ >= 0) ::close(consoleFd_);
  }
  std::string path(const char* name) { return scratch_ / name; }
  void put(const char* name, const std::string& bytes) { scratch_.put(name, bytes); }
  std::string get(const char* name) { return scratch_.get(name); }
  std::string console() {
    ::fsync(consoleFd_);
    return get("console");
  }

  // Reads every record of `bytes`, answering halts with `answers`; the
  // records come back without their trailing blanks. "<end>" is appended
  // when the run was ended by answer 2 or 3.
  std::vector<std::string> readAll(const std::string& bytes, std::string answers = "") {
    put("IN.DAT", bytes);
    ScreenFile screen(consoleFd_);
    std::size_t next = 0;
    HaltPrompt halt(screen, [&]() -> std::optional<unsigned char> {
      if (next >= answers.size()) return std::nullopt;
      return static_cast<unsigned char>(answers[next++]);
    });
    LineFile in(path("IN.DAT"), halt);
    std::vector<std::string> records;
    try {
      in.openInput();
      Record r;
      while (in.read(r)) records.emplace_back(r.trimmed());
    } catch (const EndRun&) {
      records.push_back("<end>");
    }
    screen.flush();
    return records;
  }

  testkit::ScratchDir scratch_;
  int consoleFd_ = -1;
};

using Lines = std::vector<std::string>;

TEST_F(LineFileTest, RecordBoundaries) {
  const std::string l256(256, 'x');
  struct Row {
    std::string bytes;
    Lines records;
  } rows[] = {
      {"", {}},
      {"\x1a", {}},
      {"A\r\n", {"A"}},
      {"A\r\n\x1a", {"A"}},
      {"\r\n", {""}},
      {"A\rB\nC\r\n", {"A\rB\nC"}},  // lone CR and LF are data
      {"A\tB\r\n", {"A\tB"}},        // a tab is kept
      {"\x1a"
       "A\r\n",
       {"\x1a"
        "A"}},  // a Ctrl-Z before the end is data
      {l256 + "\r\n" + "B\r\n", {l256, "B"}},
  };
  for (const Row& r : rows) EXPECT_EQ(readAll(r.bytes), r.records) << r.bytes;
  EXPECT_EQ(console(), "");  // none of these halts
}

// The line end is looked for many bytes at a time: it must be found at
// every offset, lone CRs and LFs before it (one straddling each group of
// bytes compared) being data.
TEST_F(LineFileTest, LineEndIsFoundAtEveryOffset) {
  for (std::size_t len = 0; len <= 70; ++len) {
    std::string line;
    for (std::size_t i = 0; i < len; ++i) {
      bool lf = i % 5 == 2 && (line.empty() || line.back() != '\r');
      line += i % 7 == 3 ? '\r' : lf ? '\n' : 'a';
    }
    EXPECT_EQ(readAll(line + "\r\nB\r\n" + line + "\r\n"), (Lines{line, "B", line})) << len;
  }
  EXPECT_EQ(console(), "");
}

TEST_F(LineFileTest, UnendedLastLineHalts81AndIsNeverProcessed) {
  struct Row {
    std::string bytes;
    std::string answers;
    Lines records;
  } rows[] = {
      {"A\r\nB", "0", {"A"}},         {"A\r\nB", "1", {"A"}}, {"A\r\nB", "2", {"A", "<end>"}},
      {"A\r\n\x1a\x1a", "0", {"A"}},   // two Ctrl-Z are an unended line
      {"A\r\nB", "", {"A", "<end>"}},  // no key left: as answer 2
  };
  for (const Row& r : rows) EXPECT_EQ(readAll(r.bytes, r.answers), r.records) << r.answers;
  std::string want = "HALT EXIT #: 81    FILE NAME:  " + path("IN.DAT") + "\r\n" +
                     "0 - CONTINUE   1 - SKIP   2 - CONTROLLED ABORT  3 - ABORT   0\r\n";
  EXPECT_EQ(console().substr(0, want.size()), want);
}

TEST_F(LineFileTest, LongLineHalts82AndSkipDropsIt) {
  const std::string l257(257, 'y');
  const std::string huge(300000, 'z');
  EXPECT_EQ(readAll("A\r\n" + l257 + "\r\nB\r\n", "1"), (Lines{"A", "B"}));
  // The line end may start at the last byte of the first window.
  EXPECT_EQ(readAll(std::string(257, 'q') + "\r\nC\r\n", "1"), (Lines{"C"}));
  EXPECT_EQ(readAll(huge + "\r\nD\r\n", "1"), (Lines{"D"}));
  EXPECT_EQ(readAll(huge, "1"), (Lines{}));  // a long line running to the end of the file
  EXPECT_EQ(readAll(l257 + "\r\n", "3"), (Lines{"<end>"}));
}

TEST_F(LineFileTest, HaltPromptRingsForKeysNotOffered) {
  // 0 and letters are not offered for halt 82: each sounds the bell.
  EXPECT_EQ(readAll(std::string(300, 'y') + "\r\nB\r\n", "0x1"), (Lines{"B"}));
  std::string want = "HALT EXIT #: 82    FILE NAME:  " + path("IN.DAT") + "\r\n" +
                     "1 - SKIP   2 - CONTROLLED ABORT  3 - ABORT   \a\a1\r\n";
  EXPECT_EQ(console(), want);
}

TEST_F(LineFileTest, WritingDropsTrailingBlanksAndEndsWithCtrlZ) {
  ScreenFile screen(consoleFd_);
  HaltPrompt halt(screen, [] { return std::optional<unsigned char>(); });
  LineFile out(path("OUT.DAT"), halt);
  out.openOutput();
  out.write(std::string(256, ' '));
  out.write("ABC  D   ");
  out.write("\t ");
  out.close();
  EXPECT_EQ(get("OUT.DAT"), "\r\nABC  D\r\n\t\r\n\x1a");
}

// Lines of every length from 0 to 256 over several buffers' worth, and one
// line far longer than a buffer: the file holds each line once, in order.
TEST_F(LineFileTest, WritingManyBuffersKeepsEveryLineWhole) {
  ScreenFile screen(consoleFd_);
  HaltPrompt halt(screen, [] { return std::optional<unsigned char>(); });
  LineFile out(path("OUT.DAT"), halt);
  out.openOutput();
  std::string expected;
  for (int round = 0; round < 4; ++round) {
    for (int n = 0; n <= kRecordLength; ++n) {
      std::string line(static_cast<std::size_t>(n), static_cast<char>('A' + n % 26));
      out.write(line + "   ");
      expected += line + "\r\n";
    }
    if (round == 1) {
      std::string huge(200000, 'H');
      out.write(huge);
      expected += huge + "\r\n";
    }
  }
  out.close();
  EXPECT_EQ(get("OUT.DAT"), expected + "\x1a");
}

TEST_F(LineFileTest, OpenFailuresHalt31And32) {
  ScreenFile screen(consoleFd_);
  HaltPrompt halt(screen, [] { return std::optional<unsigned char>('3'); });
  LineFile in(path("NONE.DAT"), halt);
  EXPECT_THROW(in.openInput(), EndRun);
  LineFile out(path("no/such/dir/OUT.DAT"), halt);
  EXPECT_THROW(out.openOutput(), EndRun);
  screen.flush();
  std::string c = console();
  EXPECT_NE(c.find("HALT EXIT #: 31"), std::string::npos);
  EXPECT_NE(c.find("HALT EXIT #: 32"), std::string::npos);
  EXPECT_NE(c.find("2 - CONTROLLED ABORT  3 - ABORT   3"), std::string::npos);
}

TEST_F(LineFileTest, WriteOnFullDiskHalts44) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  ScreenFile screen(consoleFd_);
  HaltPrompt halt(screen, [] { return std::optional<unsigned char>('0'); });
  LineFile out("/dev/full", halt);
  out.openOutput();
  out.write("A");
  out.close();  // answer 0: goes on as if written
  screen.flush();
  EXPECT_NE(console().find("HALT EXIT #: 44    FILE NAME:  /dev/full"), std::string::npos);
}

// Every open that must fail, with the halt it shows. A directory or a pipe
// is no input, so it stops the run at its open, before any output is made.
// A file another run holds shows the sharing twin of the open's halt, and an
// output held by another run is not emptied.
TEST_F(LineFileTest, OpensThatFailShowTheirHalt) {
  fs::create_directories(scratch_.path() / "ADIR");
  ASSERT_EQ(::mkfifo(path("PIPE").c_str(), 0600), 0);
  put("HELD.DAT", "kept\r\n");
  int held = ::open(path("HELD.DAT").c_str(), O_RDWR);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  struct Row {
    const char* name;
    bool output;
    const char* halt;
  } rows[] = {
      {"ADIR", false, "HALT EXIT #: 31"},    {"PIPE", false, "HALT EXIT #: 31"},
      {"MISSING", false, "HALT EXIT #: 31"}, {"ADIR", true, "HALT EXIT #: 32"},
      {"PIPE", true, "HALT EXIT #: 32"},     {"HELD.DAT", false, "HALT EXIT #: 41"},
      {"HELD.DAT", true, "HALT EXIT #: 42"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.name) + (r.output ? " as output" : " as input"));
    ::ftruncate(consoleFd_, 0);
    ::lseek(consoleFd_, 0, SEEK_SET);
    ScreenFile screen(consoleFd_);
    HaltPrompt halt(screen, [] { return std::optional<unsigned char>('2'); });
    LineFile f(path(r.name), halt);
    EXPECT_THROW(r.output ? f.openOutput() : f.openInput(), EndRun);
    screen.flush();
    EXPECT_NE(console().find(r.halt), std::string::npos) << console();
  }
  EXPECT_EQ(get("HELD.DAT"), "kept\r\n");
  ::close(held);
}

// Readers share a file; a writer has it alone.
TEST_F(LineFileTest, ReadersShareAnInputAndAnOutputIsHeldUntilClosed) {
  put("IN.DAT", "A\r\n");
  ScreenFile screen(consoleFd_);
  HaltPrompt halt(screen, [] { return std::optional<unsigned char>('2'); });
  LineFile a(path("IN.DAT"), halt), b(path("IN.DAT"), halt);
  a.openInput();
  b.openInput();
  a.close();
  b.close();
  LineFile out(path("OUT.DAT"), halt), second(path("OUT.DAT"), halt);
  out.openOutput();
  out.write("FIRST");
  EXPECT_THROW(second.openOutput(), EndRun);
  out.close();
  EXPECT_EQ(get("OUT.DAT"), "FIRST\r\n\x1a");
  second.openOutput();
  second.close();
  EXPECT_EQ(get("OUT.DAT"), "\x1a");
}

TEST(HaltPromptText, RowsForShortAndKeyedNumbers) {
  EXPECT_EQ(HaltPrompt::haltRow(81, "SOURCE.DAT"), "HALT EXIT #: 81    FILE NAME:  SOURCE.DAT");
  EXPECT_EQ(HaltPrompt::haltRow(203, "MACROS"), "HALT (DBC) #: 0203    FILE NAME:  MACROS");
  EXPECT_EQ(HaltPrompt::answerRow(AnswerSet::kEnd), "2 - CONTROLLED ABORT  3 - ABORT   ");
  EXPECT_EQ(HaltPrompt::answerRow(AnswerSet::kSkipOrEnd),
            "1 - SKIP   2 - CONTROLLED ABORT  3 - ABORT   ");
}

TEST(HaltForError, SharingAndNetworkErrorsGetTheirOwnNumbers) {
  EXPECT_EQ(haltForError(31, ENOENT), 31);
  EXPECT_EQ(haltForError(31, EBUSY), 41);
  EXPECT_EQ(haltForError(33, ESTALE), 43);
}

}  // namespace
}  // namespace krv::recfile
