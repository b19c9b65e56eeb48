// The terminal: the stand-in for the PC keyboard and text display services.
//
// A program that reads keys puts the terminal into raw mode (no echo, no line
// buffering) through RawTerminal; the saved settings are put back when it is
// destroyed, at exit, and on the terminating signals, so the user's shell is
// never left in raw mode.
#pragma once

#include <cstddef>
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

// Puts the terminal back as it was before the first RawTerminal, if any,
// and sends the restore output (below) once. Safe to call from a signal
// handler.
void restoreTerminal();

// Bytes to send to standard output when the terminal is put back, on every
// way out: the end of the last RawTerminal, exit, and the terminating
// signals. A full-screen program sets them (for example to show the cursor
// again and clear what it drew) and empties them once it has ended its screen
// itself. At most kRestoreOutputMax bytes are kept.
void setRestoreOutput(std::string_view bytes);
constexpr std::size_t kRestoreOutputMax = 128;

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

// Notice of terminal size changes (SIGWINCH). After watchResize(), every
// change is noted; takeResize() tells whether one came since it was last
// asked.
void watchResize();
bool takeResize();

// Waits until standard input has a byte (or its end) to read, or the
// terminal was resized, at most waitMs milliseconds (negative: no limit).
enum class Wake { kInput, kResize, kTimeout };
Wake waitForInputOrResize(int waitMs);

}  // namespace krv::platform
