// The viewer from start to end: getting the file (from the command line or
// the prompt), loading it, paging until ESC, and the ending.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/keys.h"
#include "platform/terminal.h"
#include "platform/textscreen.h"

namespace krv::viewer {

constexpr std::size_t kNameRoom = 64;  // characters the typed name can hold (65 with its Enter)

// One thing that happens while the viewer waits.
struct Input {
  enum class Kind { kKey, kResize, kEnd } kind;  // a key, a new terminal size, no more input
  platform::Key key{};                           // the key, for kKey
};

// What the viewer needs of the machine; the terminal in the program, a fake
// in the tests.
class Console {
 public:
  virtual ~Console() = default;
  virtual int textMode() = 0;                         // kModeColourText or kModeMonoText
  virtual platform::TermSize size() = 0;              // the terminal's rows and columns
  virtual void clearScreen() = 0;                     // every row blank, attribute 07h
  virtual void print(std::string_view text) = 0;      // text at the cursor
  virtual std::optional<std::string> readLine() = 0;  // a typed line; none at end of input
  virtual Input read() = 0;                           // a key without echo, or a resize
  // The full-screen part: the cursor parked out of sight, every way out of
  // the program armed to end the screen as endScreen() does.
  virtual void startScreen(int rows) = 0;
  virtual void show(const platform::TextScreen& screen, bool redrawAll) = 0;
  // The ending: rows 1 to rows / 2 keep what was shown, the rest is cleared,
  // the cursor is put at the start of the row above the last.
  virtual void endScreen(int rows) = 0;
};

// The ending sent to a terminal of the given rows (25: rows 13-25 cleared,
// cursor at the start of row 24, rows 1-12 kept).
std::string endingSequence(int rows);

// Runs the viewer on the name from the command line; returns the exit code
// (0, or 2 when the file is too big).
int runViewer(Console& console, const std::string& commandName);

}  // namespace krv::viewer
