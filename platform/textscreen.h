// The text screen: the stand-in for the PC's text video memory.
//
// A screen is rows of 80 cells, each a character code and an attribute byte
// as the PC keeps them (25 rows in the standard text modes). Programs write
// cells; ScreenPainter puts them on the terminal with ANSI sequences, each
// character drawn as its code page 437 glyph in UTF-8 (the arrows 18h and 19h
// as arrows, the other control codes as the PC's picture characters), each
// attribute as the nearest terminal rendition. There is no retrace to wait
// for: a terminal shows no snow.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal.h"

namespace krv::platform {

constexpr unsigned char kAttrNormal = 0x07;   // light grey on black: the terminal's normal text
constexpr unsigned char kAttrBlue = 0x17;     // white on blue
constexpr unsigned char kAttrReverse = 0x70;  // black on light grey: reverse video

struct Cell {
  unsigned char ch = ' ';            // character code (code page 437)
  unsigned char attr = kAttrNormal;  // PC attribute: background, foreground
  friend bool operator==(const Cell&, const Cell&) = default;
};

class TextScreen {
 public:
  static constexpr int kCols = 80;
  explicit TextScreen(int rows = 25);

  int rows() const { return rows_; }
  // Rows and columns from 1.
  Cell& at(int row, int col) { return cells_[index(row, col)]; }
  const Cell& at(int row, int col) const { return cells_[index(row, col)]; }
  void put(int row, int col, unsigned char ch, unsigned char attr);
  // Writes the bytes of text from the given column on, cut at column 80.
  void write(int row, int col, std::string_view text, unsigned char attr);
  // Blanks rows from..to with the attribute, as a scroll-to-clear does.
  void clearRows(int from, int to, unsigned char attr = kAttrNormal);

  // The 80 character codes of a row as bytes (attributes left out).
  std::string rowBytes(int row) const;
  // The whole screen as glyph text, one line per row, trailing blanks cut:
  // what a person reading the screen would write down.
  std::string dump() const;

  friend bool operator==(const TextScreen&, const TextScreen&) = default;

 private:
  std::size_t index(int row, int col) const;
  int rows_;                 // number of rows
  std::vector<Cell> cells_;  // rows_ * 80 cells, row by row
};

// The code page 437 glyph of a character code, in UTF-8 (code 0 is a blank,
// as the PC shows it).
std::string_view glyph(unsigned char ch);

// The select-graphic-rendition sequence for a PC attribute in a text mode
// (kModeColourText or kModeMonoText): 07h is the terminal's normal text, 70h
// reverse video, other attributes their colours (colour) or their intensity
// and underline (monochrome).
std::string rendition(unsigned char attr, int mode);

// Hides and shows the terminal's cursor (a PC program parks it below the
// visible screen instead).
constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kShowCursor = "\x1b[?25h";

// Puts text screens on a terminal. It keeps what it drew last and sends only
// the rows that changed since; forget() makes the next update send them all
// (after a resize the terminal's contents cannot be trusted). Rows past the
// terminal's height and columns past its width are left out; on a terminal
// wider than 80 columns the rest of each row is cleared.
class ScreenPainter {
 public:
  explicit ScreenPainter(int mode) : mode_(mode) {}
  // The bytes to send to show the screen on a terminal of the given size.
  std::string update(const TextScreen& screen, TermSize term);
  void forget() { drawn_.reset(); }

 private:
  int mode_;                         // text mode the attributes are drawn for
  std::optional<TextScreen> drawn_;  // what the terminal shows; none: unknown
  TermSize size_{0, 0};              // terminal size of the last update
};

}  // namespace krv::platform
