/*
 * Runs single WHAT commands and checks what they write and return. Each case parses a command
 * tail, passes it to runCommand with a scripted console, a machine with preset answers and an
 * environment block, then compares output, result kind, text and number. The ask helper serves
 * commands that read keys and builds everything anew for each call. The expectProbes helper serves
 * commands that question the machine and keeps the caller's machine across rows, so a test can
 * read afterwards what the machine was asked.
 */
#include <gtest/gtest.h>

#include "what/commandline.h"
#include "what/commands.h"
#include "what_fakes.h"

namespace krv::what {
namespace {

using std::string_literals::operator""s;
using testing::FakeIo;
using testing::FakeMachine;

struct Asked {
  std::string out;  // what the command wrote
  Result result;
  std::size_t left;  // input bytes it did not read
};

// The text after the prompt of a tail lists the keys allowed. The environment is an empty block of
// 100 bytes, and terminal decides whether byte 3 counts as Ctrl-C or as plain input.
Asked ask(const char* tail, std::string keys, bool terminal = false) {
  FakeIo io(std::move(keys), terminal);
  FakeMachine m;
  platform::MasterEnvironment env = platform::masterEnvironmentFrom({}, 100);
  Result r = runCommand(parseCommandTail(tail), io, m, env);
  return Asked{io.out, r, io.left()};
}

// A key outside the list rings the bell and the next one is tried, so "xy" against YN gives a bell
// and then y. The echo keeps the case typed, while the text is upper case and the number is its
// code, 89 for Y. Enter answers as ~ when ~ is listed or there is no list. For a function key the
// number is the second character's code: "0;" gives 59.
TEST(WhatGetCharacter, KeysEchoesAndResults) {
  struct Row {
    const char* tail;
    std::string keys;
    std::string out;
    std::string text;
    int number;
  } rows[] = {
      {" C 'Continue (Y/N)?' YN", "xy", "Continue (Y/N)?\r\n\ay", "Y", 89},
      {" CE YN", "y", "", "Y", 89},
      {" C yn", "Y", "Y", "Y", 89},
      {" C ~YN", "\r", "", "~", 126},
      {" C ~YN", "\n", "", "~", 126},
      {" C ~YN", "~", "", "~", 126},
      {" C YN", "\r", "\a", "", 0},
      {" C '' YN", "n", "\r\nn", "N", 78},
      {" C 1!", "!", "!", "!", 33},
      // Function keys only with a backquote, then as 0 and the scan code.
      {" C `", "\x1bOP", "", "0;", 59},
      {" C `", "\x1b[11~", "", "0;", 59},
      {" C `", "a\x1b[24~", "\a", "0\x86"s, 134},
      {" C `", "`", "`", "`", 96},
      {" C `", "\x1b[A", "", "0H", 72},
      {" C", "\x1bOPq", "\aq", "Q", 81},
      {" C", "\r", "", "~", 126},
      {" C", "\x1b", "\x1b", "\x1b", 27},
      {" C", "\x03", "\x03", "\x03", 3},  // not a keyboard: Ctrl-C is a character
      // A special key the terminal sent in an unknown form has no code to give.
      {" C `", "\x1b[99~", "\a", "", 0},
      // No key left: no answer, an empty KRV.
      {" C YN", "", "", "", 0},
      {" C YN", "abc", "\a\a\a", "", 0},
  };
  for (const Row& r : rows) {
    Asked a = ask(r.tail, r.keys);
    EXPECT_EQ(a.out, r.out) << r.tail << " keys " << r.keys;
    // Running out of keys still yields a value, an empty text with number 0, and not a broken run.
    EXPECT_EQ(a.result.kind, Result::Kind::kValue) << r.tail;
    EXPECT_EQ(a.result.text, r.text) << r.tail << " keys " << r.keys;
    EXPECT_EQ(a.result.number, r.number) << r.tail << " keys " << r.keys;
  }
}

TEST(WhatGetCharacter, TakesOneKeyAndLeavesTheRest) {
  // Both keys are allowed here, so the one byte left shows that reading stops at the first
  // accepted key.
  EXPECT_EQ(ask(" C YN", "yn").left, 1u);
}

TEST(WhatGetCharacter, CtrlCAtAKeyboardBreaksTheRunOff) {
  // The y after Ctrl-C would be a valid answer, so kBroken shows that the command did not read on
  // to it.
  Asked a = ask(" C YN", "\x03y", true);
  EXPECT_EQ(a.result.kind, Result::Kind::kBroken);
}

// Erasing writes backspace, blank, backspace for each column: a control character shown as ^A
// takes two such groups, a two-byte UTF-8 character one, and an empty line none. The line holds 79
// characters, so 85 typed ones leave 85 - 79 = 6 bells.
TEST(WhatGetString, LinesEchoesAndEditing) {
  std::string eighty5(85, 'x');
  struct Row {
    const char* tail;
    std::string keys;
    std::string out;
    std::string text;
  } rows[] = {
      {" S 'Name?'", "abc\n", "Name?\r\nabc\r\n", "abc"},
      {" S", "\n", "\r\n", ""},
      {" S", "\r\n", "\r\n", ""},
      {" S", "ab\bc\n", "ab\b \bc\r\n", "ac"},
      {" S",
       "ab\x7f\x7f\x7f"
       "c\n",
       "ab\b \b\b \bc\r\n", "c"},
      {" S",
       "ab\x1bOD"
       "c\n",
       "ab\b \bc\r\n", "ac"},                // left arrow erases too
      {" S", "a\x1b[Bb\n", "ab\r\n", "ab"},  // other special keys do nothing
      {" S",
       "ab\x1b"
       "cd\n",
       "ab\\\r\ncd\r\n", "cd"},  // Esc starts the line again
      {" S", "\x01z\bq\n", "^Az\b \bq\r\n", "\x01q"},
      {" S", "\x01\b!\n", "^A\b \b\b \b!\r\n", "!"},
      {" S", "~ ok~\n", "~ ok~\r\n", "~ ok~"},
      {" S", "ca\xc3\xa9\bf\n", "ca\xc3\xa9\b \bf\r\n", "caf"},  // a UTF-8 character goes whole
      {" S", "last line", "last line\r\n", "last line"},         // the input ended: as Enter
      {" S", eighty5 + "\n", std::string(79, 'x') + "\a\a\a\a\a\a\r\n", std::string(79, 'x')},
      {" S", "$(rm -rf ~)'\"`x`\n", "$(rm -rf ~)'\"`x`\r\n", "$(rm -rf ~)'\"`x`"},
      // Extended: raw bytes, no echo, no editing.
      {" SE", "ab\bc\n", "\r\n", "ab\bc"},
      {" SE 'Secret:'", "pw\r", "Secret:\r\n\r\n", "pw"},
      {" SE", "\x1b[A\r", "\r\n", "\x1b[A"},
      {" SE", "", "\r\n", ""},
  };
  for (const Row& r : rows) {
    Asked a = ask(r.tail, r.keys);
    EXPECT_EQ(a.out, r.out) << r.tail << " keys " << r.keys;
    EXPECT_EQ(a.result.text, r.text) << r.tail << " keys " << r.keys;
    // The number is the length in bytes, so the raw arrow key sequence read by SE counts as 3.
    EXPECT_EQ(a.result.number, static_cast<int>(r.text.size())) << r.tail << " keys " << r.keys;
  }
}

// The 80th key ends the input by itself: the line end is still written and the 81st key stays
// unread.
TEST(WhatGetString, ExtendedEndsAfterEightyKeysWithoutEnter) {
  Asked a = ask(" SE", std::string(81, 'k'));
  EXPECT_EQ(a.result.text, std::string(80, 'k'));
  EXPECT_EQ(a.result.number, 80);
  EXPECT_EQ(a.out, "\r\n");
  EXPECT_EQ(a.left, 1u);
}

TEST(WhatGetString, CtrlCAtAKeyboardBreaksTheRunOff) {
  EXPECT_EQ(ask(" S", "ab\x03", true).result.kind, Result::Kind::kBroken);
  EXPECT_EQ(ask(" SE", "ab\x03", true).result.kind, Result::Kind::kBroken);
  // Without a keyboard, byte 3 is kept as part of the text.
  EXPECT_EQ(ask(" SE", "ab\x03\n", false).result.text, "ab\x03");
}

struct Probe {
  const char* tail;
  std::string text;
  int number;
};

// The machine is taken by reference so that settings made before the call apply to every row and
// the values it records can be checked after it. Console and environment are new for each row. The
// last argument only prefixes failure messages.
void expectProbes(FakeMachine& m, const std::vector<Probe>& rows, const char* what) {
  for (const Probe& r : rows) {
    FakeIo io("");
    platform::MasterEnvironment env = platform::masterEnvironmentFrom({}, 100);
    Result res = runCommand(parseCommandTail(r.tail), io, m, env);
    EXPECT_EQ(res.kind, Result::Kind::kValue) << what << r.tail;
    EXPECT_EQ(res.text, r.text) << what << r.tail;
    EXPECT_EQ(res.number, r.number) << what << r.tail;
  }
}

// The number is ten times the major version plus the tens digit of the minor one, so 2.11 gives 2
// * 10 + 1 = 21. D gives the major version as text and DE that minor digit, with the same number
// for both.
TEST(WhatProbes, SystemVersion) {
  FakeMachine m;
  m.version = {3, 30};
  expectProbes(m, {{" D", "3", 33}, {" DE", "3", 33}}, "3.30");
  m.version = {2, 11};
  expectProbes(m, {{" D", "2", 21}, {" DE", "1", 21}}, "2.11");
  m.version = {26, 40};  // a number past 255 is held at 255
  expectProbes(m, {{" D", "26", 255}, {" DE", "4", 255}}, "26.4");
}

// The text is the size divided by 1000 plus one: 999 gives 1 and 1000 gives 2. An empty file
// therefore gives 1 and differs from a missing one, which gives 0. F limits that number to 255; FE
// divides by ten first, so 151 becomes 15.
TEST(WhatProbes, FileSize) {
  using O = FileProbe::Outcome;
  struct Row {
    FileProbe file;
    std::vector<Probe> probes;
  } rows[] = {
      {{O::kOpened, 150000}, {{" F big.dat", "151", 151}, {" FE big.dat", "151", 15}}},
      {{O::kOpened, 0}, {{" F empty", "1", 1}}},
      {{O::kOpened, 999}, {{" F f", "1", 1}}},
      {{O::kOpened, 1000}, {{" F f", "2", 2}}},
      {{O::kOpened, 254999}, {{" F f", "255", 255}}},
      {{O::kOpened, 255000}, {{" F f", "256", 255}, {" FE f", "256", 25}}},
      {{O::kOpened, 70000000}, {{" F f", "70001", 255}, {" FE f", "70001", 255}}},
      {{O::kAccessDenied, 0}, {{" F dir", "255", 255}, {" FE dir", "255", 25}}},
      {{O::kNotOpened, 0}, {{" F missing", "0", 0}, {" FE missing", "0", 0}}},
  };
  for (const Row& r : rows) {
    FakeMachine m;
    m.file = r.file;
    expectProbes(m, r.probes, "file ");
  }
  FakeMachine m;
  m.file = {O::kOpened, 5};
  expectProbes(m, {{" F my.txt 'x' more", "1", 1}}, "");
  EXPECT_EQ(m.fileAsked, "my.txt");
}

// Disk space is rounded like a file size, 1500000 giving 1501, but memory is only divided, 1500999
// giving 1500. That is why no free disk gives 1 while 999 bytes of memory give 0.
TEST(WhatProbes, FreeDiskAndMemory) {
  FakeMachine m;
  m.disk = 1500000;
  m.memory = 1500999;
  expectProbes(
      m, {{" K", "1501", 255}, {" KE", "1501", 150}, {" M", "1500", 255}, {" ME", "1500", 150}},
      "");
  m.disk = 0;
  m.memory = 999;
  expectProbes(m, {{" K", "1", 1}, {" M", "0", 0}}, "");
  // The field starts as 'x', so an empty value proves that K did ask, and without naming a drive.
  EXPECT_EQ(m.driveAsked, std::nullopt);
  expectProbes(m, {{" K b", "1", 1}}, "");
  EXPECT_EQ(m.driveAsked, 'B');
  expectProbes(m, {{" K B:", "1", 1}}, "");  // the letter must stand alone
  EXPECT_EQ(m.driveAsked, std::nullopt);
}

// Four ways to be invalid: a drive without an answer, no file name, a prompt where the name should
// be, and an unknown letter.
TEST(WhatProbes, ADriveThatDoesNotExistOrAMissingFileNameIsInvalid) {
  FakeMachine m;
  m.disk = std::nullopt;
  FakeIo io("");
  platform::MasterEnvironment env = platform::masterEnvironmentFrom({}, 100);
  EXPECT_EQ(runCommand(parseCommandTail(" K Q"), io, m, env).kind, Result::Kind::kInvalid);
  EXPECT_EQ(runCommand(parseCommandTail(" F"), io, m, env).kind, Result::Kind::kInvalid);
  EXPECT_EQ(runCommand(parseCommandTail(" FE 'only a prompt'"), io, m, env).kind,
            Result::Kind::kInvalid);
  EXPECT_EQ(runCommand(parseCommandTail(" Z"), io, m, env).kind, Result::Kind::kInvalid);
  EXPECT_EQ(io.out, "");  // the run prints the message, not the command
}

// In these rows the printer is ready when bit 0x80 or 0x10 is set and none of 0x20, 0x08 and 0x01
// is. No status at all counts as not ready.
TEST(WhatProbes, Printer) {
  struct Row {
    std::optional<unsigned char> status;
    int ready;
  } rows[] = {
      {std::nullopt, 0}, {0x90, 1}, {0xD0, 1}, {0x10, 1},
      {0x80, 1},         {0x00, 0}, {0xB0, 0},  // out of paper
      {0x98, 0},                                // input/output error
      {0x91, 0},                                // time-out
      {0x40, 0},
  };
  for (const Row& r : rows) {
    FakeMachine m;
    m.printer = r.status;
    expectProbes(m, {{" P", std::to_string(r.ready), r.ready}}, "printer ");
  }
}

// The mode is built by multiplying by ten and adding each character less 48, with no digit check,
// and kept to one byte. For "ab" that is 49 * 10 + 50 = 540, and 540 - 512 = 28. A set value of -1
// means no change was requested.
TEST(WhatProbes, VideoModeGivesTheModeBeforeAnyChange) {
  struct Row {
    const char* tail;
    int set;
  } rows[] = {
      {" V", -1},    {" V 3", 3},        {" V 13", 13}, {" V 7x", 7 * 10 + ('x' - 48)},
      {" V ab", 28}, {" V !", 256 - 15},
  };
  for (const Row& r : rows) {
    FakeMachine m;
    m.mode = 7;
    expectProbes(m, {{r.tail, "7", 7}}, "");
    EXPECT_EQ(m.modeSet, r.set) << r.tail;
  }
}

TEST(WhatProbes, CoprocessorAnsiAndCurrentDirectory) {
  FakeMachine m;
  expectProbes(m, {{" 7", "1", 1}}, "");
  m.fpu = false;
  expectProbes(m, {{" 7", "0", 0}}, "");

  for (bool answers : {true, false}) {
    FakeMachine a;
    a.ansi = answers;
    FakeIo io("");
    platform::MasterEnvironment env = platform::masterEnvironmentFrom({}, 100);
    Result r = runCommand(parseCommandTail(" A"), io, a, env);
    // Without an answer, one more backspace and four blanks follow, enough to cover the four
    // characters of the request.
    EXPECT_EQ(io.out, answers ? "\x1b[6n\b\b\b" : "\x1b[6n\b\b\b\b    ");
    EXPECT_EQ(r.text, answers ? "1" : "0");
    EXPECT_EQ(r.number, answers ? 1 : 0);
  }

  FakeMachine y;
  y.place = {'C', "\\"};
  // Y's number counts the backslashes, so the root and a first-level directory both give 1. YE
  // numbers the drive from A as 0.
  expectProbes(y, {{" Y", "\\", 1}, {" YE", "C", 2}}, "root ");
  y.place = {'C', "\\DOS"};
  expectProbes(y, {{" Y", "\\DOS", 1}}, "");
  y.place = {'A', "\\DOS\\UTIL"};
  expectProbes(y, {{" Y", "\\DOS\\UTIL", 2}, {" YE", "A", 0}}, "");
}

// "A=1" and its zero use 4 bytes, so 3000 - 4 = 2996; the block's final zero is not taken off. The
// second command sees the same figure because runCommand does not store the result.
TEST(WhatProbes, EnvironmentLeft) {
  FakeMachine m;
  FakeIo io("");
  platform::MasterEnvironment env = platform::masterEnvironmentFrom({"A=1"}, 3000);
  Result r = runCommand(parseCommandTail(" E"), io, m, env);
  EXPECT_EQ(r.text, "2996");
  EXPECT_EQ(r.number, 255);
  r = runCommand(parseCommandTail(" EE"), io, m, env);
  EXPECT_EQ(r.text, "2996");
  EXPECT_EQ(r.number, 255);
  env.capacity = 104;
  EXPECT_EQ(runCommand(parseCommandTail(" EE"), io, m, env).number, 10);
  EXPECT_EQ(runCommand(parseCommandTail(" E"), io, m, env).number, 100);
}

// With true the value is divided by ten before the limit applies: 2549 gives 254, while 2560 gives
// 256 and is held at 255.
TEST(WhatLimits, ExitCodeOfAValue) {
  EXPECT_EQ(limitedNumber(0, false), 0);
  EXPECT_EQ(limitedNumber(255, false), 255);
  EXPECT_EQ(limitedNumber(256, false), 255);
  EXPECT_EQ(limitedNumber(2559, true), 255);
  EXPECT_EQ(limitedNumber(2560, true), 255);
  EXPECT_EQ(limitedNumber(2549, true), 254);
  EXPECT_EQ(limitedNumber(9, true), 0);
}

}  // namespace
}  // namespace krv::what
