// The terminal: the stand-in for the PC keyboard and text display services.
//
// A program that reads keys puts the terminal into raw mode (no echo, no line
// buffering) through RawTerminal; the saved settings are put back when it is
// destroyed, at exit, and on the terminating signals, so the user's shell is
// never left in raw mode.
#pragma once

#include <string>
#include <string_view>

namespace krv::platform {

bool isTerminal(int fd);

// Raw mode on standard input while the object lives (nothing happens when
// standard input is not a terminal).
class RawTerminal {
 public:
  RawTerminal();
  ~RawTerminal();
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;
  bool active() const { return active_; }

 private:
  bool active_ = false;
};

// Puts the terminal back as it was before the first RawTerminal, if any.
// Safe to call from a signal handler.
void restoreTerminal();

// Ctrl-C typed at a keyboard in raw mode, where the terminal no longer turns
// it into a signal itself: puts the terminal back and interrupts the
// terminal's foreground job (this program and the script that runs it), as
// the terminal would have done. Does not return.
[[noreturn]] void interruptForegroundJob();

// Text display sequences for a terminal (rows and columns from 1).
std::string cursorTo(int row, int col);
std::string clearRow(int row);  // clears the whole row, cursor left there
constexpr char kBell = 7;

// Writes all bytes to a file descriptor, retrying short writes; false when
// the system refuses.
bool writeAll(int fd, std::string_view bytes);

// Size of the terminal on standard output: rows and columns, or 25 x 80
// when it cannot be told.
struct TermSize {
  int rows;
  int cols;
};
TermSize terminalSize();

}  // namespace krv::platform
