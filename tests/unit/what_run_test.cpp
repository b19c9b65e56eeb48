/*
 * Runs WHAT from command tail to exit code and checks what happens to the environment block. A
 * block is a row of entries, each closed by a zero byte, with one more zero at the end. The answer
 * is stored there as KRV, and the tests follow the old KRV's removal, the check for room and the
 * new entry, along with the cases that must not touch the block.
 */
#include <gtest/gtest.h>

#include "what/run.h"
#include "what_fakes.h"

namespace krv::what {
namespace {

using std::string_literals::operator""s;
using testing::FakeIo;
using testing::FakeMachine;

struct Ran {
  std::string out;
  RunOutcome outcome;
  platform::MasterEnvironment env;
};

// The environment comes in by value, so the caller's block stays as it was for comparison and the
// changed copy goes back in Ran.
Ran run(const char* tail, std::string keys, platform::MasterEnvironment env,
        platform::OsVersion version = {3, 30}) {
  FakeIo io(std::move(keys));
  FakeMachine m;
  m.version = version;
  RunOutcome o = runWhat(tail, io, m, env);
  return Ran{io.out, o, env};
}

platform::MasterEnvironment env(std::vector<std::string> entries, std::size_t capacity) {
  return platform::masterEnvironmentFrom(entries, capacity);
}

// Refused commands print a message but still exit with 0. The block starts with an old KRV, so a
// wrongly removed or replaced answer would show.
TEST(WhatRun, CasesThatLeaveTheEnvironmentAlone) {
  platform::MasterEnvironment before = env({"KRV=old"}, 100);
  struct Row {
    const char* tail;
    std::string keys;
    std::string out;
  } rows[] = {
      {"", "q", "q"},  // no word: one key, echoed
      {" ", "", ""},
      {"", "\x1bOP", ""},
      {" X", "", "Invalid command\a\r\n"},
      {" F", "", "Invalid command\a\r\n"},
      {" -help", "", "Invalid command\a\r\n"},
  };
  for (const Row& r : rows) {
    Ran got = run(r.tail, r.keys, before);
    EXPECT_EQ(got.out, r.out) << r.tail;
    EXPECT_EQ(got.outcome.exitCode, 0) << r.tail;
    EXPECT_FALSE(got.outcome.environmentChanged) << r.tail;
    EXPECT_EQ(got.env.block, before.block) << r.tail;
  }
}

// D is a valid command, so the refusal comes from the version alone.
TEST(WhatRun, TheOldestSystemsAreRefused) {
  Ran got = run(" D", "", env({}, 100), {0, 0});
  EXPECT_EQ(got.out, "Must have DOS Version 2.0 or higher\a\r\n");
  EXPECT_EQ(got.outcome.exitCode, 0);
  EXPECT_FALSE(got.outcome.environmentChanged);
}

// The old entry is removed and the new one added at the end, so the other entries keep their
// order.
TEST(WhatRun, TheResultReplacesKrvWhereverItStood) {
  struct Row {
    std::vector<std::string> entries;
    std::string after;
  } rows[] = {
      {{"KRV=old", "A=1"}, "A=1\0KRV=Y\0\0"s},
      {{"A=1", "KRV=old", "B=2"}, "A=1\0B=2\0KRV=Y\0\0"s},
      {{"A=1", "KRV=old"}, "A=1\0KRV=Y\0\0"s},
      {{"A=1"}, "A=1\0KRV=Y\0\0"s},
  };
  for (const Row& r : rows) {
    Ran got = run(" C YN", "y", env(r.entries, 100));
    EXPECT_EQ(got.env.block, r.after);
    EXPECT_TRUE(got.outcome.environmentChanged);
    EXPECT_EQ(got.outcome.exitCode, 89);
  }
}

TEST(WhatRun, ExactlyEnoughRoomAndOneByteTooLittle) {
  // After the old KRV goes, "A=1\0" is used (4); "KRV=abcdefg", its zero
  // and the final zero need 13 more.
  for (bool krvFirst : {true, false}) {
    std::vector<std::string> entries = krvFirst ? std::vector<std::string>{"KRV=old", "A=1"}
                                                : std::vector<std::string>{"A=1", "KRV=old"};
    Ran fits = run(" S", "abcdefg\n", env(entries, 17));
    EXPECT_EQ(fits.out, "abcdefg\r\n");
    EXPECT_EQ(fits.env.block, "A=1\0KRV=abcdefg\0\0"s);
    EXPECT_EQ(fits.outcome.exitCode, 7);

    // One byte short, the old KRV is already gone when the room proves too small, so the block
    // counts as changed. The exit code still carries the answer's length, 7.
    Ran tight = run(" S", "abcdefg\n", env(entries, 16));
    EXPECT_EQ(tight.out, "abcdefg\r\nOut of environment space\a\r\n");
    EXPECT_EQ(tight.env.block, "A=1\0\0"s);
    EXPECT_TRUE(tight.outcome.environmentChanged);
    EXPECT_EQ(tight.outcome.exitCode, 7);
  }
}

TEST(WhatRun, EnvironmentLeftSaysNothingWhenItsOwnResultDoesNotFit) {
  // 190 bytes of "A=xxx" and their zero: 193 used of 199, so 6 left; "KRV=6"
  // with its two zero bytes needs 7.
  std::vector<std::string> entries = {"A=" + std::string(190, 'x'), "KRV=old"};
  // With an old KRV the value is counted before its 8 bytes go; then it fits.
  Ran e = run(" E", "", env(entries, 199 + 8));
  // With the old KRV, 193 + 8 = 201 of 207 bytes are used, which leaves 6.
  EXPECT_EQ(e.out, "");
  EXPECT_EQ(e.outcome.exitCode, 6);
  EXPECT_EQ(platform::entryValue(e.env, "KRV"), "6");

  Ran ee = run(" EE", "", env({"A=" + std::string(190, 'x')}, 199));
  EXPECT_EQ(ee.out, "");
  // EE divides the 6 bytes left by ten, hence 0, where E below exits with 6.
  EXPECT_EQ(ee.outcome.exitCode, 0);
  EXPECT_TRUE(ee.outcome.environmentChanged);
  EXPECT_EQ(platform::entryValue(ee.env, "KRV"), std::nullopt);
  Ran plain = run(" E", "", env({"A=" + std::string(190, 'x')}, 199));
  EXPECT_EQ(plain.out, "");
  EXPECT_EQ(plain.outcome.exitCode, 6);
}

// The answer cannot be set in a block without its end; an earlier answer
// must not be read as this one, so KRV goes.
TEST(WhatRun, AnEnvironmentWithoutItsEndUnsetsKRV) {
  // The two entries and the final zero need 8 + 16 + 1 = 25 bytes, so 12 cannot hold the end.
  platform::MasterEnvironment full = env({"KRV=old", "LONG=0123456789"}, 12);
  Ran s = run(" S", "abc\n", full);
  EXPECT_EQ(s.out, "abc\r\nOut of environment space\a\r\n");
  EXPECT_EQ(s.outcome.exitCode, 3);
  EXPECT_TRUE(s.outcome.environmentChanged);
  EXPECT_EQ(platform::entryValue(s.env, "KRV"), std::nullopt);
  Ran e = run(" E", "", full);
  EXPECT_EQ(e.out, "");
  // S keeps its length as exit code in such a block, but E has nothing to count and gives 0.
  EXPECT_EQ(e.outcome.exitCode, 0);
  EXPECT_TRUE(e.outcome.environmentChanged);
  EXPECT_EQ(platform::entryValue(e.env, "KRV"), std::nullopt);
}

TEST(WhatRun, CtrlCLeavesTheEnvironmentAlone) {
  // Built here because run offers no terminal and does not hand back the broken flag. The fake
  // breakRun returns, so runWhat itself must then leave the block alone.
  FakeIo io("\x03", true);
  FakeMachine m;
  platform::MasterEnvironment e = env({"KRV=old"}, 100);
  RunOutcome o = runWhat(" C", io, m, e);
  EXPECT_TRUE(io.broken);
  EXPECT_FALSE(o.environmentChanged);
  EXPECT_EQ(platform::entryValue(e, "KRV"), "old");
}

}  // namespace
}  // namespace krv::what
