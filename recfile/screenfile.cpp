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
}

void ScreenFile::flush() {
  if (!heldProgress_.empty()) {
    append(heldProgress_, true);
    heldProgress_.clear();
  }
  if (!buffer_.empty()) platform::writeAll(fd_, buffer_);
  buffer_.clear();
}

}  // namespace krv
