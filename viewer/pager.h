// The viewer's paging: which line of the text is at the top of the screen,
// and how the keys move it.
//
// Lines are found by their line feeds, one search per line, and a search
// never looks further than the search window, so every move costs at most a
// few kilobytes of looking whatever the size of the text.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/keys.h"

namespace krv::viewer {

// A search for one line feed looks at most 255 bytes from where it starts,
// and a line feed in the 255th byte is beyond its reach. So a line of 252
// characters and its CR LF can be passed, one of 253 cannot, forward and
// back alike.
constexpr std::size_t kSearchWindow = 255;
constexpr std::size_t kSearchReach = kSearchWindow - 1;

constexpr int kTextRows = 23;  // rows of text on a 25-row screen

struct Pager {
  std::string_view text;     // the text: the file up to its last Ctrl-Z (text length = size)
  std::size_t top = 0;       // offset of the first line shown; 0 at the start
  long lineNumber = 1;       // number of the line at the top, from 1
  int textRows = kTextRows;  // rows of text on the screen (N); the page keys move by it
};

// The offset of the first line feed from `from` forward, or npos when none
// is within reach (or before the end of the text).
std::size_t findLineFeedForward(std::string_view text, std::size_t from);
// The offset of the first line feed from `from` backwards, or npos when none
// is within reach; offset 0 is never looked at.
std::size_t findLineFeedBack(std::string_view text, std::size_t from);
// The number of carriage returns before `top`, counted backwards in windows
// of 255 bytes until a window holds none.
long countLinesBefore(std::string_view text, std::size_t top);

// Forward n lines: only when all n line feeds are found and the line after
// the last one starts before the end of the text; else nothing changes.
void forwardLines(Pager& pager, int n);
// Back n lines; to line 1 when fewer are found above the top.
void backLines(Pager& pager, int n);
void home(Pager& pager);
// The last textRows lines, with the line number counted anew.
void end(Pager& pager);

enum class KeyAction {
  kQuit,     // ESC: end the program
  kMoved,    // a move key: show the screen again
  kIgnored,  // any other key
};
KeyAction handleKey(Pager& pager, const platform::Key& key);

}  // namespace krv::viewer
