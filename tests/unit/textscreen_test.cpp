/*
 * Pins down how a screen of code page 437 characters and PC attributes becomes UTF-8 text and
 * escape sequences. The first tests check the two lookups, glyph() for a character and rendition()
 * for an attribute in a given video mode. The later ones fill a TextScreen with write() and put(),
 * then read it back as raw bytes or trimmed glyphs, or hand it to a ScreenPainter. The painter
 * remembers what it last sent, so the order of its update() calls matters.
 */
#include "platform/textscreen.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/video.h"

namespace krv::platform {
namespace {

// The number of code points in a UTF-8 string; -1 when it is not UTF-8.
int codePoints(std::string_view s) {
  int n = 0;
  for (std::size_t i = 0; i < s.size(); ++n) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    // The high bits of the lead byte give the length: ☺ is E2 98 BA, and E2 >> 4 is 14, so 3. A
    // continuation byte in this place fits no pattern and gives 0.
    std::size_t len = b < 0x80         ? 1
                      : (b >> 5) == 6  ? 2
                      : (b >> 4) == 14 ? 3
                      : (b >> 3) == 30 ? 4
                                       : 0;
    // Comes before the loop below, so that s[i + k] stays in range when the string ends in
    // mid-character.
    if (len == 0 || i + len > s.size()) return -1;
    for (std::size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return -1;
    i += len;
  }
  return n;
}

TEST(TextScreen, GlyphsOfCodePage437) {
  struct Row {
    unsigned char ch;
    const char* glyph;
  } rows[] = {
      {0x00, " "}, {0x01, "☺"}, {0x07, "•"}, {0x09, "○"}, {0x0A, "◙"}, {0x0D, "♪"},
      {0x18, "↑"}, {0x19, "↓"}, {0x1A, "→"}, {0x1B, "←"}, {0x1F, "▼"}, {'A', "A"},
      {0x7F, "⌂"}, {0x80, "Ç"}, {0x9F, "ƒ"}, {0xA0, "á"}, {0xB3, "│"}, {0xC4, "─"},
      {0xC9, "╔"}, {0xDB, "█"}, {0xE1, "ß"}, {0xE6, "µ"}, {0xFE, "■"}, {0xFF, "\u00a0"},
  };
  for (const Row& r : rows) EXPECT_EQ(glyph(r.ch), r.glyph) << int(r.ch);
}

TEST(TextScreen, EveryCodeHasOneGlyphOfItsOwn) {
  // A slip in the table (a missing or doubled entry) shifts or repeats glyphs.
  std::set<std::string_view> seen;
  for (int c = 0; c < 256; ++c) {
    std::string_view g = glyph(static_cast<unsigned char>(c));
    EXPECT_EQ(codePoints(g), 1) << c;
    if (c != 0) {  // code 0 shows as a blank too
      EXPECT_TRUE(seen.insert(g).second) << c;
    }
  }
}

TEST(TextScreen, RenditionOfAttributes) {
  struct Row {
    unsigned char attr;
    int mode;
    const char* sgr;
  } rows[] = {
      {0x07, kModeColourText, "\x1b[0m"},         {0x17, kModeColourText, "\x1b[0;37;44m"},
      {0x70, kModeColourText, "\x1b[0;7m"},       {0x0F, kModeColourText, "\x1b[0;1;37;40m"},
      {0x4E, kModeColourText, "\x1b[0;1;33;41m"}, {0x07, kModeMonoText, "\x1b[0m"},
      {0x70, kModeMonoText, "\x1b[0;7m"},         {0x0F, kModeMonoText, "\x1b[0;1m"},
      {0x01, kModeMonoText, "\x1b[0;4m"},         {0x87, kModeMonoText, "\x1b[0;5m"},
  };
  // The PC numbers blue 1 and red 4, the terminal the other way round: 0x4E is background 4, sent
  // as 41, and foreground 6 with the bright bit, sent as 1;33.
  for (const Row& r : rows) EXPECT_EQ(rendition(r.attr, r.mode), r.sgr) << int(r.attr);
}

TEST(TextScreen, WriteCutsAtColumn80AndDumpTrimsBlanks) {
  TextScreen s(3);
  // Columns 78 to 80 take three of the six letters, and nothing runs on into row 2.
  s.write(1, 78, "abcdef", kAttrNormal);
  s.put(2, 1, 0x18, kAttrBlue);
  s.put(2, 3, 0x19, kAttrBlue);
  EXPECT_EQ(s.rowBytes(1), std::string(77, ' ') + "abc");
  EXPECT_EQ(s.dump(), std::string(77, ' ') + "abc\n↑ ↓\n\n");
  EXPECT_EQ(s.at(2, 1).attr, kAttrBlue);
  s.clearRows(1, 2);
  EXPECT_EQ(s, TextScreen(3));
}

TEST(ScreenPainter, SendsChangedRowsOnlyAndClipsToTheTerminal) {
  ScreenPainter painter(kModeColourText);
  TextScreen s(3);
  s.write(1, 1, "hi", kAttrNormal);
  s.write(3, 1, std::string(80, 'x'), kAttrBlue);

  std::string first = painter.update(s, TermSize{3, 80});
  EXPECT_EQ(first, "\x1b[1;1H\x1b[0mhi" + std::string(78, ' ') +    //
                       "\x1b[2;1H\x1b[0m" + std::string(80, ' ') +  //
                       "\x1b[3;1H\x1b[0;37;44m" + std::string(80, 'x') + "\x1b[0m");
  EXPECT_EQ(painter.update(s, TermSize{3, 80}), "");  // nothing changed

  // One changed cell sends its whole row again: 4 blanks, the glyph and 75 blanks make 80 columns.
  s.put(2, 5, 0x01, kAttrNormal);
  EXPECT_EQ(painter.update(s, TermSize{3, 80}),
            "\x1b[2;1H\x1b[0m    ☺" + std::string(75, ' ') + "\x1b[0m");

  // A narrower, shorter terminal: everything again, cut to what fits.
  std::string small = painter.update(s, TermSize{2, 10});
  EXPECT_EQ(small, "\x1b[1;1H\x1b[0mhi        \x1b[2;1H\x1b[0m    ☺     \x1b[0m");

  // A wider one: the rest of each row is cleared.
  std::string wide = painter.update(s, TermSize{3, 100});
  EXPECT_NE(wide.find("hi" + std::string(78, ' ') + "\x1b[0m\x1b[K"), std::string::npos);

  // Without this the same screen at the same size would give an empty string, as it did above.
  painter.forget();
  EXPECT_EQ(painter.update(s, TermSize{3, 100}), wide);
}

}  // namespace
}  // namespace krv::platform
