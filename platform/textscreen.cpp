/*
 * Keeps a text screen as a grid of character and attribute cells and turns it into plain text or
 * terminal sequences. A program fills a TextScreen; ScreenPainter compares it with the copy from
 * its last update and redraws the rows that differ, taking characters from glyph and attributes
 * from rendition. Nothing here writes to the terminal. The painter counts a screen as drawn as
 * soon as update returns, so the caller has to send every returned text, in order.
 */
#include "platform/textscreen.h"

#include <algorithm>
#include <cstdlib>

#include "platform/video.h"

namespace krv::platform {

namespace {

// Code page 437, the PC's character set: the glyph of every code 00h-FFh.
// Codes below 20h and 7Fh are the picture characters the PC shows for them.
constexpr std::string_view kGlyphs[256] = {
    // 00h-0Fh
    " ",
    "☺",
    "☻",
    "♥",
    "♦",
    "♣",
    "♠",
    "•",
    "◘",
    "○",
    "◙",
    "♂",
    "♀",
    "♪",
    "♫",
    "☼",
    // 10h-1Fh
    "►",
    "◄",
    "↕",
    "‼",
    "¶",
    "§",
    "▬",
    "↨",
    "↑",
    "↓",
    "→",
    "←",
    "∟",
    "↔",
    "▲",
    "▼",
    // 20h-2Fh
    " ",
    "!",
    "\"",
    "#",
    "$",
    "%",
    "&",
    "'",
    "(",
    ")",
    "*",
    "+",
    ",",
    "-",
    ".",
    "/",
    // 30h-3Fh
    "0",
    "1",
    "2",
    "3",
    "4",
    "5",
    "6",
    "7",
    "8",
    "9",
    ":",
    ";",
    "<",
    "=",
    ">",
    "?",
    // 40h-4Fh
    "@",
    "A",
    "B",
    "C",
    "D",
    "E",
    "F",
    "G",
    "H",
    "I",
    "J",
    "K",
    "L",
    "M",
    "N",
    "O",
    // 50h-5Fh
    "P",
    "Q",
    "R",
    "S",
    "T",
    "U",
    "V",
    "W",
    "X",
    "Y",
    "Z",
    "[",
    "\\",
    "]",
    "^",
    "_",
    // 60h-6Fh
    "`",
    "a",
    "b",
    "c",
    "d",
    "e",
    "f",
    "g",
    "h",
    "i",
    "j",
    "k",
    "l",
    "m",
    "n",
    "o",
    // 70h-7Fh
    "p",
    "q",
    "r",
    "s",
    "t",
    "u",
    "v",
    "w",
    "x",
    "y",
    "z",
    "{",
    "|",
    "}",
    "~",
    "⌂",
    // 80h-8Fh
    "Ç",
    "ü",
    "é",
    "â",
    "ä",
    "à",
    "å",
    "ç",
    "ê",
    "ë",
    "è",
    "ï",
    "î",
    "ì",
    "Ä",
    "Å",
    // 90h-9Fh
    "É",
    "æ",
    "Æ",
    "ô",
    "ö",
    "ò",
    "û",
    "ù",
    "ÿ",
    "Ö",
    "Ü",
    "¢",
    "£",
    "¥",
    "₧",
    "ƒ",
    // A0h-AFh
    "á",
    "í",
    "ó",
    "ú",
    "ñ",
    "Ñ",
    "ª",
    "º",
    "¿",
    "⌐",
    "¬",
    "½",
    "¼",
    "¡",
    "«",
    "»",
    // B0h-BFh
    "░",
    "▒",
    "▓",
    "│",
    "┤",
    "╡",
    "╢",
    "╖",
    "╕",
    "╣",
    "║",
    "╗",
    "╝",
    "╜",
    "╛",
    "┐",
    // C0h-CFh
    "└",
    "┴",
    "┬",
    "├",
    "─",
    "┼",
    "╞",
    "╟",
    "╚",
    "╔",
    "╩",
    "╦",
    "╠",
    "═",
    "╬",
    "╧",
    // D0h-DFh
    "╨",
    "╤",
    "╥",
    "╙",
    "╘",
    "╒",
    "╓",
    "╫",
    "╪",
    "┘",
    "┌",
    "█",
    "▄",
    "▌",
    "▐",
    "▀",
    // E0h-EFh
    "α",
    "ß",
    "Γ",
    "π",
    "Σ",
    "σ",
    "µ",
    "τ",
    "Φ",
    "Θ",
    "Ω",
    "δ",
    "∞",
    "φ",
    "ε",
    "∩",
    // F0h-FFh
    "≡",
    "±",
    "≥",
    "≤",
    "⌠",
    "⌡",
    "÷",
    "≈",
    "°",
    "∙",
    "·",
    "√",
    "ⁿ",
    "²",
    "■",
    "\u00a0",
};

// The PC's colour numbers (blue 1, green 2, red 4) in the order of the
// terminal's colour numbers (red 1, green 2, blue 4).
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

// A screen has at least one row, even when 0 or less is asked for. The cells are sized from rows_,
// so rows_ must be declared before cells_ in the class.
TextScreen::TextScreen(int rows)
    : rows_(std::max(rows, 1)), cells_(static_cast<std::size_t>(rows_) * kCols) {}

// Cells lie row after row, counted from 1 outside and from 0 inside: row 2, column 3 is cell kCols
// + 2. A position off the screen ends the program instead of touching memory outside the grid.
std::size_t TextScreen::index(int row, int col) const {
  if (row < 1 || row > rows_ || col < 1 || col > kCols) std::abort();
  return static_cast<std::size_t>(row - 1) * kCols + static_cast<std::size_t>(col - 1);
}

void TextScreen::put(int row, int col, unsigned char ch, unsigned char attr) {
  at(row, col) = Cell{ch, attr};
}

// Text that passes the right edge is cut off, not wrapped to the next row.
void TextScreen::write(int row, int col, std::string_view text, unsigned char attr) {
  for (char c : text) {
    if (col > kCols) break;
    put(row, col++, static_cast<unsigned char>(c), attr);
  }
}

void TextScreen::clearRows(int from, int to, unsigned char attr) {
  // The range is cut to the screen, so rows outside it do no harm and a range with from above to
  // clears nothing.
  for (int r = std::max(from, 1); r <= std::min(to, rows_); ++r)
    for (int c = 1; c <= kCols; ++c) put(r, c, ' ', attr);
}

// These are the PC character codes as stored, one byte a column with trailing blanks kept, unlike
// the trimmed glyphs of dump.
std::string TextScreen::rowBytes(int row) const {
  std::string s;
  for (int c = 1; c <= kCols; ++c) s.push_back(static_cast<char>(at(row, c).ch));
  return s;
}

std::string TextScreen::dump() const {
  std::string out;
  for (int r = 1; r <= rows_; ++r) {
    std::string line;
    int used = 0;  // columns up to the last non-blank one
    for (int c = 1; c <= kCols; ++c)
      if (at(r, c).ch != ' ' && at(r, c).ch != 0) used = c;
    // A glyph can take several bytes, so the line may be longer in bytes than in columns.
    for (int c = 1; c <= used; ++c) line += glyph(at(r, c).ch);
    out += line;
    out += '\n';
  }
  return out;
}

std::string_view glyph(unsigned char ch) {
  // An unsigned char cannot exceed 255, so the table of 256 needs no range check.
  return kGlyphs[ch];
}

// The attribute holds the foreground in bits 0-2, bright in bit 3, the background in bits 4-6 and
// blink in bit 7. In a colour mode 1Eh is foreground 6, bright, on background 1; the colour table
// turns these into 3 and 4, giving ESC [0;1;33;44m.
std::string rendition(unsigned char attr, int mode) {
  if (attr == kAttrNormal) return "\x1b[0m";
  if (attr == kAttrReverse) return "\x1b[0;7m";
  int fg = attr & 0x07;
  int bg = (attr >> 4) & 0x07;
  bool bright = (attr & 0x08) != 0;
  bool blink = (attr & 0x80) != 0;
  // Each sequence starts with a reset, so nothing of the previous cell's attribute carries over.
  std::string s = "\x1b[0";
  if (bright) s += ";1";
  if (mode == kModeMonoText) {
    // The monochrome adapter knows normal, bright, underline and reverse.
    if (bg == 7 && fg == 0)
      s += ";7";
    else if (fg == 1)
      s += ";4";
  } else {
    s += ";3" + std::to_string(kAnsiColour[fg]);
    s += ";4" + std::to_string(kAnsiColour[bg]);
  }
  if (blink) s += ";5";
  s += "m";
  return s;
}

std::string ScreenPainter::update(const TextScreen& screen, TermSize term) {
  // The last copy is of use only while the screen's row count and the terminal's size are
  // unchanged; otherwise, and on the first call, every visible row is drawn.
  bool known = drawn_ && drawn_->rows() == screen.rows() && size_.rows == term.rows &&
               size_.cols == term.cols;
  int rows = std::min(screen.rows(), term.rows);
  int cols = std::min(TextScreen::kCols, term.cols);
  std::string out;
  for (int r = 1; r <= rows; ++r) {
    if (known) {
      bool same = true;
      for (int c = 1; c <= TextScreen::kCols && same; ++c)
        same = screen.at(r, c) == drawn_->at(r, c);
      if (same) continue;
    }
    out += cursorTo(r, 1);
    int current = -1;  // attribute in force on the terminal; -1: unknown
    for (int c = 1; c <= cols; ++c) {
      const Cell& cell = screen.at(r, c);
      // A sequence is sent only where the attribute changes, so a row of one attribute needs just
      // one.
      if (cell.attr != current) {
        out += rendition(cell.attr, mode_);
        current = cell.attr;
      }
      out += glyph(cell.ch);
    }
    // The reset comes first because many terminals erase with the background colour in force,
    // which would stretch the last cell's colour to the edge.
    if (term.cols > TextScreen::kCols) out += "\x1b[0m\x1b[K";
  }
  // When no row changed, the result stays empty and the caller has nothing to send.
  if (!out.empty()) out += "\x1b[0m";
  drawn_ = screen;
  size_ = term;
  return out;
}

}  // namespace krv::platform
