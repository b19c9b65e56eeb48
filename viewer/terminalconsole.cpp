/*
 * Carries out the viewer's console operations with escape sequences on standard output and reads
 * from standard input. Input has two modes, told apart by whether keys_ holds a keyboard: readLine
 * drops it to get ordinary line input, and read creates it when first needed. startScreen arms an
 * ending for an early exit, show sends the painter's output, and endScreen disarms that ending and
 * sends it itself.
 */
#include "viewer/terminalconsole.h"

#include <unistd.h>

#include <cerrno>

#include "platform/terminal.h"
#include "platform/video.h"

namespace krv::viewer {

using platform::writeAll;

// mode_ is declared before painter_, so it is already set when the painter is built from it.
TerminalConsole::TerminalConsole() : mode_(platform::textMode()), painter_(mode_) {}

void TerminalConsole::clearScreen() {
  writeAll(STDOUT_FILENO, "\x1b[0m\x1b[2J");
}

void TerminalConsole::print(std::string_view text) {
  writeAll(STDOUT_FILENO, text);
}

std::optional<std::string> TerminalConsole::readLine() {
  // A typed line is read with the terminal's own line editing and echo, as
  // the operating system's buffered input gives it.
  keys_.reset();
  std::string line;
  for (;;) {
    char c;
    // One byte at a time, so that nothing after the line end is taken from later key reads.
    ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (line.empty()) return std::nullopt;
      break;
    }
    if (c == '\n') break;
    line.push_back(c);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

Input TerminalConsole::read() {
  if (!keys_) keys_.emplace();
  // Input the keyboard already holds must be used before waiting for more.
  if (!keys_->hasPending()) {
    if (platform::waitForInputOrResize(-1) == platform::Wake::kResize)
      return Input{Input::Kind::kResize, {}};
  }
  std::optional<platform::Key> key = keys_->read();
  if (!key) return Input{Input::Kind::kEnd, {}};
  return Input{Input::Kind::kKey, *key};
}

void TerminalConsole::startScreen(int rows) {
  platform::watchResize();
  platform::setRestoreOutput(endingSequence(rows));
  writeAll(STDOUT_FILENO, platform::kHideCursor);
}

void TerminalConsole::show(const platform::TextScreen& screen, bool redrawAll) {
  std::string out;
  if (redrawAll) {
    // The terminal is about to be cleared, so what the painter remembers of it no longer holds.
    painter_.forget();
    out = "\x1b[0m\x1b[2J";
  }
  out += painter_.update(screen, platform::terminalSize());
  writeAll(STDOUT_FILENO, out);
}

void TerminalConsole::endScreen(int rows) {
  platform::setRestoreOutput({});
  writeAll(STDOUT_FILENO, endingSequence(rows));
  keys_.reset();
}

}  // namespace krv::viewer
