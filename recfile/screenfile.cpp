#include "recfile/screenfile.h"

#include "platform/terminal.h"
#include "recfile/columns.h"

namespace krv {

namespace {
constexpr std::size_t kFlushAt = 1 << 16;
constexpr auto kProgressInterval = std::chrono::milliseconds(40);

std::string_view screenText(std::string_view text) {
  if (text.size() > ScreenFile::kLineLength) text = text.substr(0, ScreenFile::kLineLength);
  return trimBlanks(text);
}
}  // namespace

ScreenFile::ScreenFile(int fd) : fd_(fd), terminal_(platform::isTerminal(fd)) {}

ScreenFile::~ScreenFile() {
  flush();
}

void ScreenFile::append(std::string_view text, bool progress) {
  buffer_.append(text);
  // On a terminal the cursor is still on the last progress line: clear
  // what is left of a longer one to the end of the row.
  if (terminal_ && onProgressLine_ && progressShown_ > text.size()) buffer_.append("\x1b[K");
  onProgressLine_ = progress;
  progressShown_ = text.size();
  buffer_.push_back('\r');
  if (!progress) buffer_.push_back('\n');
  if (buffer_.size() >= kFlushAt) {
    platform::writeAll(fd_, buffer_);
    buffer_.clear();
  }
}

void ScreenFile::writeLine(std::string_view text) {
  if (!heldProgress_.empty()) {
    append(heldProgress_, true);
    heldProgress_.clear();
  }
  append(screenText(text), false);
  if (terminal_) flush();
}

void ScreenFile::writeProgress(std::string_view text) {
  if (!terminal_) {
    append(screenText(text), true);
    return;
  }
  auto now = std::chrono::steady_clock::now();
  if (now - lastShown_ < kProgressInterval) {
    heldProgress_.assign(screenText(text));
    return;
  }
  heldProgress_.clear();
  lastShown_ = now;
  append(screenText(text), true);
  flush();
}

void ScreenFile::writeRaw(std::string_view bytes) {
  if (!heldProgress_.empty()) {
    append(heldProgress_, true);
    heldProgress_.clear();
  }
  buffer_.append(bytes);
  onProgressLine_ = false;  // the halt prompt has moved the cursor and cleared its rows
}

void ScreenFile::endRun(std::string_view summary) {
  if (!terminal_) return;
  flush();
  if (onProgressLine_) buffer_.push_back('\n');
  onProgressLine_ = false;
  append(screenText(summary), false);
  flush();
}

void ScreenFile::flush() {
  if (!heldProgress_.empty()) {
    append(heldProgress_, true);
    heldProgress_.clear();
  }
  if (!buffer_.empty()) platform::writeAll(fd_, buffer_);
  buffer_.clear();
}

std::string passSummary(std::string_view program, long recordsRead, long linesWritten,
                        std::string_view output, int errors) {
  auto count = [](long n, std::string_view one) {
    std::string s = std::to_string(n) + ' ' + std::string(one);
    if (n != 1) s += 's';
    return s;
  };
  std::string s(program);
  s += ": " + count(recordsRead, "record") + " read, " + count(linesWritten, "line") +
       " written to " + std::string(output) + ", ";
  s += errors == 0 ? std::string("no errors") : count(errors, "error");
  s += " found";
  return s;
}

}  // namespace krv
