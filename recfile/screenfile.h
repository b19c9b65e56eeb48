// SCREEN.DAT: the console. Its lines go to standard output, ended by
// carriage return and line feed, or by carriage return alone for a progress
// line that the next line overwrites.
//
// Output is buffered. To a file or a pipe every line is written, bytes
// exactly as the console of the original system. On a terminal, progress
// lines are coalesced to a few dozen a second so that a large run is not
// held up by the terminal (the last one is always shown); a line written
// over a longer progress line clears the rest of it; and the run ends with
// the progress line ended and one summary line, so that the shell's prompt
// starts on a line of its own.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace krv::recfile {

class ScreenFile {
 public:
  static constexpr std::size_t kLineLength = 79;

  // Writes to the given descriptor (standard output by default); with -1,
  // a console nobody sees: everything written to it is dropped at once.
  explicit ScreenFile(int fd = 1);
  ~ScreenFile();
  ScreenFile(const ScreenFile&) = delete;
  ScreenFile& operator=(const ScreenFile&) = delete;

  void open() {}
  // A line ended by CR LF; trailing blanks dropped, cut to 79 characters.
  void writeLine(std::string_view text);
  // A progress line ended by CR only.
  void writeProgress(std::string_view text);
  // Bytes exactly as given (the halt prompt's texts and cursor moves).
  void writeRaw(std::string_view bytes);
  // Everything buffered, including a held-back progress line, goes out now.
  void flush();
  void close() { flush(); }
  bool isTerminal() const { return terminal_; }
  // False for the console nobody sees (descriptor -1): a caller need not
  // make what it would write.
  bool isShown() const { return fd_ >= 0; }

  // An error report was shown (counted for the summary).
  void noteError() { ++errorsShown_; }
  int errorsShown() const { return errorsShown_; }
  // The end of the run, on a terminal only: ends a progress line left on
  // the screen, then writes the summary line. To a file or pipe nothing.
  void endRun(std::string_view summary);

 private:
  void append(std::string_view text, bool progress);
  void put(std::string_view bytes);
  void put(char c);
  int fd_;
  bool terminal_;                  // standard output is a terminal
  std::string buffer_;             // its first used_ bytes are not yet written
  std::size_t used_ = 0;           // bytes of buffer_ in use
  std::string heldProgress_;       // a coalesced progress line not yet shown
  bool onProgressLine_ = false;    // the cursor is on a progress line (ended by CR only)
  std::size_t progressShown_ = 0;  // that line's length
  int errorsShown_ = 0;            // error reports shown
  std::chrono::steady_clock::time_point lastShown_;  // when a progress line last went out
};

// The summary a translator shows on a terminal at its end, for example
// "krvscan: 18 records read, 25 lines written to RPGPGM.DAT, 1 error found".
std::string passSummary(std::string_view program, long recordsRead, long linesWritten,
                        std::string_view output, int errors);

}  // namespace krv::recfile
