/*
 * Checks an environment block held as one string: NAME=value entries, each ended by a zero byte,
 * with one more zero byte closing the block. The tests build a block from a list of entries, add,
 * remove or look up entries by name, and compare the raw bytes. The used length counts the entries
 * with their zeros but not the closing one, and the capacity must hold both.
 */
#include "platform/environment.h"

#include <gtest/gtest.h>

namespace krv::platform {
namespace {

using std::string_literals::operator""s;

// The default of 100 is larger than any block built here without a capacity of its own, so only
// tests that pass one meet the limit.
MasterEnvironment env(std::vector<std::string> entries, std::size_t capacity = 100) {
  return masterEnvironmentFrom(entries, capacity);
}

TEST(MasterEnvironment, BlockLayoutAndUsedLength) {
  MasterEnvironment e = env({"A=1", "KRV=x", "B=22"});
  // The s suffix keeps the embedded zeros; a plain C string would end at the first one. Used
  // length: 4 + 6 + 5 = 15.
  EXPECT_EQ(e.block, "A=1\0KRV=x\0B=22\0\0"s);
  EXPECT_EQ(usedLength(e), 15u);
  EXPECT_EQ(usedLength(env({})), 0u);
  EXPECT_EQ(entryValue(e, "KRV"), "x");
  EXPECT_EQ(entryValue(e, "B"), "22");
  EXPECT_EQ(entryValue(e, "C"), std::nullopt);
}

TEST(MasterEnvironment, RemovesTheFirstKrvEntryWhereverItStands) {
  struct Row {
    std::vector<std::string> entries;
    std::string after;
    bool removed;
  } rows[] = {
      {{"KRV=first", "A=1"}, "A=1\0\0"s, true},
      {{"A=1", "KRV=mid", "B=2"}, "A=1\0B=2\0\0"s, true},
      {{"A=1", "KRV=last"}, "A=1\0\0"s, true},
      {{"A=1", "KRV="}, "A=1\0\0"s, true},
      {{"KRV=1", "KRV=2"}, "KRV=2\0\0"s, true},
      // Exact, case-sensitive on the name and its "=".
      {{"krv=1", "KRVX=2", "XKRV=3"}, "krv=1\0KRVX=2\0XKRV=3\0\0"s, false},
  };
  for (const Row& r : rows) {
    MasterEnvironment e = env(r.entries);
    EXPECT_EQ(removeEntry(e, "KRV"), r.removed) << r.after;
    EXPECT_EQ(e.block, r.after);
  }
}

TEST(MasterEnvironment, AddsAnEntryOnlyWhenItAndBothZeroBytesFit) {
  // "A=1\0\0": used 4; "KRV=abc" needs 7 bytes, its zero and the final zero.
  MasterEnvironment exact = env({"A=1"}, 4 + 7 + 2);
  EXPECT_TRUE(appendEntry(exact, "KRV", "abc"));
  EXPECT_EQ(exact.block, "A=1\0KRV=abc\0\0"s);
  EXPECT_EQ(usedLength(exact), 12u);

  MasterEnvironment tight = env({"A=1"}, 4 + 7 + 1);
  EXPECT_FALSE(appendEntry(tight, "KRV", "abc"));
  EXPECT_EQ(tight.block, "A=1\0\0"s);

  // An empty value still makes an entry: "KRV=" takes 4 bytes, and its lookup gives "" rather than
  // nullopt.
  MasterEnvironment empty = env({"A=1"}, 4 + 4 + 2);
  EXPECT_TRUE(appendEntry(empty, "KRV", ""));
  EXPECT_EQ(entryValue(empty, "KRV"), "");
}

TEST(MasterEnvironment, ABlockThatOverflowsItsCapacityHasNoEnd) {
  // The entry has 15 characters, so a capacity of 10 cuts it before any zero byte. With no end to
  // find, adding and removing both refuse.
  MasterEnvironment e = env({"LONG=0123456789"}, 10);
  EXPECT_EQ(e.block.size(), 10u);
  EXPECT_EQ(usedLength(e), std::nullopt);
  EXPECT_FALSE(appendEntry(e, "KRV", "1"));
  EXPECT_FALSE(removeEntry(e, "LONG"));
  // One byte more and the final zero fits.
  EXPECT_EQ(usedLength(env({"LONG=0123456789"}, 17)), 16u);
}

TEST(MasterEnvironment, CapacitySetting) {
  struct Row {
    const char* setting;
    std::size_t capacity;
  } rows[] = {
      {nullptr, 32768},
      {"", 32768},
      {"abc", 32768},
      {"12x", 32768},
      {"0", 32768},
      {"-5", 32768},
      {"40", 40},
      {"160", 160},
      {"1048576", 1048576},
      {"1048577", 32768},
      {"99999999999999999999999", 32768},
  };
  for (const Row& r : rows)
    EXPECT_EQ(environmentCapacity(r.setting), r.capacity) << (r.setting ? r.setting : "(unset)");
}

TEST(MasterEnvironment, ReceivedEnvironmentLeavesOutTheHandBack) {
  // Named strings give envp the writable char pointers it needs and must outlive the call that
  // reads them.
  std::string a = "A=1", size = "KRV_ENV_SIZE=64", hand = "KRV_RESULT_FD=3", krv = "KRV=old";
  char* envp[] = {a.data(), size.data(), hand.data(), krv.data(), nullptr};
  MasterEnvironment e = receivedEnvironment(envp);
  EXPECT_EQ(e.capacity, 64u);
  EXPECT_EQ(e.block, "A=1\0KRV_ENV_SIZE=64\0KRV=old\0\0"s);
}

}  // namespace
}  // namespace krv::platform
