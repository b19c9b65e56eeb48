/*
 * Carries out the one-letter commands and gives each answer as a text together with a number from
 * 0 to 255. runCommand picks the command by its letter; the keyboard commands work through Io,
 * while most others ask Machine for a fact and pass it to numberValue. The text keeps the full
 * figure even where the number has to be cut down. Invalid requests and a break from the keyboard
 * come back as results of their own kinds.
 */
#include "what/commands.h"

#include <algorithm>

#include "platform/ansi.h"
#include "platform/printer.h"

namespace krv::what {

namespace {

using platform::Key;

Result value(std::string text, std::uint64_t number) {
  return Result{Result::Kind::kValue, std::move(text),
                static_cast<int>(std::min<std::uint64_t>(number, 255))};
}

// 640 gives the text "640" with the number 255, or with 64 when extended.
Result numberValue(std::uint64_t v, bool extended) {
  return Result{Result::Kind::kValue, std::to_string(v), limitedNumber(v, extended)};
}

Result invalid() {
  return Result{Result::Kind::kInvalid, "", 0};
}

Result broken() {
  return Result{Result::Kind::kBroken, "", 0};
}

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Ctrl-C breaks only at a terminal; from redirected input the same byte is ordinary data.
bool isBreak(Io& io, unsigned char c) {
  return c == kCtrlC && io.keyboardIsTerminal();
}

void showPrompt(const CommandLine& cl, Io& io) {
  if (!cl.prompt) return;
  io.write(*cl.prompt);
  io.write(kLineEnd);
}

// How a typed character shows on the line of S: control characters as ^
// and a letter, as the line input of the PC shows them.
std::string shown(unsigned char c) {
  if (c < ' ') return std::string{'^', static_cast<char>(c + '@')};
  return std::string(1, static_cast<char>(c));
}

// Takes the last character off the line and returns how many columns it
// took on the screen. A character of several UTF-8 bytes goes as a whole.
std::size_t eraseLast(std::string& line) {
  // Reads the last byte afresh at each call, so it must not be called on an empty line.
  auto byte = [&line] { return static_cast<unsigned char>(line.back()); };
  if (byte() < 0x80) {
    std::size_t width = shown(byte()).size();
    line.pop_back();
    return width;
  }
  while (!line.empty() && (byte() & 0xC0) == 0x80) line.pop_back();  // continuation bytes
  // For a two-byte character the loop above removes the second byte and this line the first;
  // together they count as one column.
  if (!line.empty() && byte() >= 0xC0) line.pop_back();              // the lead byte
  return 1;
}

// The PC's buffered line input: echo, backspace (and the left arrow) erase
// the last character, Esc starts the line again, room for 79 characters.
std::optional<std::string> readEditedLine(Io& io) {
  constexpr std::size_t kRoom = 79;
  std::string line;
  for (;;) {
    std::optional<Key> key = io.readKey();
    // An ended input still gives the line so far; nothing is returned only for a break, which
    // callers rely on to tell the two apart.
    if (!key) return line;  // no more input: the line ends as with Enter
    if (key->special()) {
      if (key->scan != platform::scancode::kLeft || line.empty()) continue;
      // From here on the left arrow takes the same path as a backspace.
      key = Key{platform::kBackspace, 0};
    }
    unsigned char c = key->ascii;
    if (isBreak(io, c)) {
      io.breakRun();
      return std::nullopt;
    }
    if (c == platform::kEnter) return line;
    if (c == platform::kBackspace) {
      if (line.empty()) continue;
      // eraseLast runs once, in the loop's first part. A Ctrl-A shown as ^A gives width 2, so two
      // columns are wiped for one character.
      for (std::size_t i = 0, width = eraseLast(line); i < width; ++i) io.write("\b \b");
      continue;
    }
    if (c == platform::kEsc) {
      line.clear();
      // The abandoned text stays visible, marked with a backslash, and typing goes on in the next
      // row.
      io.write("\\");
      io.write(kLineEnd);
      continue;
    }
    // Checked after Enter, backspace and Esc, so those still work on a full line. The room is
    // counted in bytes, not in characters shown.
    if (line.size() >= kRoom) {
      io.write(kBell);
      continue;
    }
    line.push_back(static_cast<char>(c));
    io.write(shown(c));
  }
}

// Raw bytes, no echo, no editing: up to a line end or 80 bytes.
std::optional<std::string> readRawLine(Io& io) {
  constexpr std::size_t kRoom = 80;
  std::string line;
  while (line.size() < kRoom) {
    std::optional<unsigned char> b = io.readByte();
    if (!b) break;
    if (isBreak(io, *b)) {
      io.breakRun();
      return std::nullopt;
    }
    if (*b == '\r' || *b == '\n') break;
    line.push_back(static_cast<char>(*b));
  }
  return line;
}

}  // namespace

// The division comes before the limit, so extended numbers tell values apart up to 2549: 1200
// gives 120 instead of 255.
int limitedNumber(std::uint64_t v, bool extended) {
  if (extended) v /= 10;
  return static_cast<int>(std::min<std::uint64_t>(v, 255));
}

// Waits until a key is acceptable, sounding the bell for each one refused. With the argument YN, a
// typed y is echoed as typed and gives "Y" with the number 89; x is refused.
Result getCharacter(const CommandLine& cl, Io& io) {
  io.openKeyboard();
  showPrompt(cl, io);
  // A leading backquote in the argument lets special keys through; they are not checked against
  // the allowed characters.
  const bool specialKeys = cl.argument && (*cl.argument)[0] == '`';
  std::string allowed;
  if (cl.argument)
    for (char c : *cl.argument) allowed.push_back(upper(c));
  for (;;) {
    std::optional<Key> key = io.readKey();
    if (!key) return value("", 0);  // no key left: no answer
    if (key->special()) {
      // A key the terminal sent in a form we do not know has no scan code to give.
      if (specialKeys && key->scan != 0)
        return value(std::string{'0', static_cast<char>(key->scan)}, key->scan);
      io.write(kBell);
      continue;
    }
    if (isBreak(io, key->ascii)) {
      io.breakRun();
      return broken();
    }
    // Enter is represented by a tilde, so when an argument is given it must contain ~ for Enter to
    // be accepted.
    char typed = key->ascii == platform::kEnter ? '~' : static_cast<char>(key->ascii);
    char up = upper(typed);
    if (cl.argument && allowed.find(up) == std::string::npos) {
      io.write(kBell);
      continue;
    }
    if (!cl.extended && typed != '~') io.write(std::string_view(&typed, 1));
    return value(std::string(1, up), static_cast<unsigned char>(up));
  }
}

Result getString(const CommandLine& cl, Io& io) {
  io.openKeyboard();
  showPrompt(cl, io);
  std::optional<std::string> line = cl.extended ? readRawLine(io) : readEditedLine(io);
  if (!line) return broken();
  io.write(kLineEnd);
  // Taken before the move below, which may leave the string empty.
  std::size_t length = line->size();
  return value(std::move(*line), length);
}

Result videoMode(const CommandLine& cl, Machine& m) {
  // Read before any change, so the answer is the mode that was in force when the command began.
  int before = m.videoMode();
  if (cl.argument) {
    const std::string& a = *cl.argument;
    // The first one or two characters are read as decimal digits: "3" gives 3 and "16" gives 1 *
    // 10 + 6 = 16.
    int mode = a.size() >= 2 ? (a[0] - 48) * 10 + (a[1] - 48) : a[0] - 48;
    m.setVideoMode(mode & 0xFF);  // the mode is one byte
  }
  return numberValue(static_cast<std::uint64_t>(before), false);
}

Result dosVersion(const CommandLine& cl, Machine& m) {
  platform::OsVersion v = m.osVersion();
  // For major 6 and minor 22 the number is 62 in both forms, while the text is "6", or "2" when
  // extended.
  int number = v.major * 10 + v.minor / 10;
  return value(std::to_string(cl.extended ? v.minor / 10 : v.major),
               static_cast<std::uint64_t>(number));
}

Result freeMemory(const CommandLine& cl, Machine& m) {
  return numberValue(m.availableMemoryBytes() / 1000, cl.extended);
}

Result environmentLeft(const CommandLine& cl, const platform::MasterEnvironment& env) {
  std::optional<std::size_t> used = platform::usedLength(env);
  // When no used length can be found, the answer is 0 rather than an invalid result.
  std::uint64_t left = used ? env.capacity - *used : 0;
  return numberValue(left, cl.extended);
}

Result freeDisk(const CommandLine& cl, Machine& m) {
  std::optional<char> drive;
  // A blank letter means that no drive was named, and the request then goes out without one.
  if (cl.driveLetter != ' ') drive = cl.driveLetter;
  std::optional<std::uint64_t> bytes = m.freeDiskBytes(drive);
  if (!bytes) return invalid();
  // Whole thousands plus one: 2,500 bytes give 3, and a full disk gives 1.
  return numberValue(*bytes / 1000 + 1, cl.extended);
}

// An opened file gives at least 1, even when empty, so a text of "0" means it was not opened. In
// the extended form the number can still be 0: 3,000 bytes give the text "4", and 4 / 10 is 0.
Result fileSize(const CommandLine& cl, Machine& m) {
  if (!cl.argument) return invalid();
  FileProbe probe = m.probeFile(*cl.argument);
  std::uint64_t v = 0;
  switch (probe.outcome) {
    case FileProbe::Outcome::kOpened:
      v = probe.bytes / 1000 + 1;
      break;
    case FileProbe::Outcome::kAccessDenied:
      v = 255;
      break;
    case FileProbe::Outcome::kNotOpened:
      v = 0;
      break;
  }
  return numberValue(v, cl.extended);
}

Result printerReady(Machine& m) {
  std::optional<unsigned char> s = m.printerStatus();
  // Ready needs a status, none of the three error bits, and at least one of the selected and
  // not-busy bits.
  bool ready = s &&
               (*s & (platform::printerbits::kTimeOut | platform::printerbits::kIoError |
                      platform::printerbits::kOutOfPaper)) == 0 &&
               (*s & (platform::printerbits::kSelected | platform::printerbits::kNotBusy)) != 0;
  return numberValue(ready ? 1 : 0, false);
}

Result coprocessor(Machine& m) {
  return numberValue(m.hasCoprocessor() ? 1 : 0, false);
}

Result ansiDriver(Io& io, Machine& m) {
  // The request is handed over as a function, so that ansiAnswers does the sending itself.
  bool answered = m.ansiAnswers([&io] { io.write(platform::kStatusRequest); });
  // Without a driver the console showed the four characters of the request.
  io.write(answered ? "\b\b\b" : "\b\b\b\b    ");
  return numberValue(answered ? 1 : 0, false);
}

Result currentDirectory(const CommandLine& cl, Machine& m) {
  CurrentPlace here = m.currentPlace();
  // The drive is numbered from 0: A gives 0, C gives 2.
  if (cl.extended)
    return value(std::string(1, here.drive), static_cast<std::uint64_t>(here.drive - 'A'));
  // The number is the count of backslashes in the directory, so A\B gives 1.
  auto slashes = std::count(here.directory.begin(), here.directory.end(), '\\');
  return value(here.directory, static_cast<std::uint64_t>(slashes));
}

// The parser has already put the letter in upper case, so only capitals are listed. A command line
// without a word keeps its blank letter and ends up as invalid.
Result runCommand(const CommandLine& cl, Io& io, Machine& m,
                  const platform::MasterEnvironment& env) {
  switch (cl.letter) {
    case 'C':
      return getCharacter(cl, io);
    case 'S':
      return getString(cl, io);
    case 'V':
      return videoMode(cl, m);
    case 'D':
      return dosVersion(cl, m);
    case 'M':
      return freeMemory(cl, m);
    case 'E':
      return environmentLeft(cl, env);
    case 'K':
      return freeDisk(cl, m);
    case 'F':
      return fileSize(cl, m);
    case 'P':
      return printerReady(m);
    case '7':
      return coprocessor(m);
    case 'A':
      return ansiDriver(io, m);
    case 'Y':
      return currentDirectory(cl, m);
    default:
      return invalid();
  }
}

}  // namespace krv::what
