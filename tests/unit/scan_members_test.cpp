// Members: parameter substitution by the table of its placement cases, the
// prefix and the form-type selection, and the definition and call steps
// at the record level (MACROS records stored, lines written, errors).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "scan/members.h"
#include "scan_fixture.h"

namespace krv::scan {
namespace {

using testing::columns;
using testing::Piece;
using testing::ScanHarness;
using Lines = std::vector<std::string>;

// Values fill the slots from the front, so the first one stands for &1 and the second for &2.
// Slots without a value keep the default token. The list must not be longer than Params has slots,
// as the index is not checked here.
Params params(std::initializer_list<std::string_view> values) {
  Params p;
  std::size_t k = 0;
  for (std::string_view v : values) p[k++] = analyser::Token(v);
  return p;
}

// One row of the table: the source line, the parameter slots, the line wanted afterwards and the
// column where the search begins. Start is 7 unless a row names it; the data section row passes 1,
// because there a reference may stand in columns 1-6 too.
struct SubstitutionCase {
  const char* what;
  std::string line;
  Params values;
  std::string expected;
  int start = 7;
};

// Each row is worked out in columns. With &1 in 33-34, X in 37 and the value ABCDEFG, the value
// takes 33-39, column 40 stays blank and X lands in 41. With "&1X" and FIELD1 the value takes
// 33-38, the glued X goes to 39, and RES can return to 43. Had RES stood in 38, only two blanks
// would lie before it, so it keeps the whole shift of 6 - 2 = 4 and ends in 42.
TEST(Substitution, EveryPlacementCase) {
  const SubstitutionCase cases[] = {
      {"short values start where their references began",
       columns({{28, "MOVE"}, {33, "&1"}, {43, "&2"}}), params({"A", "B"}),
       columns({{28, "MOVE"}, {33, "A"}, {43, "B"}})},
      {"a longer value after which a blank stood pushes the rest, one blank kept",
       columns({{33, "&1"}, {37, "X"}}), params({"ABCDEFG"}),
       columns({{33, "ABCDEFG"}, {41, "X"}})},
      {"a value that fills the room exactly, the next field touching it",
       columns({{33, "&1"}, {36, "X"}}), params({"ABC"}), columns({{33, "ABC"}, {37, "X"}})},
      {"a value of ten that fills ten blank columns", columns({{33, "&1"}, {45, "Z"}}),
       params({"ABCDEFGHIJ"}), columns({{33, "ABCDEFGHIJ"}, {45, "Z"}})},
      {"glued text follows a longer value; the fields after it come back",
       columns({{33, "&1X"}, {43, "RES"}}), params({"FIELD1"}),
       columns({{33, "FIELD1X"}, {43, "RES"}})},
      {"glued text follows a longer value; too few blanks after it to come back",
       columns({{33, "&1X"}, {38, "RES"}}), params({"FIELD1"}),
       columns({{33, "FIELD1X"}, {42, "RES"}})},
      {"a literal glued to text is not realigned", columns({{33, "&1X"}, {43, "RES"}}),
       params({"'AB'"}), columns({{33, "'AB'X"}, {45, "RES"}})},
      {"the same with a word of four is realigned", columns({{33, "&1X"}, {43, "RES"}}),
       params({"ABCD"}), columns({{33, "ABCDX"}, {43, "RES"}})},
      {"a value of two fills a glued reference exactly", columns({{33, "&1X"}, {43, "RES"}}),
       params({"AB"}), columns({{33, "ABX"}, {43, "RES"}})},
      {"a value of one moves the glued text and the rest left", columns({{33, "&1X"}, {43, "RES"}}),
       params({"A"}), columns({{33, "AX"}, {42, "RES"}})},
      {"a literal counts up to its closing apostrophe", columns({{33, "&1"}, {37, "X"}}),
       params({"'A B'"}), columns({{33, "'A B'"}, {39, "X"}})},
      {"\"*\" removes the reference", columns({{28, "MOVE"}, {33, "&1"}, {43, "X"}}), params({"*"}),
       columns({{28, "MOVE"}, {43, "X"}})},
      {"a blank slot removes the reference", columns({{33, "&1"}, {43, "&2"}}), params({"", "B"}),
       columns({{43, "B"}})},
      {"the first marker found is the only one substituted", columns({{33, "&1"}, {43, "?2"}}),
       params({"A", "B"}), columns({{33, "A"}, {43, "?2"}})},
      {"a question mark as the first marker", columns({{33, "?1"}, {43, "&2"}, {53, "?2"}}),
       params({"A", "B"}), columns({{33, "A"}, {43, "&2"}, {53, "B"}})},
      {"a marker without a digit 1-9 is no reference",
       columns({{33, "&X"}, {38, "&0"}, {43, "&1"}}), params({"A"}),
       columns({{33, "&X"}, {38, "&0"}, {43, "A"}})},
      {"a value holding a marker is not substituted again", columns({{33, "&1"}}), params({"&1"}),
       columns({{33, "&1"}})},
      {"a pushed reference is found where it went", columns({{33, "&1"}, {36, "&2"}}),
       params({"ABCDE", "XY"}), columns({{33, "ABCDE"}, {39, "XY"}})},
      {"what is pushed beyond column 80 is lost", columns({{60, "&1"}, {64, "WXYZ"}, {73, "PQ"}}),
       params({"ABCDEFGHIJ"}), columns({{60, "ABCDEFGHIJ"}, {71, "WXYZ"}, {80, "P"}})},
      {"a reference in columns 73-74 has one column of room", columns({{73, "&1"}}),
       params({"ABC"}), columns({{73, "ABC"}})},
      {"references before column 7 stay outside the data section", columns({{1, "&1"}, {9, "&1"}}),
       params({"A"}), columns({{1, "&1"}, {9, "A"}})},
      {"the data section substitutes from column 1", columns({{1, "&1"}, {9, "&1"}}), params({"A"}),
       columns({{1, "A"}, {9, "A"}}), 1},
      {"a reference pushed beyond column 73 is taken once, its value not searched again",
       columns({{70, "&2"}, {76, "&1"}}), params({"&1", "B"}), columns({{70, "B"}, {76, "&1"}})},
      {"a reference after column 74 stays", columns({{75, "&1"}}), params({"A"}),
       columns({{75, "&1"}})},
  };
  // Each row gets a fresh line, so no row depends on one before it. The expectation does not stop
  // the loop, and the message carries the row's description and its input, since the place of a
  // failure is the same for all rows.
  for (const SubstitutionCase& c : cases) {
    analyser::StmtLine line(c.line);
    substituteParameters(line, c.values, c.start);
    EXPECT_EQ(std::string(line.trimmed()), c.expected) << c.what << "\n  in:  " << c.line;
  }
}

TEST(Substitution, AnyLineAndAnyValuesEndWithinTheLine) {
  // Lines crowded with markers, digits and text, values of every length
  // (literals too): the substitution ends, stays within 80 columns, and a
  // line without a marker in columns 7-74 is left as it was.
  std::mt19937 rng(4711);
  // Markers and apostrophes are frequent on purpose, so that references follow one another
  // closely, stand at the edges of the searched range and receive literals with and without a
  // closing apostrophe.
  const char alphabet[] = "&?&?123456789 0AB'  *";
  // The array holds 21 characters and the terminating zero, so sizeof gives 22 and the last index
  // that may be drawn is 20. With sizeof - 1 as the bound the zero byte could get into a line.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 2);
  // Length 0 leaves a slot blank and 10 fills a token to its last position. The second
  // distribution is a coin toss between the two start columns in use, 1 and 7.
  std::uniform_int_distribution<int> length(0, 10), start(0, 1);
  for (int round = 0; round < 20000; ++round) {
    analyser::StmtLine line;
    // All 80 columns are filled, including those outside the searched range, so pushed text has
    // something to push over the end of the line.
    for (int col = 1; col <= analyser::StmtLine::kSize; ++col) line.put(col, alphabet[pick(rng)]);
    Params values;
    for (analyser::Token& v : values) {
      int n = length(rng);
      for (int i = 1; i <= n; ++i) v.put(i, alphabet[pick(rng)]);
    }
    // The copy has to be taken before the call, because the substitution changes the line in
    // place.
    analyser::StmtLine before = line;
    int from = start(rng) ? 1 : 7;
    substituteParameters(line, values, from);
    bool marker = false;
    // The search for a marker reads the copy, not the result, since a value may itself bring "&"
    // or "?" into the line. Column 74 is included: a marker there is enough to drop the demand
    // that the line be unchanged.
    for (int col = from; col <= 74; ++col) marker |= before.at(col) == '&' || before.at(col) == '?';
    if (!marker) {
      EXPECT_EQ(line, before);
    }
  }
}

// A plain value is measured by its characters; one that begins with an apostrophe is measured up
// to its closing apostrophe, blanks inside included, so 'A B' gives 5. Without a closing
// apostrophe the whole token of ten counts. The substitution cases rest on these lengths, for
// instance when X moves to column 39 behind a literal of five.
TEST(Substitution, ValueLength) {
  EXPECT_EQ(valueLength(analyser::Token("A")), 1);
  EXPECT_EQ(valueLength(analyser::Token("FIELD1")), 6);
  EXPECT_EQ(valueLength(analyser::Token("ABCDEFGHIJ")), 10);
  EXPECT_EQ(valueLength(analyser::Token("'AB'")), 4);
  EXPECT_EQ(valueLength(analyser::Token("'A B'")), 5);
  EXPECT_EQ(valueLength(analyser::Token("'ABCDEFGHI")), 10);  // no closing apostrophe
}

// The prefix overwrites the first character of the field name and does not lengthen it: CUSTNO
// becomes XUSTNO. The name is looked for in column 53 on input lines and in column 32 on output
// lines, and one of three characters stays as it is. Calculation lines, comments with "*" in
// column 7 and lines with "+" in column 5 or 8 are left alone. For a group head the "+" in column
// 44 decides: GEN02 with it is kept, GEN02 without it is taken for a field name and becomes XEN02.
TEST(Prefix, FieldNamesOfFourCharactersOrMore) {
  struct Case {
    std::string line;
    char type;
    std::string expected;
  } cases[] = {
      {columns({{6, "I"}, {53, "CUSTNO"}}), 'I', columns({{6, "I"}, {53, "XUSTNO"}})},
      {columns({{6, "I"}, {53, "CUS"}}), 'I', columns({{6, "I"}, {53, "CUS"}})},
      {columns({{6, "O"}, {32, "NAME"}}), 'O', columns({{6, "O"}, {32, "XAME"}})},
      {columns({{6, "O"}, {32, "NAM"}}), 'O', columns({{6, "O"}, {32, "NAM"}})},
      {columns({{6, "C"}, {32, "NAME"}, {53, "CUSTNO"}}), 'C',
       columns({{6, "C"}, {32, "NAME"}, {53, "CUSTNO"}})},
      {columns({{6, "O*"}, {32, "NAME"}}), 'O', columns({{6, "O*"}, {32, "NAME"}})},
      {columns({{5, "+O"}, {32, "NAME"}}), 'O', columns({{5, "+O"}, {32, "NAME"}})},
      {columns({{6, "O"}, {8, "+"}, {32, "NAME"}}), 'O',
       columns({{6, "O"}, {8, "+"}, {32, "NAME"}})},
      {columns({{6, "A"}, {32, "NAME"}}), 'O', columns({{6, "A"}, {32, "NAME"}})},
      // an output group's head keeps GEN; its field lines get the prefix
      {columns({{6, "O"}, {32, "GEN02"}, {42, "10+"}}), 'O',
       columns({{6, "O"}, {32, "GEN02"}, {42, "10+"}})},
      {columns({{6, "O"}, {32, "AMTS"}, {42, "15+"}}), 'O',
       columns({{6, "O"}, {32, "XMTS"}, {42, "15+"}})},
      {columns({{6, "O"}, {32, "GEN02"}, {42, "10"}}), 'O',
       columns({{6, "O"}, {32, "XEN02"}, {42, "10"}})},
  };
  for (const Case& c : cases) {
    analyser::StmtLine line(c.line);
    applyPrefix(line, 'X', c.type);
    EXPECT_EQ(std::string(line.trimmed()), c.expected) << c.line;
  }
  // A blank prefix means that none was given. It must leave the name alone; written like any other
  // prefix it would blank out the C of CUSTNO.
  analyser::StmtLine line(columns({{6, "I"}, {53, "CUSTNO"}}));
  applyPrefix(line, ' ', 'I');
  EXPECT_EQ(line.get(53, 58), "CUSTNO");
}

TEST(Selection, ByFormType) {
  EXPECT_TRUE(selectsLine(' ', 'F'));
  EXPECT_TRUE(selectsLine('C', 'C'));
  EXPECT_FALSE(selectsLine('C', 'I'));
  EXPECT_FALSE(selectsLine('C', 'A'));  // "A" lines go with input and output lines only
  EXPECT_TRUE(selectsLine('I', 'A'));
  EXPECT_TRUE(selectsLine('O', 'A'));
  EXPECT_FALSE(selectsLine('I', 'O'));
  // A taken line keeps its own form type; an "A" line takes the caller's,
  // also when SELECT-I or SELECT-O took it.
  EXPECT_EQ(memberLineType('C', 'C'), 'C');
  // The line's own type wins here although the caller is a C line, so a calculation call that
  // selects input lines still yields input lines.
  EXPECT_EQ(memberLineType('I', 'C'), 'I');
  EXPECT_EQ(memberLineType('A', 'C'), 'C');
  EXPECT_EQ(memberLineType('A', 'O'), 'O');
  EXPECT_EQ(memberLineType('A', ' '), ' ');
}

// The record a definition stores: the line's columns 5-74, then the key.
std::string stored(std::string_view line, std::string_view key) {
  // Only the first 74 columns are taken, which drops the identification in 75-80. Padding to 80
  // comes before the next steps: the key must begin at offset 80, and the four blanks must replace
  // columns 1-4 without shifting what follows. The last resize fills the record up to its 96
  // characters behind the key.
  std::string rec(line.substr(0, std::min<std::size_t>(line.size(), 74)));
  rec.resize(80, ' ');
  rec.replace(0, 4, "    ");
  rec += key;
  rec.resize(96, ' ');
  return rec;
}

// This is the end record of a new member: blank between "$$$" and the key. Where an older record
// is rewritten the old text remains behind the "$$$", so this helper does not fit that case.
std::string endRecord(std::string_view key) {
  std::string rec = "$$$";
  rec.resize(80, ' ');
  rec += key;
  rec.resize(96, ' ');
  return rec;
}

// Three of the four lines read are stored as they come and MEND becomes the fourth record. The key
// is the member name padded to eight characters, then the record number in four digits. In the
// progress text the left number is the source line and the right one the record.
TEST(Definition, StoresTheMacroLineTheBodyAndAnEndRecord) {
  ScanHarness h;
  // The line carries what is treated specially: a number in columns 1-4, a tab between the name
  // and MACRO, and an identification from column 75 on. The first and the last must be gone from
  // the stored record, while the tab must still be there.
  std::string macro = columns({{1, "0010"}, {5, "+C"}, {8, "FOO\tMACRO A"}, {75, "IDENT1"}});
  std::string body1 = columns({{1, "0011"}, {6, "C"}, {28, "MOVE"}, {33, "&1"}, {43, "X"}});
  std::string body2 = columns({{5, "+C"}, {8, "ADD &2 X"}});
  Lines out = h.run({macro, body1, body2, columns({{5, "+C"}, {8, "MEND"}})});
  // A definition goes to the library only, so its lines do not appear in the output.
  EXPECT_TRUE(out.empty());
  const auto& lib = h.library();
  // The assertion ends the test when the count is wrong, because at() would throw on a missing
  // key.
  ASSERT_EQ(lib.size(), 4u);
  // The MACRO line as read (its tab kept), positions 1-4 blank; the body
  // lines after tab expansion; the end record in place of MEND.
  EXPECT_EQ(lib.at("FOO     0001"), stored(macro, "FOO     0001"));
  EXPECT_EQ(lib.at("FOO     0002"), stored(body1, "FOO     0002"));
  EXPECT_EQ(lib.at("FOO     0003"), stored(body2, "FOO     0003"));
  EXPECT_EQ(lib.at("FOO     0004"), endRecord("FOO     0004"));
  // Progress: each record shows the number of the member record stored
  // before it.
  EXPECT_EQ(h.console().substr(h.console().find("0001:")),
            "0001:0000\r0002:0001\r0003:0002\r0004:0003\r");
}

// The new definition needs three records where the old one had five. Records 1 to 3 are rewritten
// under their old keys, and 4 and 5 are neither deleted nor changed, which is why the library
// still counts five.
TEST(Definition, ARedefinitionRewritesInPlaceAndLeavesLongerRemains) {
  ScanHarness h;
  // An earlier definition of five records, with text in 75-80.
  for (int n = 1; n <= 5; ++n) {
    std::string old = columns({{6, "C"}, {8, "OLD LINE " + std::to_string(n)}, {75, "OLDID"}});
    h.addRecord("BAR", n, old);
  }
  // Record 5 is saved before the run, so that it can be compared whole afterwards, key and
  // identification included.
  std::string fifth = h.library().at("BAR     0005");
  h.run({columns({{5, "+C"}, {8, "BAR MACRO"}}), columns({{6, "C"}, {28, "NEW"}}),
         columns({{5, "+C"}, {8, "MEND"}})});
  const auto& lib = h.library();
  ASSERT_EQ(lib.size(), 5u);
  std::string first = lib.at("BAR     0001");
  EXPECT_EQ(first.substr(0, 74),
            analyser::StmtLine(columns({{5, "+C"}, {8, "BAR MACRO"}})).get(1, 74));
  // Offset 74 is column 75. A definition writes columns 1-74 of a record, so the old OLDID is
  // still there in the new first record.
  EXPECT_EQ(first.substr(74, 6), "OLDID ");  // positions the definition does not name are kept
  EXPECT_EQ(lib.at("BAR     0002").substr(0, 80),
            analyser::StmtLine(columns({{6, "C"}, {28, "NEW"}, {75, "OLDID"}})).text());
  // The end record keeps the old line after its "$$$".
  std::string end = lib.at("BAR     0003");
  EXPECT_EQ(end.substr(0, 3), "$$$");
  EXPECT_EQ(end.substr(3, 77),
            analyser::StmtLine(columns({{6, "C"}, {8, "OLD LINE 3"}, {75, "OLDID"}})).get(4, 80));
  // Offset 7 is column 8, where the old text began. Record 4 lies behind the new end record and
  // has not been touched.
  EXPECT_EQ(lib.at("BAR     0004").substr(7, 10), "OLD LINE 4");
  EXPECT_EQ(lib.at("BAR     0005"), fifth);
}

TEST(Definition, AnotherFormTypeEndsItWithError11) {
  ScanHarness h;
  Lines out =
      h.run({columns({{5, "+C"}, {8, "FOO MACRO"}}), columns({{6, "A"}, {8, "ANY"}}),
             columns({{6, "I"}, {7, "INPUT   AA  01"}}), columns({{5, "+C"}, {8, "MEND"}})});
  // The A line is stored; the I line is reported, not stored, and ends the
  // definition; MEND is then a statement outside any member.
  EXPECT_EQ(out, (Lines{columns({{6, "I"}, {7, "INPUT   AA  01"}}),
                        columns({{1, "K R VC"}, {28, "MOVE 'ERR# 111'#0003"}}),
                        columns({{6, "C"}, {8, "MEND"}}),
                        columns({{1, "K R VC"}, {28, "MOVE 'ERR# 117'#0004"}})}));
  // The MACRO line and the "A" line are the two records left. A definition ended by this error
  // gets no end record, so there is no record 3.
  EXPECT_EQ(h.library().size(), 2u);
  EXPECT_EQ(h.library().count("FOO     0003"), 0u);
  EXPECT_NE(h.console().find("     IINPUT   AA  01\r\nERROR 111\r\n"), std::string::npos);
}

TEST(Definition, AMacroLineOfFormTypeATakesAnyLineAndADataPartWhole) {
  ScanHarness h;
  std::string data = columns({{1, "0012003400560078"}, {75, "TABLE1"}});
  h.run({columns({{5, "+A"}, {8, "ANY MACRO"}}), columns({{1, "0002"}, {6, "F"}, {7, "FILE"}}),
         columns({{6, "I"}, {7, "FILE"}}), "**", data, columns({{5, "+C"}, {8, "MEND"}})});
  const auto& lib = h.library();
  EXPECT_EQ(lib.size(), 6u);
  // Columns 1-5 are blank, then come the form type F and the first letter of FILE. The 0002 in
  // columns 1-4 is dropped, because this line stands before the "**" line.
  EXPECT_EQ(lib.at("ANY     0002").substr(0, 7), "     FF");
  // From the "**" line on the lines are data: stored whole, so that the data
  // part can be found and its columns 1-4 and 75-80 are not lost.
  EXPECT_EQ(lib.at("ANY     0004").substr(0, 80), analyser::StmtLine("**").text());
  EXPECT_EQ(lib.at("ANY     0005").substr(0, 80), analyser::StmtLine(data).text());
  EXPECT_EQ(lib.at("ANY     0006").substr(0, 3), "$$$");
  // The flag belongs to the program being read, not to the member being stored. If the body's "**"
  // set it, the lines after MEND would be read as data.
  EXPECT_FALSE(h.state().pass.dataSection);  // a "**" line of a body opens no data section
}

TEST(Definition, LeftOpenAtTheEndItIsClosedAndReportedWithItsMacroLine) {
  ScanHarness h;
  // The result of this first run is not looked at, as the definition is still open. It is endRun
  // that finds no MEND, stores the end record as record 3 and reports the MACRO line.
  h.run({columns({{6, "C"}, {28, "SETON"}, {54, "LR"}}), columns({{5, "+C"}, {8, "FOO\tMACRO"}}),
         columns({{6, "C"}, {28, "MOVE"}})});
  endRun(h.state());
  Lines out = h.run({});
  EXPECT_EQ(out, (Lines{columns({{6, "C"}, {28, "SETON"}, {54, "LR"}}),
                        columns({{6, "C"}, {8, "FOO"}, {17, "MACRO"}}),
                        columns({{1, "K R VC"}, {28, "MOVE 'ERR# 112'#0002"}})}));
  EXPECT_EQ(h.library().at("FOO     0003"), endRecord("FOO     0003"));
  EXPECT_NE(h.console().find("    +C FOO\tMACRO\r\nERROR 112\r\n"), std::string::npos);
}

TEST(Call, AMissingCopyInsideAMemberEndsOnlyThatCall) {
  ScanHarness h;
  // Record 1 fails, record 2 must still come out as a member line, record 3 ends the member, and
  // record 4 is there to show that nothing behind MEND is written.
  h.addRecord("OUTER", 1, columns({{5, "+C"}, {8, "COPY NOSUCH"}}));
  h.addRecord("OUTER", 2, columns({{6, "C"}, {28, "MOVE"}}));
  h.addRecord("OUTER", 3, columns({{5, "+C"}, {8, "MEND"}}));
  h.addRecord("OUTER", 4, columns({{6, "C"}, {28, "AFTER"}}));
  Lines out = h.run({columns({{5, "+C"}, {8, "OUTER"}})});
  // The member's lines after the error still come from the member: they get
  // the record number and "/", and MEND ends the member without error 17.
  EXPECT_EQ(out,
            (Lines{columns({{6, "C*"}, {8, "OUTER"}}), columns({{1, "0001/C"}, {8, "COPY NOSUCH"}}),
                   columns({{1, "K R VC"}, {28, "MOVE 'ERR# 121'#0001"}}),
                   columns({{1, "0001/C"}, {28, "MOVE"}})}));
}

TEST(Call, SelectedLinesKeepTheirFormTypeAndALinesTakeTheCallers) {
  ScanHarness h;
  h.addRecord("SPECS", 1, columns({{6, "F"}, {7, "CUST    IF  F  80"}}));
  h.addRecord("SPECS", 2, columns({{6, "I"}, {7, "CUST    AA  01"}}));
  h.addRecord("SPECS", 3, columns({{6, "I"}, {44, "   6  10"}, {53, "CUSTNM"}}));
  h.addRecord("SPECS", 4, columns({{6, "A"}, {44, "   1   5"}, {53, "CUSTNO"}}));
  h.addRecord("SPECS", 5, columns({{6, "C"}, {28, "READ"}, {33, "CUST"}}));
  Lines out = h.run({columns({{5, "+C"}, {8, "COPY SPECS SELECT-I PREFIX-X"}})});
  EXPECT_EQ(out, (Lines{columns({{6, "C*"}, {8, "COPY SPECS SELECT-I PREFIX-X"}}),
                        columns({{1, "0001/I"}, {7, "CUST    AA  01"}}),
                        columns({{1, "0001/I"}, {44, "   6  10"}, {53, "XUSTNM"}}),
                        columns({{1, "0001/C"}, {44, "   1   5"}, {53, "CUSTNO"}})}));
}

TEST(Call, MendEndsAMemberThatHasARecord0999) {
  ScanHarness h;
  // The loop first fills 1001 records, then number 1000 is added again as MEND and takes the place
  // of the ADD. Record 1001 stays behind it and would appear in the output if MEND were missed.
  for (int n = 1; n <= 1001; ++n)
    h.addRecord("LONG", n, columns({{6, "C"}, {28, "ADD"}, {33, std::to_string(n)}}));
  h.addRecord("LONG", 1000, columns({{5, "+C"}, {8, "MEND"}}));
  Lines out = h.run({columns({{5, "+C"}, {8, "LONG"}}), columns({{6, "C"}, {28, "NEXT"}})});
  // The count is asserted first because the next lines index the output directly: 0 is the call as
  // a comment, 1 to 999 are the records, 1000 is the line after the call.
  ASSERT_EQ(out.size(), 1u + 999u + 1u);  // the comment, records 1-999, the next line
  EXPECT_EQ(out[999], columns({{1, "0001/C"}, {28, "ADD"}, {33, "999"}}));
  EXPECT_EQ(out[1000], columns({{6, "C"}, {28, "NEXT"}}));
  std::string console = h.console();
  EXPECT_NE(console.find("0001:1000\r0001:0999\r0002:0999\r"), std::string::npos);
}

TEST(Call, ProgramIdentificationColumnsAreKeptOutOfTheSubstitution) {
  ScanHarness h;
  h.addRecord("M", 1, columns({{6, "C"}, {28, "MOVE"}, {33, "&1X"}, {43, "RES"}, {75, "&1ID"}}));
  // LONGVALUE has nine characters and takes 33-41, so X goes to 42. The shift is 9 - 2 = 7, which
  // carries RES from 43 to 50; put back to 43 it would touch the X.
  Lines out = h.run({columns({{5, "+C"}, {8, "M LONGVALUE"}})});
  // The glued X follows the value; RES had too few blanks before it to come
  // back. Columns 75-80 are neither searched nor overwritten.
  EXPECT_EQ(out[1],
            columns({{1, "0001/C"}, {28, "MOVE"}, {33, "LONGVALUEX"}, {50, "RES"}, {75, "&1ID"}}));
}

TEST(Call, ParametersFromUsingAndTheDefaultsOfThePrototype) {
  ScanHarness h;
  // Defaults after USING, passing over PREFIX- and SELECT-: D1, D2, D3.
  h.addRecord("P", 1, columns({{5, "+C"}, {8, "P MACRO USING D1 D2 PREFIX-Q SELECT-C D3"}}));
  h.addRecord("P", 2, columns({{6, "C"}, {18, "&1"}, {28, "ADD"}, {33, "&2"}, {43, "&3"}}));
  // The first call takes C lines by its own form type and the second by SELECT-C, so this record
  // is reached by the third call alone. There &1 is replaced before the prefix is applied: CUSTNO
  // becomes QUSTNO.
  h.addRecord("P", 3, columns({{6, "I"}, {44, "   1   6"}, {53, "&1"}}));
  Lines out = h.run({columns({{5, "+C"}, {8, "P X *"}}),
                     // Called from a line with a blank column 6: the
                     // prototype's SELECT-C chooses the lines.
                     columns({{5, "+"}, {8, "P USING A B"}}),
                     // From an input line its PREFIX-Q goes on the field name.
                     columns({{5, "+I"}, {8, "P CUSTNO"}})});
  EXPECT_EQ(out, (Lines{columns({{6, "C*"}, {8, "P X *"}}),
                        columns({{1, "0001/C"}, {18, "X"}, {28, "ADD"}, {43, "D3"}}),
                        columns({{7, "*"}, {8, "P USING A B"}}),
                        columns({{1, "0002/C"}, {18, "A"}, {28, "ADD"}, {33, "B"}, {43, "D3"}}),
                        columns({{6, "I*"}, {8, "P CUSTNO"}}),
                        columns({{1, "0003/I"}, {44, "   1   6"}, {53, "QUSTNO"}})}));
}

// A prototype marked in column 8 gives its defaults as one marked in
// column 5 does.
TEST(Call, APrototypeMarkedInColumn8) {
  // Both calls are marked in column 8 as well. The call with X replaces D1 and leaves D2 standing;
  // the prefix has no effect on its C line. NAME has the four characters a prefix needs and
  // becomes QAME in column 32.
  ScanHarness h;
  h.addRecord("P", 1, columns({{6, "C"}, {8, "+P MACRO D1 D2 PREFIX-Q"}}));
  h.addRecord("P", 2, columns({{6, "C"}, {28, "ADD"}, {33, "&1"}, {43, "&2"}}));
  h.addRecord("P", 3, columns({{6, "O"}, {32, "&1"}, {40, "  10"}}));
  Lines out = h.run({columns({{6, "C"}, {8, "+P X"}}), columns({{6, "O"}, {8, "+P NAME"}})});
  EXPECT_EQ(out, (Lines{columns({{6, "C*"}, {8, "+P X"}}),
                        columns({{1, "0001/C"}, {28, "ADD"}, {33, "X"}, {43, "D2"}}),
                        columns({{6, "O*"}, {8, "+P NAME"}}),
                        columns({{1, "0002/O"}, {32, "QAME"}, {40, "  10"}})}));
}

TEST(Call, ANestedCallGetsTheOuterPrefixAndSelectionAndGivesThemBack) {
  // The names have four letters, the shortest that take a prefix, so each line shows whether
  // PREFIX-Z was in force. BBBB stands after the nested call and proves that the outer prefix is
  // still there on return.
  ScanHarness h;
  h.addRecord("OUT", 1, columns({{6, "I"}, {44, "   1   4"}, {53, "AAAA"}}));
  // The outer parameter is put in before the statement is carried out, so IN is called with CCCC
  // and its own &1 becomes CCCC, then ZCCC. Unlike the call in the source, this nested one leaves
  // no comment line in the output.
  h.addRecord("OUT", 2, columns({{5, "+I"}, {8, "IN &1"}}));
  h.addRecord("OUT", 3, columns({{6, "I"}, {44, "   5   8"}, {53, "BBBB"}}));
  h.addRecord("IN", 1, columns({{6, "C"}, {28, "SKIPPED"}}));
  h.addRecord("IN", 2, columns({{6, "I"}, {44, "   9  12"}, {53, "&1"}}));
  Lines out = h.run({columns({{5, "+I"}, {8, "OUT CCCC PREFIX-Z"}})});
  EXPECT_EQ(out, (Lines{columns({{6, "I*"}, {8, "OUT CCCC PREFIX-Z"}}),
                        columns({{1, "0001/I"}, {44, "   1   4"}, {53, "ZAAA"}}),
                        columns({{1, "0001/I"}, {44, "   9  12"}, {53, "ZCCC"}}),
                        columns({{1, "0001/I"}, {44, "   5   8"}, {53, "ZBBB"}})}));
  // Progress: OUT 1, 2, then IN 1, 2, 3 (its end), then OUT 3, 4.
  std::string console = h.console();
  EXPECT_EQ(console.substr(console.find("0001:")),
            "0001:0000\r0001:0001\r0001:0002\r0001:0001\r0001:0002\r0001:0003\r0001:0003\r"
            "0001:0004\r");
}

TEST(Group, ExpandedBeforeATopLevelCallAndReadAsTheMemberLineIsWritten) {
  ScanHarness h;
  // A group in a member whose array name is the call's parameter, then an
  // ordinary line that expands it; a group in the source expanded before a
  // call.
  h.addRecord("GRP", 1, columns({{6, "O"}, {32, "GEN02"}, {40, "  10"}, {44, "+"}}));
  h.addRecord("GRP", 2, columns({{6, "O"}, {32, "&1"}, {40, "  14"}, {44, "+"}}));
  h.addRecord("GRP", 3, columns({{6, "O"}, {40, "  30"}, {45, "'END'"}}));
  Lines out = h.run({columns({{6, "O"}, {32, "GEN01"}, {40, "   1"}, {44, "+"}}),
                     columns({{6, "O"}, {32, "AB"}, {40, "   2"}, {44, "+"}}),
                     columns({{5, "+O"}, {8, "GRP TOT"}})});
  EXPECT_EQ(out, (Lines{columns({{6, "O*"}, {32, "GEN01"}, {40, "   1"}}),
                        columns({{6, "O*"}, {32, "AB"}, {40, "   2"}}),
                        columns({{1, "0003-O"}, {32, "AB,01"}, {40, "   2"}}),
                        columns({{6, "O*"}, {8, "GRP TOT"}}),
                        columns({{1, "0003/O*"}, {32, "GEN02"}, {40, "  10"}}),
                        columns({{1, "0003/O*"}, {32, "TOT"}, {40, "  14"}}),
                        columns({{1, "0003-O"}, {32, "TOT,01"}, {40, "  14"}}),
                        columns({{1, "0003-O"}, {32, "TOT,02"}, {40, "  19"}}),
                        columns({{1, "0003/O"}, {40, "  30"}, {45, "'END'"}})}));
}

TEST(Definition, ADefinedDataPartIsBroughtByADataCopy) {
  ScanHarness h;
  // The first "**" and the data line belong to the body and go to the library. The "**" after MEND
  // opens the data section, in which "** COPY TBL X" brings the member's "**" and its data line,
  // without a comment for the call and without a number in columns 1-4.
  Lines out = h.run({columns({{5, "+A"}, {8, "TBL MACRO"}}), "**", "0012 DATA &1",
                     columns({{5, "+C"}, {8, "MEND"}}), "**", "** COPY TBL X"});
  EXPECT_EQ(out, (Lines{"**", "**", "0012 DATA X"}));
}

TEST(Definition, LinesBeyondRecord9999AreNotStored) {
  ScanHarness h;
  std::vector<std::string> lines = {columns({{5, "+C"}, {8, "BIG MACRO"}})};
  for (int n = 2; n <= 10001; ++n)
    lines.push_back(columns({{6, "C"}, {28, "ADD"}, {33, std::to_string(n)}}));
  lines.push_back(columns({{5, "+C"}, {8, "MEND"}}));
  h.run(lines);
  const auto& lib = h.library();
  EXPECT_EQ(lib.size(), 9999u);
  EXPECT_EQ(lib.at("BIG     0001").substr(0, 16), "    +C BIG MACRO");
  // The last record holds an ordinary body line, not "$$$": with all 9999 numbers used, the end
  // record is not stored either.
  EXPECT_EQ(lib.at("BIG     9999").substr(27, 9), "ADD  9999");
  EXPECT_FALSE(h.state().pass.defineMode);  // MEND still ends the definition
}

}  // namespace
}  // namespace krv::scan
