/*
 * Checks that EXPTAB replaces tabs with blanks, in place, within an 80-column statement line, so
 * that fixed-column text lands where an editor with stops every eight columns would show it.
 */
#include "scan/exptab.h"

#include <gtest/gtest.h>

#include <string>

#include "scan_fixture.h"

namespace krv::scan {
namespace {

using testing::columns;

// Stops stand at columns 9, 17, 25 and so on. In "12345678\t\tX" the first tab is already at
// column 9, so it fills 9-16, the second fills 17-24, and X lands in 25.
TEST(Exptab, TabsMoveTheNextCharacterToTheNextStopOfEight) {
  struct Row {
    const char* what;
    std::string in;
    std::string want;  // without trailing blanks
  } rows[] = {
      {"no tab", "     C           A         ADD  B", "     C           A         ADD  B"},
      {"tab in column 1", "\tTEXT", columns({{9, "TEXT"}})},
      {"AB, tab, C", "AB\tC", "AB      C"},
      {"a tab at a stop writes eight blanks", "12345678\t\tX",
       columns({{1, "12345678"}, {25, "X"}})},
      {"tab then blanks only", "     C*\t   ", "     C*"},
      {"other control characters stay", "\x01\t\x7f\xe9", columns({{1, "\x01"}, {9, "\x7f\xe9"}})},
      {"blank line", "", ""},
      {"text pushed beyond column 80 is lost", "\t\t\t\t\t\t\t\t\tABCDEFGHIJ",
       columns({{73, "ABCDEFGH"}})},
      {"a tab past column 72 fills to the end", std::string(75, 'X') + "\tY", std::string(75, 'X')},
  };
  for (const Row& r : rows) {
    analyser::StmtLine line(r.in);
    EXPTAB(line);
    EXPECT_EQ(std::string(line.trimmed()), r.want) << r.what;
  }
}

TEST(Exptab, OnlyTheEightyColumnsOfTheLineAreExamined) {
  // A tab beyond column 80 of the record is not part of stmtLine at all.
  std::string record = std::string(80, 'A') + "\tB";
  // The record has 82 characters; the line takes the first 80, so neither the tab nor the B
  // reaches EXPTAB.
  analyser::StmtLine line(record);
  EXPTAB(line);
  EXPECT_EQ(line.text(), std::string(80, 'A'));
}

}  // namespace
}  // namespace krv::scan
