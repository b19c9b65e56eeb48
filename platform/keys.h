// Key presses in the form a PC keyboard gives them: an ordinary key is its
// character; a special key (function, cursor and editing keys) is character
// 0 with the key's scan code.
//
// On a terminal the special keys arrive as escape sequences; KeyDecoder turns
// the forms common terminals send (xterm's, the Linux console's and the
// VT220 forms of tmux and screen) back into scan codes, and tells a lone ESC
// from the start of a sequence by a short wait.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/terminal.h"

namespace krv::platform {

struct Key {
  unsigned char ascii = 0;  // the character; 0 for a special key
  unsigned char scan = 0;   // the scan code of a special key (0 when unknown)
  bool special() const { return ascii == 0; }
  friend bool operator==(const Key&, const Key&) = default;
};

namespace scancode {
constexpr unsigned char kF1 = 0x3B;  // F1-F10 are 0x3B-0x44
constexpr unsigned char kF10 = 0x44;
constexpr unsigned char kF11 = 0x85;
constexpr unsigned char kF12 = 0x86;
constexpr unsigned char kHome = 0x47;
constexpr unsigned char kUp = 0x48;
constexpr unsigned char kPgUp = 0x49;
constexpr unsigned char kLeft = 0x4B;
constexpr unsigned char kRight = 0x4D;
constexpr unsigned char kEnd = 0x4F;
constexpr unsigned char kDown = 0x50;
constexpr unsigned char kPgDn = 0x51;
constexpr unsigned char kIns = 0x52;
constexpr unsigned char kDel = 0x53;
}  // namespace scancode

constexpr unsigned char kEnter = 13;
constexpr unsigned char kEsc = 27;
constexpr unsigned char kBackspace = 8;

// Decodes bytes into keys. `next` gives the next byte, waiting at most the
// given milliseconds (a negative wait means as long as it takes); it returns
// nothing when no byte came in time or the input has ended.
class KeyDecoder {
 public:
  using ByteSource = std::function<std::optional<unsigned char>(int waitMs)>;
  explicit KeyDecoder(ByteSource next) : next_(std::move(next)) {}

  // The next key, or nothing when the input has ended.
  std::optional<Key> read();

  // True when a byte read ahead is waiting: the next read() needs no input.
  bool hasPending() const { return pending_.has_value(); }

  // How long to wait after ESC for the rest of a sequence.
  static constexpr int kSequenceWaitMs = 60;

 private:
  std::optional<unsigned char> byte(int waitMs);
  Key escape();
  ByteSource next_;
  std::optional<unsigned char> pending_;  // a byte read ahead that starts the next key
  bool lastWasCr_ = false;                // a line feed right after a carriage return is dropped
};

// Keys from standard input: from the keyboard in raw mode when it is a
// terminal, else from its bytes (so scripts and tests can pipe answers).
class Keyboard {
 public:
  Keyboard();
  std::optional<Key> read() { return decoder_.read(); }
  // One raw byte, undecoded; nothing at the end of the input.
  std::optional<unsigned char> readByte(int waitMs = -1);
  bool isTerminal() const { return raw_.active(); }
  // True when the next read() has a key without waiting for input.
  bool hasPending() const { return decoder_.hasPending(); }

 private:
  RawTerminal raw_;
  KeyDecoder decoder_;
};

// The key that a terminal escape sequence (the bytes after ESC) stands for;
// nothing when the sequence is not known.
std::optional<Key> decodeEscapeSequence(std::string_view afterEsc);

}  // namespace krv::platform
