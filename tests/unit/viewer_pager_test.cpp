#include <gtest/gtest.h>

#include <string>

#include "viewer/pager.h"

namespace krv::viewer {
namespace {

using platform::Key;
namespace scancode = platform::scancode;

// Lines "L001", "L002", ... each ended by CR LF (or by the given ending).
std::string numberedLines(int count, const std::string& ending = "\r\n") {
  std::string s;
  for (int i = 1; i <= count; ++i) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "L%03d", i);
    s += buf + ending;
  }
  return s;
}

// A key from a letter: D down, U up, N PgDn, P PgUp, E End, H Home, x an
// ordinary key, l the left arrow (no move).
Key keyOf(char c) {
  switch (c) {
    case 'D':
      return Key{0, scancode::kDown};
    case 'U':
      return Key{0, scancode::kUp};
    case 'N':
      return Key{0, scancode::kPgDn};
    case 'P':
      return Key{0, scancode::kPgUp};
    case 'E':
      return Key{0, scancode::kEnd};
    case 'H':
      return Key{0, scancode::kHome};
    case 'l':
      return Key{0, scancode::kLeft};
    default:
      return Key{static_cast<unsigned char>(c), 0};
  }
}

// The text of the line at the top, up to its CR or LF.
std::string topLine(const Pager& p) {
  std::string_view rest = p.text.substr(p.top);
  return std::string(rest.substr(0, rest.find_first_of("\r\n")));
}

// Offset of the start of line k (from 1), counting line feeds.
std::size_t startOfLine(std::string_view text, int k) {
  std::size_t pos = 0;
  for (int i = 1; i < k; ++i) pos = text.find('\n', pos) + 1;
  return pos;
}

struct Case {
  const char* what;
  std::string text;
  int startLine;     // line at the top before the keys
  const char* keys;  // see keyOf
  long lineNumber;   // line number afterwards
  std::string top;   // the text of the top line afterwards
};

TEST(Pager, MovesAsTheKeysSay) {
  std::string long252 = "first\r\n" + std::string(252, 'x') + "\r\nthird\r\nfourth\r\n";
  std::string long253 = "first\r\n" + std::string(253, 'y') + "\r\nthird\r\nfourth\r\n";
  // A stretch of 255 bytes without a carriage return stops the count of
  // lines after End: L008 is line 10, but only the 7 lines after the long
  // one are counted.
  std::string noCr = "a\r\n" + std::string(600, 'z') + "\n" + numberedLines(30);
  const Case cases[] = {
      {"PgDn on a short file does nothing", numberedLines(5), 1, "N", 1, "L001"},
      {"Down stops with the last line at the top", numberedLines(5), 1, "DDDDDDD", 5, "L005"},
      {"Up at the top does nothing", numberedLines(5), 1, "UP", 1, "L001"},
      {"PgDn and PgUp by 23", numberedLines(100), 1, "NNP", 24, "L024"},
      {"PgUp with fewer than 23 above goes to line 1", numberedLines(40), 10, "P", 1, "L001"},
      {"PgUp with exactly 23 above goes to line 1", numberedLines(40), 24, "P", 1, "L001"},
      {"PgUp with 24 above", numberedLines(40), 25, "P", 2, "L002"},
      {"End on 100 lines shows 78 to 100", numberedLines(100), 1, "E", 78, "L078"},
      {"PgDn after End does nothing, Down does", numberedLines(100), 1, "END", 79, "L079"},
      {"End then Up", numberedLines(100), 1, "EU", 77, "L077"},
      {"End on 23 lines stays at line 1", numberedLines(23), 1, "E", 1, "L001"},
      {"End on 24 lines", numberedLines(24), 1, "E", 2, "L002"},
      // The search back starts in the unended last line, so the page ends
      // one line short of it.
      {"End without a final line end", numberedLines(30) + "last", 1, "E", 8, "L008"},
      {"Home from the middle", numberedLines(100), 50, "H", 1, "L001"},
      {"other keys are ignored", numberedLines(100), 1, "Dxl", 2, "L002"},
      {"a 252-character line is passed forward", long252, 1, "DD", 3, "third"},
      {"and back", long252, 3, "U", 2, std::string(252, 'x')},
      {"a 253-character line is not passed forward", long253, 1, "DDD", 2, std::string(253, 'y')},
      {"moving back over it goes to line 1", long253, 3, "U", 1, "first"},
      {"lines end at line feeds alone too", numberedLines(5, "\n"), 1, "DD", 3, "L003"},
      {"End counts lines by carriage returns", numberedLines(30, "\n"), 1, "E", 1, "L008"},
      {"End counts back only to a 255-byte stretch without one", noCr, 1, "E", 8, "L008"},
      {"an empty file stays at line 1", "", 1, "DNEUPH", 1, ""},
      {"a last line without line end can be reached", "a\r\nb", 1, "DD", 2, "b"},
  };
  for (const Case& c : cases) {
    Pager p{c.text};
    p.top = startOfLine(c.text, c.startLine);
    p.lineNumber = c.startLine;
    for (const char* k = c.keys; *k; ++k) handleKey(p, keyOf(*k));
    EXPECT_EQ(p.lineNumber, c.lineNumber) << c.what;
    EXPECT_EQ(topLine(p), c.top) << c.what;
  }
}

TEST(Pager, TextRowsSetThePageAndTheEnd) {
  std::string text = numberedLines(100);
  Pager p{text, 0, 1, 28};  // a 30-row terminal
  handleKey(p, keyOf('N'));
  EXPECT_EQ(topLine(p), "L029");
  EXPECT_EQ(p.lineNumber, 29);
  handleKey(p, keyOf('E'));
  EXPECT_EQ(topLine(p), "L073");
  EXPECT_EQ(p.lineNumber, 73);
}

TEST(Pager, KeyActions) {
  std::string text = numberedLines(3);
  Pager p{text};
  EXPECT_EQ(handleKey(p, Key{platform::kEsc, 0x01}), KeyAction::kQuit);
  EXPECT_EQ(handleKey(p, keyOf('D')), KeyAction::kMoved);
  EXPECT_EQ(handleKey(p, keyOf('N')), KeyAction::kMoved);  // shown again though nothing moved
  EXPECT_EQ(handleKey(p, keyOf('x')), KeyAction::kIgnored);
  EXPECT_EQ(handleKey(p, Key{0, scancode::kF1}), KeyAction::kIgnored);
  EXPECT_EQ(handleKey(p, Key{0, 0}), KeyAction::kIgnored);    // an unknown special key
  EXPECT_EQ(handleKey(p, Key{'H', 0}), KeyAction::kIgnored);  // the letter, not the Home key
}

}  // namespace
}  // namespace krv::viewer
