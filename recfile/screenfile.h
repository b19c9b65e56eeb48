// SCREEN.DAT: the console. Its lines go to standard output, ended by
// carriage return and line feed, or by carriage return alone for a progress
// line that the next line overwrites.
//
// Output is buffered. To a file or a pipe every line is written; on a
// terminal, progress lines are coalesced to a few dozen a second so that a
// large run is not held up by the terminal (the last one is always shown).
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace krv {

class ScreenFile {
 public:
  static constexpr std::size_t kLineLength = 79;

  // Writes to the given descriptor (standard output by default).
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

 private:
  void append(std::string_view text, bool progress);
  int fd_;
  bool terminal_;                                    // standard output is a terminal
  std::string buffer_;                               // bytes not yet written
  std::string heldProgress_;                         // a coalesced progress line not yet shown
  std::chrono::steady_clock::time_point lastShown_;  // when a progress line last went out
};

}  // namespace krv
