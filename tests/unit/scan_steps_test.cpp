// Phase one at the record level: the details of the fix-ups and directives
// that whole-program cases do not reach easily.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scan/directives.h"
#include "scan/emitline.h"
#include "scan_fixture.h"

namespace krv::scan {
namespace {

using testing::columns;
using testing::ScanHarness;
using Lines = std::vector<std::string>;

TEST(TokenAsNumber, DigitsLoseLeadingZerosAndTheTenthCharacter) {
  // One state serves all rows, so their order matters. A token without a digit falls back on the
  // last number of its own slot: the final row gets 6789 from slot 3, although slot 4 was used in
  // between.
  DirectiveState d;
  struct Row {
    int slot;
    const char* token;
    const char* want;
  } rows[] = {
      {3, "AB", "    "},  // no number yet for slot 3
      {3, "5", "   5"},     {3, "0015", "  15"},       {3, "000", "   0"},
      {3, "12345", "2345"}, {3, "1234567890", "6789"},  // the tenth character is dropped first
      {4, "7", "   7"},     {4, "X", "   7"},  // no digit: the last number of the same slot
      {3, "X", "6789"},
  };
  // The result is right-aligned in four characters, and of a longer number the last four digits
  // remain. For 1234567890 the tenth character goes first, which leaves 123456789 and then 6789.
  for (const Row& r : rows)
    EXPECT_EQ(tokenAsNumber(d, r.slot, analyser::Token(r.token)).text(), r.want) << r.token;
}

TEST(Substitution, OnlyTheFirstAmpersandFromTheStartColumn) {
  // Both values have six characters, as long as the words they replace, so nothing in the line
  // moves. An unknown word such as &X uses up the search, and the &PGMID behind it stays. In
  // column 75 the word just fits, ending in 80.
  LineState l;
  l.programId.set(1, 6, "MYPROG");
  l.runDate.set(1, 6, "111423");
  struct Row {
    std::string in;
    int from;
    std::string want;
  } rows[] = {
      {columns({{33, "&PGMID"}}), 7, columns({{33, "MYPROG"}})},
      {columns({{33, "&CDATE &PGMID"}}), 7, columns({{33, "111423 &PGMID"}})},
      {columns({{20, "&X"}, {33, "&PGMID"}}), 7, columns({{20, "&X"}, {33, "&PGMID"}})},
      {columns({{5, "&PGMID"}, {33, "&CDATE"}}), 7, columns({{5, "&PGMID"}, {33, "111423"}})},
      {columns({{75, "&PGMID"}}), 7, columns({{75, "MYPROG"}})},
      {columns({{76, "&PGMID"}}), 7, columns({{76, "&PGMI"}})},  // no room for the word
  };
  for (const Row& r : rows) {
    analyser::StmtLine line(r.in);
    substitutePgmIdAndDate(line.data(), analyser::StmtLine::kSize, r.from, l);
    EXPECT_EQ(std::string(line.trimmed()), r.want) << r.in;
  }
}

TEST(EmitLine, ACommentLineOfEachKindKeepsItsTextAndSetsNothing) {
  ScanHarness h;
  // The file name is set beforehand to a value that none of the lines contains, so that OLDREP or
  // OLD taken from a comment would show.
  h.state().lines.printerFile.set(1, 7, "REPORT");
  Lines want = {
      columns({{6, "C*"}, {28, "DEBUG"}, {33, "OLDREP"}}),
      columns({{6, "C*"}, {18, "KEY"}, {28, "CHAIN"}, {33, "MASTER"}}),
      columns({{6, "C*"}, {28, "READ"}, {33, "INFILE"}}),
      columns({{6, "C*"}, {18, "X"}, {28, "LOKUP"}, {33, "ARR"}}),
      columns({{6, "C*"}, {18, "OLDTAG"}, {28, "ENDSR"}}),
      columns({{6, "C*"}, {18, "SREDIT"}, {28, "BEGSR"}}),
      columns({{6, "C*"}, {28, "EXSR"}, {33, "SRDATE"}}),
      columns({{6, "F*"}, {7, "*OLD"}, {40, "PRINTER"}}),
      columns({{6, "O*"}, {40, "  99"}, {44, "+"}}),
  };
  // The same list is input and expectation, as comments must pass through unchanged. The state is
  // checked afterwards because each line would have set something if its operation or form type
  // had been obeyed; the end position, for one, must not become 99.
  Lines out = h.run(want);
  EXPECT_EQ(out, want);
  ScanState& s = h.state();
  EXPECT_EQ(s.lines.ctlLevel.text(), "  ");
  EXPECT_EQ(s.lines.printerFile.text(), "REPORT ");
  EXPECT_EQ(s.lines.specType, 'I');
  EXPECT_EQ(s.lines.endPos.text(), "0001");
  // Index 0 belongs to SREDIT and index 4 to SRDATE, both of which are named in the comment lines
  // above.
  EXPECT_FALSE(s.library.defined[0]);
  EXPECT_FALSE(s.library.called[4]);
}

TEST(EmitLine, LibrarySubroutineMarksFromOrdinaryAndGeneratedLines) {
  ScanHarness h;
  // An ordinary EXSR, one made from a "+C" statement, and both forms of BEGSR are run together.
  // Calls and definitions are marked separately: SRSCAN sets called[1] and SRDATE called[4],
  // SREDIT sets defined[0] and SRPLCE defined[7]. SRXYZ sets no mark.
  h.run({columns({{6, "C"}, {28, "EXSR"}, {33, "SRSCAN"}}),
         columns({{5, "+C"}, {8, "EXSR SRDATE"}}), columns({{6, "C"}, {28, "EXSR"}, {33, "SRXYZ"}}),
         columns({{6, "C"}, {18, "SREDIT"}, {28, "BEGSR"}}),
         columns({{5, "+C"}, {8, "SRPLCE BEGSR"}})});
  const LibraryMarks& m = h.state().library;
  std::array<bool, 8> called{false, true, false, false, true, false, false, false};
  std::array<bool, 8> defined{true, false, false, false, false, false, false, true};
  EXPECT_EQ(m.called, called);
  EXPECT_EQ(m.defined, defined);
}

TEST(EmitLine, AGeneratedCommentLineGetsNoOperationRuleNorControlLevel) {
  ScanHarness h;
  ScanState& s = h.state();
  s.lines.printerFile.set(1, 7, "REPORT");
  s.lines.programId.set(1, 6, "MYPROG");
  s.lines.ctlLevel.set(1, 2, "L1");
  s.pass.lineNumber = 5;
  // The "*" in column 7 must keep L1 and the file name REPORT out of this line, yet &PGMID is
  // still replaced.
  analyser::CalcLine note(columns({{7, "*"}, {9, "A NOTE"}, {28, "DEBUG &PGMID"}}));
  emitLine(s, note);
  // The same operation without the "*" serves as the contrast: it gets L1 in columns 7-8 and
  // REPORT in column 33.
  analyser::CalcLine debug(columns({{28, "DEBUG"}}));
  emitLine(s, debug);
  EXPECT_EQ(h.run({}), (Lines{columns({{1, "0005-C*"}, {9, "A NOTE"}, {28, "DEBUG MYPROG"}}),
                              columns({{1, "0005-CL1"}, {28, "DEBUG"}, {33, "REPORT"}})}));
}

TEST(Directives, LokupIndexIsCutToTheArrayTokensTenCharacters) {
  // Each statement yields two lines under its own source number: one that sets the index to 1,
  // then the LOKUP. The order matters, since the search starts from that index.
  ScanHarness h;
  Lines out = h.run({columns({{5, "+C"}, {8, "SRCH LOKUP ARRAYNAME1 USING IX"}}),
                     columns({{5, "+C"}, {8, "SRCH LOKUP ARRAYNAMEX USING INDEX1"}})});
  // A ten-character array name has no blank for the index: it stays as it is.
  EXPECT_EQ(
      out,
      (Lines{
          columns({{1, "0001-C"}, {28, "Z-ADD1"}, {43, "IX"}}),
          columns({{1, "0001-C"}, {18, "SRCH"}, {28, "LOKUP"}, {33, "ARRAYNAME1"}, {58, "L9"}}),
          columns({{1, "0002-C"}, {28, "Z-ADD1"}, {43, "INDEX1"}}),
          columns({{1, "0002-C"}, {18, "SRCH"}, {28, "LOKUP"}, {33, "ARRAYNAMEX"}, {58, "L9"}})}));
}

TEST(Directives, AStatementNamingAMemberIsACallEvenWhenItIsDs) {
  ScanHarness h;
  // With this record in the library the name DS is a call. Without it, the same statement
  // describes a field.
  h.addRecord("DS", 1, columns({{6, "I"}, {53, "&1"}}));
  Lines out = h.run({columns({{5, "+I"}, {8, "DS AMT 5"}})});
  // The call stays as a comment, and the member's line takes AMT as &1.
  EXPECT_EQ(out,
            (Lines{columns({{6, "I*"}, {8, "DS AMT 5"}}), columns({{1, "0001/I"}, {53, "AMT"}})}));
}

TEST(Directives, AFieldStatementWithoutANumberTakesTheSlotsLastNumber) {
  ScanHarness h;
  // The input line ends at 10, so AMT with length 5 gets 10 + 1 = 11 as its start and 10 + 5 = 15
  // as its end. The order of the three lines is needed: the last one borrows that 15.
  Lines out = h.run({columns({{6, "I"}, {48, "  10"}}), columns({{5, "+I"}, {8, "DS AMT 5"}}),
                     columns({{5, "+I"}, {8, "DD QTY 1 X"}})});
  // DD QTY 1 X: token 4 is no number, so the "to" is the last number that
  // slot 4 gave (15, from the DS before it).
  EXPECT_EQ(out, (Lines{columns({{6, "I"}, {48, "  10"}}),
                        columns({{6, "I"}, {44, "  11  15"}, {53, "AMT"}}),
                        columns({{6, "I"}, {44, "   1  15"}, {53, "QTY"}})}));
}

}  // namespace
}  // namespace krv::scan
