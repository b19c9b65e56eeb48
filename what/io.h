// The console of WHAT: text to standard output, keys from standard input.
// The program uses the terminal (linuxio.h); tests use a fake.
#pragma once

#include <optional>
#include <string_view>

#include "platform/keys.h"

namespace krv::what {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kBell = "\a";

class Io {
 public:
  virtual ~Io() = default;
  virtual void write(std::string_view bytes) = 0;
  // Gets the keyboard ready (raw mode on a terminal) before anything is
  // shown that the user answers, so no early key is lost.
  virtual void openKeyboard() = 0;
  // The next key; nothing when standard input has no more.
  virtual std::optional<platform::Key> readKey() = 0;
  // The next byte as it comes, undecoded; nothing at the end of the input.
  virtual std::optional<unsigned char> readByte() = 0;
  // True when keys come from a keyboard (a terminal), not from a file or pipe.
  virtual bool keyboardIsTerminal() = 0;
  // Ctrl-C at the keyboard: the run is broken off. The program's version
  // does not return; a fake returns and the command ends as broken.
  virtual void breakRun() = 0;
};

constexpr unsigned char kCtrlC = 3;

}  // namespace krv::what
