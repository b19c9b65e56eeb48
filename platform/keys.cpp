#include "platform/keys.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/stopsignal.h"

namespace krv::platform {

namespace {

Key special(unsigned char code) {
  return Key{0, code};
}

// "~"-ended sequences: ESC [ n ~ (VT220, Linux console, xterm, rxvt).
std::optional<Key> tildeKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return special(scancode::kHome);
    case 2:
      return special(scancode::kIns);
    case 3:
      return special(scancode::kDel);
    case 4:
    case 8:
      return special(scancode::kEnd);
    case 5:
      return special(scancode::kPgUp);
    case 6:
      return special(scancode::kPgDn);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return special(static_cast<unsigned char>(scancode::kF1 + (n - 11)));
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return special(static_cast<unsigned char>(scancode::kF1 + 5 + (n - 17)));
    case 23:
      return special(scancode::kF11);
    case 24:
      return special(scancode::kF12);
    default:
      return std::nullopt;
  }
}

// Final letters of ESC [ x and ESC O x.
std::optional<Key> letterKey(char c) {
  switch (c) {
    case 'A':
      return special(scancode::kUp);
    case 'B':
      return special(scancode::kDown);
    case 'C':
      return special(scancode::kRight);
    case 'D':
      return special(scancode::kLeft);
    case 'H':
      return special(scancode::kHome);
    case 'F':
      return special(scancode::kEnd);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return special(static_cast<unsigned char>(scancode::kF1 + (c - 'P')));
    default:
      return std::nullopt;
  }
}

bool isFinal(unsigned char c) {
  return c >= 0x40 && c <= 0x7E;
}

}  // namespace

std::optional<Key> decodeEscapeSequence(std::string_view s) {
  if (s.size() < 2) return std::nullopt;
  if (s[0] == 'O') return s.size() == 2 ? letterKey(s[1]) : std::nullopt;
  if (s[0] != '[') return std::nullopt;
  std::string_view body = s.substr(1);
  // Linux console function keys: ESC [ [ A .. ESC [ [ E are F1-F5.
  if (body.size() == 2 && body[0] == '[' && body[1] >= 'A' && body[1] <= 'E')
    return special(static_cast<unsigned char>(scancode::kF1 + (body[1] - 'A')));
  char final = body.back();
  std::string_view params = body.substr(0, body.size() - 1);
  // Modifiers (ESC [ 1 ; 5 A, ESC [ 5 ; 2 ~) are dropped: the key is the same.
  std::string_view first = params.substr(0, params.find(';'));
  for (char c : first)
    if (c < '0' || c > '9') return std::nullopt;
  if (final == '~') {
    if (first.empty() || first.size() > 3) return std::nullopt;
    return tildeKey(std::stoi(std::string(first)));
  }
  return letterKey(final);
}

std::optional<unsigned char> KeyDecoder::byte(int waitMs) {
  if (pending_) {
    unsigned char b = *pending_;
    pending_.reset();
    return b;
  }
  return next_(waitMs);
}

Key KeyDecoder::escape() {
  std::optional<unsigned char> b = byte(kSequenceWaitMs);
  if (!b) return Key{kEsc, 0x01};
  if (*b != '[' && *b != 'O') {
    pending_ = b;  // ESC then an ordinary key: both count
    return Key{kEsc, 0x01};
  }
  std::string seq(1, static_cast<char>(*b));
  // Read up to the final byte; a sequence is short, so bound it.
  while (seq.size() < 12) {
    std::optional<unsigned char> c = byte(kSequenceWaitMs);
    if (!c) break;
    seq.push_back(static_cast<char>(*c));
    bool linuxF = seq.size() == 2 && seq == "[[";
    if (!linuxF && seq.size() >= 2 && isFinal(*c)) break;
    if (seq[0] == 'O' && seq.size() == 2) break;
  }
  if (std::optional<Key> k = decodeEscapeSequence(seq)) return *k;
  return special(0);  // an unknown special key
}

std::optional<Key> KeyDecoder::read() {
  for (;;) {
    std::optional<unsigned char> b = byte(-1);
    if (!b) return std::nullopt;
    bool afterCr = lastWasCr_;
    lastWasCr_ = *b == '\r';
    switch (*b) {
      case kEsc:
        return escape();
      case '\r':
        return Key{kEnter, 0x1C};
      case '\n':
        if (afterCr) continue;  // CR LF from a file is one Enter
        return Key{kEnter, 0x1C};
      case 127:
        return Key{kBackspace, 0x0E};
      default:
        return Key{*b, 0};
    }
  }
}

namespace {

std::optional<unsigned char> readStdin(int waitMs) {
  // A wait without an end looks at the stop signal every 100 ms, so that a
  // signal that came just before the wait began still ends it.
  for (;;) {
    if (waitMs < 0 && stopSignal()) return std::nullopt;
    pollfd p{STDIN_FILENO, POLLIN, 0};
    int r = ::poll(&p, 1, waitMs >= 0 ? waitMs : 100);
    if (r > 0) break;
    if (r == 0 && waitMs >= 0) return std::nullopt;
    if (r < 0 && errno != EINTR) break;  // the read says what is wrong
  }
  unsigned char c;
  for (;;) {
    ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n == 1) return c;
    // A stop signal while waiting for a key ends the wait as the end of
    // the keys does.
    if (n < 0 && errno == EINTR && !stopSignal()) continue;
    return std::nullopt;
  }
}

}  // namespace

Keyboard::Keyboard() : decoder_(readStdin) {}

std::optional<unsigned char> Keyboard::readByte(int waitMs) {
  return readStdin(waitMs);
}

}  // namespace krv::platform
