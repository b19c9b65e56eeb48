// Whole SOURCE.DAT files of arbitrary bytes through krvscan, in a scratch
// directory: control characters, 8-bit bytes, NUL bytes, lone CR and LF,
// long lines and statement-like text with every directive. The run must
// end (a halt without keys ends it), RPGPGM.DAT must be closed with its
// Ctrl-Z, and no line may vanish without a halt or an error report: every
// record that is no statement line and is not stored in a macro definition
// comes out as at least one record.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "analyser/analyser.h"
#include "recfile/keyedfile.h"
#include "scan/exptab.h"
#include "scan/scanpass.h"
#include "tests/unit/keyed_testkit.h"
#include "tests/unit/scratch_dir.h"

namespace krv::scan {
namespace {

namespace fs = std::filesystem;

const char* const kWords[] = {
    "IF",    "ELSE",    "ENDIF",      "SELECT",   "CASE",     "ENDSEL",
    "LOOP",  "ENDLOOP", "DO",         "ENDDO",    "EXITIF",   "ADD",
    "Z-ADD", "MOVE",    "COMP",       "COMPL",    "LOKUP",    "CHAIN",
    "READ",  "SETON",   "SETOF",      "EXCPT",    "BEGSR",    "ENDSR",
    "SAVE",  "LEVEL",   "USING",      "DS",       "DD",       "MEND",
    "MACRO", "COPY",    "FOO",        "EOF-50",   "EQ",       "AND",
    "OR",    "ANDDO",   "TO",         "P",        "B",        "5",
    "12",    "2",       "5.2H",       "50",       "&PGMID",   "&CDATE",
    "EXSR",  "SREDIT",  "DEBUG",      "DSPLY",    "'A'",      "'ABCDEFGHIJK",
    ".",     ",",       "PREFIX-X",   "SELECT-I", "EXITDO",   "TAB",
    "ARR",   "X",       "\t",         "\xff",     "&1",       "?2",
    "&9X",   "A&3",     "'A B'",      "USING",    "*",        "PREFIX-Y",
    "TAB",   "COPY",    "ABCDEFGHIJ", "'AB'",     "SELECT-O", "SELECT-A"};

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
    line = pct(rng) < 50 ? (pct(rng) < 50 ? "** COPY FOO" : "** COPY TAB A B")
                         : "**" + randomText(rng, len(rng) % 10);
  } else if (kind < 76) {
    line = std::string(256 + len(rng) % 3, 'L');  // 256 reads whole; longer halts
  } else if (kind < 80) {
    // A line of a repeated output group: a head or a field line.
    line = std::string(80, ' ');
    line.replace(5, 1, "O");
    line.replace(22, 3, pct(rng) < 50 ? "N50" : " 99");
    line.replace(31, 5, pct(rng) < 30 ? "GEN03" : (pct(rng) < 50 ? "AMT  " : "     "));
    line.replace(39, 4, std::to_string(1000 + pct(rng) * 9).substr(1));
    line.replace(43, 1, "+");
    line.replace(44, 3, pct(rng) < 50 ? "'/'" : "&1 ");
  } else {
    line = std::string("     ") + form + (pct(rng) < 20 ? "*" : " ") + statementText(rng);
  }
  return line;
}

// A file: lines of every sort, or now and then bytes without any order.
std::string randomFile(std::mt19937& rng) {
  std::uniform_int_distribution<int> lines(0, 200), pct(0, 99);
  std::uniform_int_distribution<std::size_t> rawLength(0, 20000);
  if (pct(rng) < 10) {
    std::string bytes = randomText(rng, rawLength(rng));
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 1 + rawLength(rng) % 300) {
      bytes[i] = '\r';
      bytes[i + 1] = '\n';
    }
    return bytes;
  }
  std::string bytes;
  int count = lines(rng);
  for (int i = 0; i < count; ++i) {
    bytes += randomLine(rng);
    if (i < count - 1 || pct(rng) < 80) bytes += "\r\n";
  }
  if (pct(rng) < 10) bytes += "\x1a";
  return bytes;
}

// The words of a line as the analyser cuts them: the whole statement, or
// only the first word as a definition body line is read.
struct Words {
  analyser::ErrorSlot errors;
  analyser::LineQueue queue{errors, [](analyser::CalcLine&) {}};
  analyser::Analysis stmt;
  analyser::BuildResult built;
  analyser::Analyser a{errors, queue, stmt, built};

  const analyser::Analysis& of(const analyser::StmtLine& line, bool firstOnly) {
    errors.clear();
    analyser::analyseStatement(
        a, {.line = line, .shortStart = line.get(1, 2) == "**", .firstTokenOnly = firstOnly});
    return stmt;
  }
};

// The records RPGPGM.DAT must hold at least: the lines read before the
// first halt (a line longer than 256 or an unended last line) that are no
// statement lines, each of which comes out as a record or an error echo.
// A macro definition writes nothing for its lines, so the bound leaves out
// every line from a statement whose second word is MACRO (a superset of the
// statements that start a definition) to the next line whose first word is
// MEND (exactly the line that ends one, or later when the definition ended
// at an error 11, which only leaves more lines out).
long leastRecords(const std::string& bytes) {
  Words words;
  long least = 0;
  bool dataSection = false;
  bool defining = false;
  std::size_t at = 0;
  for (;;) {
    std::size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) break;  // the rest is empty, Ctrl-Z or a halt
    std::string line = bytes.substr(at, end - at);
    at = end + 2;
    if (line.size() > 256) break;
    analyser::StmtLine stmt(line);
    EXPTAB(stmt);
    bool dataLine = stmt.get(1, 2) == "**";
    if (defining) {
      if (sameLeading(words.of(stmt, true).slot(1).text(), "MEND", 10)) defining = false;
      continue;
    }
    if (dataLine) dataSection = true;
    bool marked = dataLine ? stmt.get(1, 7) == "** COPY"
                           : !dataSection && (stmt.at(5) == '+' || stmt.at(8) == '+');
    if (marked && !dataLine && sameLeading(words.of(stmt, false).slot(2).get(1, 8), "MACRO", 8))
      defining = true;
    if (!marked) ++least;
  }
  return least;
}

class ScanFuzz : public ::testing::Test {
 protected:
  // Destroyed in reverse: the old working directory comes back first.
  testkit::ScratchDir scratch_;
  testkit::InsideDir inside_{scratch_.path()};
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
  for (int round = 0; round < 300; ++round) {
    {
      // A library whose members calls in the source expand: FOO calls
      // itself (error 20 one level down), TAB has references of both kinds
      // in every place, a nested call and a data part.
      ASSERT_EQ(
          testkit::writeMembers(
              "MACROS",
              {
                  {"FOO     0001", "    +C FOO M"},
                  {"TAB     0001", "    +A TAB MACRO &1 X PREFIX-Q SELECT-C"},
                  {"TAB     0002", "     C&1 &2&3      ?1 ADD &4X     &5        &6?7  &8 &9"},
                  {"TAB     0003", "    +C FOO &1 &2"},
                  {"TAB     0004", "     O                         &1AMT     &2  15 '&3'"},
                  {"TAB     0005", "     I                                       1   5 &1ABC"},
                  {"TAB     0006", "    +C MEND"},
                  {"TAB     0007", "**"},
                  {"TAB     0008", "&1&2&3&4&5&6&7&8&9 ?1 DATA"},
                  {"TAB     0009", "$$$"},
              }),
          0);
    }
    std::string bytes = randomFile(rng);
    std::ofstream("SOURCE.DAT", std::ios::binary) << bytes;
    std::FILE* console = std::tmpfile();
    {
      recfile::ScreenFile screen(fileno(console));
      recfile::HaltPrompt halt(screen, [] { return std::optional<unsigned char>(); });
      EXPECT_EQ(runScan(screen, halt), 0);
    }
    std::fclose(console);
    std::string out = readFile("RPGPGM.DAT");
    ASSERT_FALSE(out.empty()) << "round " << round;
    EXPECT_EQ(out.back(), '\x1a') << "round " << round;
    EXPECT_GE(countRecords(out), leastRecords(bytes)) << "round " << round;
  }
}

}  // namespace
}  // namespace krv::scan
