#include "scan/intermediate.h"

#include <gtest/gtest.h>

#include <string>

#include "scan_fixture.h"

namespace krv::scan {
namespace {

using testing::columns;

std::string trimmed(const recfile::Record& rec) {
  return std::string(rec.trimmed());
}

// Writers hand on the columns up to kFormWidth alone: every form, at its
// widest, leaves the rest of the record blank.
TEST(RecordForms, NoFormGoesPastItsWidth) {
  analyser::StmtLine full(std::string(80, 'X'));
  analyser::CalcLine calc(std::string(74, 'Y'));
  RecordContext member;
  member.lineNumber = 9999;
  member.expanding = true;
  OutputFieldLine field;
  field.polarity = 'N';
  field.indicator = Columns<2>("99");
  field.reference = Columns<10>("ABCDEFGHIJ");
  field.editCode = 'Z';
  field.blankAfter = 'B';
  field.endPosition = 9999;
  field.constant = Columns<26>(std::string(26, 'K'));
  const recfile::Record forms[] = {
      sourceForm(full, {}),           sourceForm(full, member),
      generatedForm(calc, member),    generatedOutputForm(field, 9999),
      errorForm('C', 99, 9999, "L9"), errorForm('I', 99, 9999, "L9"),
      errorForm('O', 99, 9999, "L9"),
  };
  for (const recfile::Record& r : forms) {
    EXPECT_TRUE(allBlank(r.get(kFormWidth + 1, recfile::Record::kSize))) << r.trimmed();
    EXPECT_EQ(formText(r), r.get(1, kFormWidth));
  }
}

// A writer hands on a line as it stands wherever its source form would be
// the line itself, and only there.
TEST(RecordForms, TheSourceFormIsTheLineExactlyWhereSaid) {
  analyser::StmtLine line("12345C           A         ADD  B         C");
  for (int bits = 0; bits < 16; ++bits) {
    RecordContext ctx;
    ctx.lineNumber = 42;
    ctx.blockVerb = bits & 1;
    ctx.expanding = bits & 2;
    ctx.dataSection = bits & 4;
    ctx.controlRecord = bits & 8;
    EXPECT_EQ(sourceFormIsLine(ctx), sourceForm(line, ctx).get(1, 80) == line.text()) << bits;
  }
}

TEST(RecordForms, SourceFormKeepsPositionsOneToFiveOutsideMembers) {
  analyser::StmtLine line("12345C           A         ADD  B         C");
  RecordContext ctx;
  ctx.lineNumber = 7;
  EXPECT_EQ(trimmed(sourceForm(line, ctx)), "12345C           A         ADD  B         C");
  ctx.dataSection = true;
  ctx.expanding = true;  // no member marks in the data section
  EXPECT_EQ(trimmed(sourceForm(line, ctx)), "12345C           A         ADD  B         C");
}

TEST(RecordForms, SourceFormInsideAMemberCarriesTheRecordNumberAndSlash) {
  analyser::StmtLine line("12345C           A         ADD  B         C");
  RecordContext ctx;
  ctx.lineNumber = 12;
  ctx.expanding = true;
  EXPECT_EQ(trimmed(sourceForm(line, ctx)), "0012/C           A         ADD  B         C");
  ctx.blockVerb = true;  // a structured statement keeps its "+"
  EXPECT_EQ(trimmed(sourceForm(analyser::StmtLine("    +C IF A EQ B"), ctx)), "0012+C IF A EQ B");
  // marked in column 8, it gets the "+" in position 5 that phase two looks for
  EXPECT_EQ(trimmed(sourceForm(analyser::StmtLine("     C +IF A EQ B"), ctx)), "0012+C +IF A EQ B");
  ctx.expanding = false;
  EXPECT_EQ(trimmed(sourceForm(analyser::StmtLine("1234XC +ENDIF"), ctx)), "1234+C +ENDIF");
  ctx.expanding = true;
  ctx.blockVerb = false;
  ctx.controlRecord = true;  // called from a "//" record: positions 1-4 stay
  EXPECT_EQ(trimmed(sourceForm(line, ctx)), "1234/C           A         ADD  B         C");
}

TEST(RecordForms, GeneratedFormNumbersEveryLine) {
  analyser::CalcLine line(columns({{5, "-C"}, {18, "B"}, {28, "ADD"}, {33, "A"}, {43, "B"}}));
  RecordContext ctx;
  ctx.lineNumber = 10042;  // counts modulo 10000
  EXPECT_EQ(trimmed(generatedForm(line, ctx)),
            columns({{1, "0042-C"}, {18, "B"}, {28, "ADD"}, {33, "A"}, {43, "B"}}));
  ctx.expanding = true;
  EXPECT_EQ(trimmed(generatedForm(line, ctx)),
            columns({{1, "0042/C"}, {18, "B"}, {28, "ADD"}, {33, "A"}, {43, "B"}}));
  // Columns 75-80 of a generated line stay blank whatever calcLine held.
  EXPECT_EQ(generatedForm(line, ctx).get(75, 80), "      ");
}

TEST(RecordForms, GeneratedOutputFormLetsTheCodesAndEndOverwriteTheReference) {
  OutputFieldLine f;
  f.reference.set(1, 10, "AMT,01");
  f.endPosition = 15;
  EXPECT_EQ(trimmed(generatedOutputForm(f, 7)),
            columns({{1, "0007-O"}, {32, "AMT,01"}, {40, "  15"}}));
  f.polarity = 'N';
  f.indicator.set(1, 2, "51");
  f.reference.set(1, 10, "ABCD,03");  // only the first digit of the index has room
  f.editCode = 'J';
  f.blankAfter = 'B';
  f.endPosition = 1234;
  EXPECT_EQ(trimmed(generatedOutputForm(f, 7)),
            columns({{1, "0007-O"}, {23, "N51"}, {32, "ABCD,0JB1234"}}));
  OutputFieldLine constant;
  constant.constant.set(1, 26, "'/'");
  constant.endPosition = 17;
  EXPECT_EQ(trimmed(generatedOutputForm(constant, 7)), columns({{1, "0007-O"}, {40, "  17 '/'"}}));
}

TEST(RecordForms, ErrorFormVariants) {
  EXPECT_EQ(trimmed(errorForm('C', 16, 42, "L1")),
            columns({{1, "K R VCL1"}, {28, "MOVE 'ERR# 116'#0042"}}));
  EXPECT_EQ(trimmed(errorForm('C', 2, 100, "  ")),
            columns({{1, "K R VC"}, {28, "MOVE 'ERR# 102'#0100"}}));
  EXPECT_EQ(trimmed(errorForm('I', 16, 42, "L1")), columns({{1, "K R VI"}, {44, "#1169999#0042"}}));
  EXPECT_EQ(trimmed(errorForm('O', 16, 42, "L1")),
            columns({{1, "K R VO"}, {32, "#0042"}, {40, "9999 'ERR# 116'"}}));
}

}  // namespace
}  // namespace krv::scan
