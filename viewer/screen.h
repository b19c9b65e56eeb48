// What the viewer shows: the text rows and the status line, drawn into a
// text screen.
#pragma once

#include <string>
#include <string_view>

#include "platform/terminal.h"
#include "platform/textscreen.h"
#include "viewer/pager.h"

namespace krv::viewer {

// How the screen is laid out on a terminal of a given size: row 1 blank, the
// text rows below it, the status line on the last row. On the standard 25
// rows that is 23 text rows; a taller terminal gets more text rows and the
// page keys move by them. Fewer than 3 rows still get a screen of 3, of which
// the terminal shows what fits; on a terminal narrower than 80 columns the
// right-hand columns are cut off.
struct Layout {
  int rows;      // rows of the screen; the status line is the last
  int textRows;  // text rows from row 2 (N)
};
Layout layoutFor(platform::TermSize size);

// The 80-character status line: " Line:", the line number, "File:", the
// file name, "Quit: ESC", "Move:", the arrows and the page keys.
std::string statusLine(long lineNumber, std::string_view fileName);

// Draws the whole screen: row 1 blank, the text from the top line on rows 2
// to rows - 1, the status line on the last row in the status attribute.
void drawScreen(const Pager& pager, std::string_view fileName, unsigned char statusAttr,
                platform::TextScreen& screen);

// Draws one text row from `pos` and returns where the next row starts.
std::size_t drawRow(std::string_view text, std::size_t pos, platform::TextScreen& screen, int row);

}  // namespace krv::viewer
