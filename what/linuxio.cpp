/*
 * Serves the console calls with one shared keyboard, opened by the first call that needs it and
 * kept as long as this object lives.
 */
#include "what/linuxio.h"

#include <unistd.h>

#include "platform/terminal.h"

namespace krv::what {

void LinuxIo::write(std::string_view bytes) {
  platform::writeAll(STDOUT_FILENO, bytes);
}

void LinuxIo::openKeyboard() {
  // Another emplace would destroy the open keyboard and build a new one.
  if (!keyboard_) keyboard_.emplace();
}

std::optional<platform::Key> LinuxIo::readKey() {
  openKeyboard();
  return keyboard_->read();
}

std::optional<unsigned char> LinuxIo::readByte() {
  openKeyboard();
  return keyboard_->readByte();
}

bool LinuxIo::keyboardIsTerminal() {
  openKeyboard();
  return keyboard_->isTerminal();
}

void LinuxIo::breakRun() {
  write("^C");
  write(kLineEnd);
  platform::interruptForegroundJob();
}

}  // namespace krv::what
