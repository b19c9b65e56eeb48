#include "viewer/screen.h"

#include <algorithm>

namespace krv::viewer {

using platform::kAttrNormal;
using platform::TextScreen;

Layout layoutFor(platform::TermSize size) {
  int rows = std::max(size.rows, 3);
  return Layout{rows, rows - 2};
}

std::string statusLine(long lineNumber, std::string_view fileName) {
  std::string s(TextScreen::kCols, ' ');
  auto set = [&s](int col, std::string_view text) { s.replace(col - 1, text.size(), text); };
  set(1, " Line:");
  set(8, std::to_string(lineNumber).substr(0, 7));
  set(17, "File:");
  set(23, fileName.substr(0, 12));
  set(39, "Quit: ESC");
  set(52, "Move:");
  set(58, "\x18");
  set(60, "\x19");
  set(62, "PGUP PGDN HOME END");
  return s;
}

std::size_t drawRow(std::string_view text, std::size_t pos, TextScreen& screen, int row) {
  screen.clearRows(row, row);
  int col = 0;  // columns filled, counting from 0
  while (col < TextScreen::kCols) {
    if (pos >= text.size()) return pos;
    unsigned char b = static_cast<unsigned char>(text[pos++]);
    if (b == '\r') return pos + 1;  // the byte after it (its line feed) is skipped
    if (b == '\t') {
      col = std::min((col / 8 + 1) * 8, TextScreen::kCols);
    } else {
      screen.put(row, col + 1, b, kAttrNormal);
      ++col;
    }
  }
  // The row is full: the rest of the line, up to its line feed, is not shown.
  std::size_t lf = text.find('\n', pos);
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
