// The console of WHAT on Linux: standard output, and keys from the terminal
// in raw mode or from the bytes of standard input.
#pragma once

#include <optional>

#include "platform/keys.h"
#include "what/io.h"

namespace krv::what {

class LinuxIo : public Io {
 public:
  void write(std::string_view bytes) override;
  void openKeyboard() override;
  std::optional<platform::Key> readKey() override;
  std::optional<unsigned char> readByte() override;
  bool keyboardIsTerminal() override;
  void breakRun() override;

 private:
  std::optional<platform::Keyboard>
      keyboard_;  // opened before the first prompt; raw mode while it lives
};

}  // namespace krv::what
