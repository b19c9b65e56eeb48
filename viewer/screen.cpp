/*
 * Turns the pager's position into a picture in a text screen. drawScreen blanks the text area,
 * writes the status line and then draws row by row, each drawRow call handing the next one its
 * starting offset. The pager itself is only read here.
 */
#include "viewer/screen.h"

#include <algorithm>

#include "recfile/columns.h"

namespace krv::viewer {

using platform::kAttrNormal;
using platform::TextScreen;

Layout layoutFor(platform::TermSize size) {
  int rows = std::max(size.rows, 3);
  return Layout{rows, rows - 2};
}

std::string statusLine(long lineNumber, std::string_view fileName) {
  Columns<TextScreen::kCols> s;
  s.write(1, " Line:");
  // Seven digits fill columns 8 to 14, which keeps the number clear of "File:" at 17.
  s.write(8, std::to_string(lineNumber).substr(0, 7));
  s.write(17, "File:");
  s.write(23, fileName.substr(0, 12));
  s.write(39, "Quit: ESC");
  s.write(52, "Move:");
  s.put(58, '\x18');
  s.put(60, '\x19');
  s.write(62, "PGUP PGDN HOME END");
  return std::string(s.text());
}

std::size_t drawRow(std::string_view text, std::size_t pos, TextScreen& screen, int row) {
  screen.clearRows(row, row);
  int col = 0;  // columns filled, counting from 0
  while (col < TextScreen::kCols) {
    if (pos >= text.size()) return pos;
    unsigned char b = static_cast<unsigned char>(text[pos++]);
    if (b == '\r') return pos + 1;  // the byte after it (its line feed) is skipped
    // A tab moves to the next multiple of 8: from col 3 to 8, from col 8 to 16.
    if (b == '\t') {
      col = std::min((col / 8 + 1) * 8, TextScreen::kCols);
    } else {
      screen.put(row, col + 1, b, kAttrNormal);
      ++col;
    }
  }
  // The row is full: the rest of the line, up to its line feed, is not shown.
  std::size_t lf = text.find('\n', pos);
  // A line of exactly 80 characters also ends here, and skipping past its line feed keeps it from
  // leaving an empty row behind.
  return lf == std::string_view::npos ? text.size() : lf + 1;
}

void drawScreen(const Pager& pager, std::string_view fileName, unsigned char statusAttr,
                TextScreen& screen) {
  int status = screen.rows();
  screen.clearRows(1, status - 1);
  screen.write(status, 1, statusLine(pager.lineNumber, fileName), statusAttr);
  std::size_t pos = pager.top;
  for (int row = 2; row < status; ++row) pos = drawRow(pager.text, pos, screen, row);
}

}  // namespace krv::viewer
