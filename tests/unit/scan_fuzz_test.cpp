// Whole SOURCE.DAT files of arbitrary bytes through krvscan, in a scratch
// directory: control characters, 8-bit bytes, NUL bytes, lone CR and LF,
// long lines and statement-like text with every directive. The run must
// end (a halt without keys ends it), RPGPGM.DAT must be closed with its
// Ctrl-Z, and no line may vanish without a halt or an error report: every
// record that is no statement line comes out as at least one record.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "recfile/keyedfile.h"
#include "scan/exptab.h"
#include "scan/scanpass.h"

namespace krv {
namespace {

namespace fs = std::filesystem;

const char* const kWords[] = {"IF",    "ELSE",    "ENDIF",    "SELECT",   "CASE",   "ENDSEL",
                              "LOOP",  "ENDLOOP", "DO",       "ENDDO",    "EXITIF", "ADD",
                              "Z-ADD", "MOVE",    "COMP",     "COMPL",    "LOKUP",  "CHAIN",
                              "READ",  "SETON",   "SETOF",    "EXCPT",    "BEGSR",  "ENDSR",
                              "SAVE",  "LEVEL",   "USING",    "DS",       "DD",     "MEND",
                              "MACRO", "COPY",    "FOO",      "EOF-50",   "EQ",     "AND",
                              "OR",    "ANDDO",   "TO",       "P",        "B",      "5",
                              "12",    "2",       "5.2H",     "50",       "&PGMID", "&CDATE",
                              "EXSR",  "SREDIT",  "DEBUG",    "DSPLY",    "'A'",    "'ABCDEFGHIJK",
                              ".",     ",",       "PREFIX-X", "SELECT-I", "EXITDO", "TAB",
                              "ARR",   "X",       "\t",       "\xff"};

struct Generated {
  std::string bytes;      // the file
  long leastRecords = 0;  // records RPGPGM.DAT must hold at least
};

std::string randomText(std::mt19937& rng, std::size_t length) {
  std::uniform_int_distribution<int> byte(0, 255);
  std::string s;
  for (std::size_t i = 0; i < length; ++i) {
    char c = static_cast<char>(byte(rng));
    s += c;
  }
  return s;
}

std::string statementText(std::mt19937& rng) {
  std::uniform_int_distribution<std::size_t> word(0, std::size(kWords) - 1);
  std::uniform_int_distribution<int> gap(1, 3), words(0, 16);
  std::string text;
  for (int n = words(rng); n > 0; --n) {
    text.append(static_cast<std::size_t>(gap(rng)), ' ');
    text += kWords[word(rng)];
  }
  return text;
}

// One line of a file (without its line end).
std::string randomLine(std::mt19937& rng) {
  std::uniform_int_distribution<int> pct(0, 99);
  std::uniform_int_distribution<std::size_t> len(0, 120);
  const char forms[] = "CCCIOFHE ";
  char form = forms[std::uniform_int_distribution<std::size_t>(0, 8)(rng)];
  int kind = pct(rng);
  std::string line;
  if (kind < 25) {
    line = randomText(rng, len(rng));
  } else if (kind < 65) {
    line = std::string("    +") + form + " " + statementText(rng);
  } else if (kind < 70) {
    line = std::string("       +") + statementText(rng);
  } else if (kind < 73) {
    line = pct(rng) < 50 ? "** COPY FOO" : "**" + randomText(rng, len(rng) % 10);
  } else if (kind < 76) {
    line = std::string(256 + len(rng) % 3, 'L');  // 256 reads whole; longer halts
  } else {
    line = std::string("     ") + form + (pct(rng) < 20 ? "*" : " ") + statementText(rng);
  }
  // Line ends inside a line are data: keep them out so the expected count holds.
  for (std::size_t i = 0; i + 1 < line.size(); ++i)
    if (line[i] == '\r' && line[i + 1] == '\n') line[i + 1] = 'n';
  if (!line.empty() && line.back() == '\r') line.back() = 'r';
  return line;
}

// A file, and what must come out of it: the records read before the first
// halt (a long line or an unended last line) that are no statement lines.
Generated randomFile(std::mt19937& rng) {
  std::uniform_int_distribution<int> lines(0, 200), pct(0, 99);
  Generated g;
  bool halted = false;
  bool dataSection = false;
  int count = lines(rng);
  for (int i = 0; i < count; ++i) {
    std::string line = randomLine(rng);
    g.bytes += line;
    bool last = i == count - 1;
    bool unended = last && pct(rng) < 20;
    if (!unended) g.bytes += "\r\n";
    if (halted) continue;
    if (line.size() > 256 || unended) {
      halted = true;
      continue;
    }
    StmtLine stmt(line);
    EXPTAB(stmt);
    bool dataLine = stmt.get(1, 2) == "**";
    if (dataLine) dataSection = true;
    bool marked = dataLine ? stmt.get(1, 7) == "** COPY"
                           : !dataSection && (stmt.at(5) == '+' || stmt.at(8) == '+');
    if (!marked) ++g.leastRecords;
  }
  if (pct(rng) < 10) g.bytes += "\x1a";
  return g;
}

class ScanFuzz : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("krv-scanfuzz-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    old_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  fs::path dir_, old_;
};

std::string readFile(const char* name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

long countRecords(const std::string& bytes) {
  long n = 0;
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
    if (bytes[i] == '\r' && bytes[i + 1] == '\n') ++n;
  return n;
}

TEST_F(ScanFuzz, ArbitrarySourceFilesEndCleanlyAndLoseNoLine) {
  std::mt19937 rng(19870521);
  for (int round = 0; round < 150; ++round) {
    {
      // A library with one member, so that some statements are macro calls.
      KeyedFile library;
      ASSERT_EQ(library.create("MACROS"), 0);
      std::string rec(96, ' ');
      rec.replace(0, 12, "    +C FOO M");
      rec.replace(80, 12, "FOO     0001");
      ASSERT_EQ(library.add(rec), 0);
      ASSERT_EQ(library.close(), 0);
    }
    Generated g = randomFile(rng);
    std::ofstream("SOURCE.DAT", std::ios::binary) << g.bytes;
    std::FILE* console = std::tmpfile();
    {
      ScreenFile screen(fileno(console));
      HaltPrompt halt(screen, [] { return std::optional<unsigned char>(); });
      EXPECT_EQ(runScan(screen, halt), 0);
    }
    std::fclose(console);
    std::string out = readFile("RPGPGM.DAT");
    ASSERT_FALSE(out.empty()) << "round " << round;
    EXPECT_EQ(out.back(), '\x1a') << "round " << round;
    EXPECT_GE(countRecords(out), g.leastRecords) << "round " << round;
  }
}

}  // namespace
}  // namespace krv
