/*
 * Checks the picture the viewer draws for a given text and position: a blank first row, the text
 * rows, and the status line on the last row. Most tests set up a Pager, let drawScreen() fill a
 * TextScreen and compare its dump, its row bytes or its attributes. statusLine() and layoutFor()
 * are also tested directly, since they fix the columns and row counts that the drawn screens
 * depend on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "viewer/screen.h"

namespace krv::viewer {
namespace {

using platform::TextScreen;

// The screen shown for a text with the top at offset 0, as glyph text.
std::string shown(std::string_view text, unsigned char statusAttr = platform::kAttrBlue) {
  TextScreen screen(25);
  Pager pager{text};
  drawScreen(pager, "T.TXT", statusAttr, screen);
  return screen.dump();
}

// A dump of 25 rows: the given text rows from row 2, the rest blank, and the
// status line for line 1 of T.TXT.
std::string expected(const std::vector<std::string>& textRows) {
  std::string s = "\n";  // row 1 stays blank
  // Rows 2 to 24 are the 23 text rows; rows beyond those given are bare line feeds, because dump()
  // trims trailing blanks. That is also why the status line below stops at column 79.
  for (int row = 2; row <= 24; ++row) {
    std::size_t i = static_cast<std::size_t>(row - 2);
    if (i < textRows.size()) s += textRows[i];
    s += '\n';
  }
  return s + " Line: 1        File: T.TXT           Quit: ESC    Move: ↑ ↓ PGUP PGDN HOME END\n";
}

TEST(ViewerScreen, StatusLineColumnForColumn) {
  // The arrows are still the codes 0x18 and 0x19 here; they become ↑ and ↓ when the screen is
  // dumped.
  std::string s = statusLine(78, "SAMPLE.TXT");
  std::string want =
      " Line:"              // 1-6
      " "                   // 7
      "78     "             // 8-14: the number, left-aligned in 7
      "  "                  // 15-16
      "File:"               // 17-21
      " "                   // 22
      "SAMPLE.TXT  "        // 23-34: the name in 12
      "    "                // 35-38
      "Quit: ESC"           // 39-47
      "    "                // 48-51
      "Move:"               // 52-56
      " \x18 \x19 "         // 57-61: the arrows at 58 and 60
      "PGUP PGDN HOME END"  // 62-79
      " ";                  // 80
  EXPECT_EQ(s, want);
  // From column 8: 7 digits, 2 blanks, "File:", 1 blank and 12 characters of the name make 27. A
  // number that fills its field still leaves the name in place.
  EXPECT_EQ(statusLine(1234567, "ABCDEFGH.IJKLMN").substr(7, 27),
            "1234567  File: ABCDEFGH.IJK");  // the name cut to 12
}

// Tab stops lie at columns 1, 9, 17 and so on. In "ab\tc" the tab at column 3 fills up to column 8
// and c lands in column 9; after 76 letters the tab at column 77 reaches column 80, and the rest
// of that line is dropped. A line ends at a carriage return, which takes the next byte with it, so
// "ab\rcd" loses its c.
TEST(ViewerScreen, RowsAsTheTextGives) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> rows;
  } cases[] = {
      {"an empty file shows a blank screen", "", {}},
      {"lines end at CR LF", "one\r\ntwo\r\n", {"one", "two"}},
      {"a tab at column 3 continues at column 9", "ab\tc\r\n\tx\r\n", {"ab      c", "        x"}},
      {"a tab at a tab stop goes to the next one", "12345678\tz\r\n", {"12345678        z"}},
      {"a line over 80 characters is cut, the next row starts the next line",
       std::string(100, 'a') + "\r\nnext\r\n",
       {std::string(80, 'a'), "next"}},
      {"exactly 80 characters",
       std::string(80, 'b') + "\r\nnext\r\n",
       {std::string(80, 'b'), "next"}},
      {"a tab that reaches column 80 cuts the line",
       std::string(76, 'c') + "\tlost\r\nnext\r\n",
       {std::string(76, 'c'), "next"}},
      {"a line feed alone is shown and the line runs on",
       "one\ntwo\r\nthree\r\n",
       {"one◙two", "three"}},
      {"the byte after a carriage return is skipped, whatever it is", "ab\rcd\r\n", {"ab", "d"}},
      {"control codes are shown as their glyphs", "\x01\x18\x19\x1a\x7f\xb3\r\n", {"☺↑↓→⌂│"}},
      {"an unended last line", "one\r\nlast", {"one", "last"}},
      {"a cut line with no line feed after it ends the text",
       std::string(90, 'd') + "\r",
       {std::string(80, 'd')}},
  };
  for (const Case& c : cases) EXPECT_EQ(shown(c.text), expected(c.rows)) << c.what;
}

TEST(ViewerScreen, TwentyThreeRowsFromTheTop) {
  std::string text;
  for (int i = 1; i <= 30; ++i) text += "row " + std::to_string(i) + "\r\n";
  TextScreen screen(25);
  // The top is a byte offset and the 5 the line number to show; they are given separately and have
  // to agree.
  Pager pager{text, text.find("row 5"), 5};
  drawScreen(pager, "T.TXT", platform::kAttrBlue, screen);
  EXPECT_EQ(screen.rowBytes(1), std::string(80, ' '));
  EXPECT_EQ(screen.dump().substr(0, 20), "\nrow 5\nrow 6\nrow 7\nr");
  // Row 24 is the 23rd text row: 5 + 22 = 27. The blank after the number keeps a longer number
  // from matching.
  EXPECT_EQ(screen.rowBytes(24).substr(0, 7), "row 27 ");
  EXPECT_EQ(screen.rowBytes(25).substr(0, 10), " Line: 5  ");
}

TEST(ViewerScreen, AttributesOfTextAndStatus) {
  for (unsigned char attr : {platform::kAttrBlue, platform::kAttrReverse}) {
    TextScreen screen(25);
    Pager pager{"text\r\n"};
    drawScreen(pager, "T.TXT", attr, screen);
    for (int col = 1; col <= 80; ++col) {
      // The chosen attribute covers the full width of row 25, and must not leak into the rows
      // above it.
      EXPECT_EQ(screen.at(25, col).attr, attr) << col;
      for (int row = 1; row <= 24; ++row) EXPECT_EQ(screen.at(row, col).attr, 0x07);
    }
  }
}

TEST(ViewerScreen, LayoutOnOtherTerminalSizes) {
  struct Case {
    platform::TermSize size;
    int rows;
    int textRows;
  } cases[] = {
      {{25, 80}, 25, 23}, {{50, 132}, 50, 48}, {{24, 80}, 24, 22}, {{2, 40}, 3, 1}, {{1, 1}, 3, 1},
  };
  // Two rows go to the blank first row and the status line. Below 3 rows the layout stays at 3, so
  // that one text row is left: 2 by 40 gives 3 and 1.
  for (const Case& c : cases) {
    Layout l = layoutFor(c.size);
    EXPECT_EQ(l.rows, c.rows) << c.size.rows;
    EXPECT_EQ(l.textRows, c.textRows) << c.size.rows;
  }
  // On 30 rows: 28 text rows, the status line on row 30.
  std::string text;
  for (int i = 1; i <= 40; ++i) text += "r" + std::to_string(i) + "\r\n";
  TextScreen screen(30);
  // The fourth value is the number of text rows and must match the screen: 30 - 2 = 28.
  Pager pager{text, 0, 1, 28};
  drawScreen(pager, "T.TXT", platform::kAttrBlue, screen);
  EXPECT_EQ(screen.rowBytes(29).substr(0, 4), "r28 ");
  EXPECT_EQ(screen.rowBytes(30).substr(0, 8), " Line: 1");
}

}  // namespace
}  // namespace krv::viewer
