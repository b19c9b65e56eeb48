#include "recfile/screenfile.h"

#include <algorithm>
#include <cstring>

#include "platform/terminal.h"
#include "recfile/columns.h"

namespace krv::recfile {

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

// The bytes go into buffer_ in place, after its first used_ bytes; it is
// sized once to a flush and a line, so that the progress line written for
// every record is one copy and a store or two.
void ScreenFile::put(std::string_view bytes) {
  if (buffer_.size() - used_ < bytes.size())
    buffer_.resize(std::max(used_ + bytes.size(), kFlushAt + 2 * kLineLength));
  if (!bytes.empty()) std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

void ScreenFile::put(char c) {
  if (buffer_.size() == used_) buffer_.resize(std::max(used_ + 1, kFlushAt + 2 * kLineLength));
  buffer_[used_++] = c;
}

void ScreenFile::append(std::string_view text, bool progress) {
  put(text);
  // On a terminal the cursor is still on the last progress line: clear
  // what is left of a longer one to the end of the row.
  if (terminal_ && onProgressLine_ && progressShown_ > text.size()) put("\x1b[K");
  onProgressLine_ = progress;
  progressShown_ = text.size();
  put('\r');
  if (!progress) put('\n');
  if (used_ >= kFlushAt) {
    platform::writeAll(fd_, std::string_view(buffer_.data(), used_));
    used_ = 0;
  }
}

void ScreenFile::writeLine(std::string_view text) {
  if (fd_ < 0) return;
  if (!heldProgress_.empty()) {
    append(heldProgress_, true);
    heldProgress_.clear();
  }
  append(screenText(text), false);
  if (terminal_) flush();
}

void ScreenFile::writeProgress(std::string_view text) {
  if (fd_ < 0) return;
  if (!terminal_) {
    // A progress line for every record: while the buffer has room and no
    // flush is due it is one copy and one store, as append would make it.
    text = screenText(text);
    if (used_ + text.size() + 1 < std::min(buffer_.size(), kFlushAt)) {
      copyInPieces(buffer_.data() + used_, text.data(), text.size());  // a few bytes: no call
      buffer_[used_ + text.size()] = '\r';
      used_ += text.size() + 1;
      onProgressLine_ = true;
      progressShown_ = text.size();
      return;
    }
    append(text, true);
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
  if (fd_ < 0) return;
  if (!heldProgress_.empty()) {
    append(heldProgress_, true);
    heldProgress_.clear();
  }
  put(bytes);
  onProgressLine_ = false;  // the halt prompt has moved the cursor and cleared its rows
}

void ScreenFile::endRun(std::string_view summary) {
  if (!terminal_) return;
  flush();
  if (onProgressLine_) put('\n');
  onProgressLine_ = false;
  append(screenText(summary), false);
  flush();
}

void ScreenFile::flush() {
  if (!heldProgress_.empty()) {
    append(heldProgress_, true);
    heldProgress_.clear();
  }
  if (used_ > 0) platform::writeAll(fd_, std::string_view(buffer_.data(), used_));
  used_ = 0;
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

}  // namespace krv::recfile
