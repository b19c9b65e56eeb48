// Damaged member libraries: every fault ends in a failure number or a clean
// result, never in a crash or a hang (this suite also runs under the address
// and undefined-behaviour sanitizers).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "keyed_testkit.h"
#include "recfile/keyedfile.h"

namespace krv::recfile {
namespace {

using testkit::fromHex;
using testkit::isResult;
using testkit::LibraryDir;
using testkit::readBytes;
using testkit::writeBytes;

const std::string kSamples = std::string(KRV_SAMPLES_DIR) + "/dbase3/";

// A tiny pair: records of 4 (KEY C 2, FLDA C 2), two records AA and BB.
const KeyedLayout kTiny{4, 1, 2};

const char* kTinyDbf = R"(
0000: 03 7B 0B 0E 02 00 00 00 62 00 05 00     version 3, 2023-11-14, 2 records, header 98, record 5
0020: 4B 45 59 00 00 00 00 00 00 00 00 43     "KEY", type C
0030: 02                                      length 2
0040: 46 4C 44 41 00 00 00 00 00 00 00 43     "FLDA", type C
0050: 02                                      length 2
0060: 0D 00                                   end of the fields, the zero byte
0062: 20 41 41 31 31                          record 1: live, "AA", "11"
0067: 20 42 42 32 32                          record 2: live, "BB", "22"
006C: 1A                                      end of file
)";

const char* kTinyNdx = R"(
0000: 01 00 00 00 02 00 00 00 00 00 00 00     root page 1, 2 pages
000C: 02 00 2A 00 00 00 0C 00 00 00 00 00     key 2, 42 a page, character, entry 12
0018: 4B 45 59 00                             "KEY"
0200: 02 00 00 00                             page 1, a leaf of 2 keys:
0204: 00 00 00 00 01 00 00 00 41 41 00 00       "AA", record 1
0210: 00 00 00 00 02 00 00 00 42 42 00 00       "BB", record 2
size 1024
)";

// Three pages: a node over the leaf of "AA" whose last pointer leads back
// to the node itself.
const char* kSelfLoopNdx = R"(
0000: 01 00 00 00 03 00 00 00 00 00 00 00     root page 1, 3 pages
000C: 02 00 2A 00 00 00 0C 00 00 00 00 00     key 2, 42 a page, character, entry 12
0018: 4B 45 59 00                             "KEY"
0200: 01 00 00 00                             page 1, a node of 1 key:
0204: 02 00 00 00 00 00 00 00 41 41 00 00       keys up to "AA" on page 2
0210: 01 00 00 00                               the rest on page 1: itself
0400: 01 00 00 00                             page 2, a leaf:
0404: 00 00 00 00 01 00 00 00 41 41 00 00       "AA", record 1
size 1536
)";

struct Fixture {
  const char* what;
  std::string dbf;
  std::string ndx;
  int open;        // result of open for reading
  int readAA = 0;  // results of reading the keys, when open succeeds
  int readBB = 0;
  int update = -1;  // result of open for update, when it differs from open
};

TEST(KeyedFileDamage, SmallFixturesShowEachFault) {
  const std::string dbf = fromHex(kTinyDbf);
  const std::string ndx = fromHex(kTinyNdx);
  auto d = [&](const char* patch) { return fromHex(std::string("base\n") + patch, dbf); };
  auto n = [&](const char* patch) { return fromHex(std::string("base\n") + patch, ndx); };
  const int F = KeyedFile::kFound, N = KeyedFile::kNotFound;
  const Fixture rows[] = {
      {"sound pair", dbf, ndx, 0, F, F},
      {"record 2 marked deleted", d("0067: 2A"), ndx, 0, F, N},
      {"record count 3, two records there", d("0004: 03"), ndx, keyedfail::kShortData},
      {"empty data file", "", ndx, keyedfail::kNotData},
      {"version 0x83: a memo file belongs to it", d("0000: 83"), ndx, keyedfail::kNotData},
      {"record length 6, the fields make 5", d("000A: 06"), ndx, keyedfail::kNotData},
      {"descriptors not ended by 0x0D", d("0060: 20"), ndx, keyedfail::kNotData},
      {"a field of length 0", d("0050: 00"), ndx, keyedfail::kNotData},
      {"header length 64, shorter than its one field", d("0008: 40"), ndx, keyedfail::kNotData},
      // 97 is the form without the zero byte: legal, but here it puts every
      // record one byte early, so no record carries the key indexed for it.
      {"header length 97 over 0D 00", d("0008: 61"), ndx, 0, keyedfail::kBadRecordNumber,
       keyedfail::kBadRecordNumber, keyedfail::kShortData},
      {"empty index file", dbf, "", keyedfail::kNotIndex},
      {"root page 2 of 2 pages", dbf, n("0000: 02"), keyedfail::kNotIndex},
      {"entry size 16 for a key of 2", dbf, n("0012: 10"), keyedfail::kNotIndex},
      {"43 keys a page claimed, 42 fit", dbf, n("000E: 2B"), keyedfail::kNotIndex},
      {"numeric keys", dbf, n("0010: 01"), keyedfail::kWrongLayout},
      {"a UNIQUE index", dbf, n("0017: 01"), keyedfail::kWrongLayout},
      {"an index on FLDA", dbf, n("0018: 46 4C 44 41 00"), keyedfail::kWrongLayout},
      {"expression in lower case with a trailing blank", dbf, n("0018: 6B 65 79 20 00"), 0, F, F},
      {"page count 3, the file has 2", dbf, n("0004: 03"), keyedfail::kIndexDamaged},
      {"a leaf of 43 keys", dbf, n("0200: 2B"), keyedfail::kIndexDamaged},
      {"record number 0 in a leaf", dbf, n("0214: 00"), keyedfail::kIndexDamaged},
      {"a leaf entry with a child page", dbf, n("0210: 01"), keyedfail::kIndexDamaged},
      {"BB filed as record 3 of 2", dbf, n("0214: 03"), 0, F, keyedfail::kBadRecordNumber,
       keyedfail::kBadRecordNumber},
      {"BB filed under the record of AA", dbf, n("0214: 01"), 0, F, keyedfail::kBadRecordNumber,
       keyedfail::kBadRecordNumber},
      {"keys out of order", dbf, n("020C: 42 42\n0218: 41 41"), 0, N, N,
       keyedfail::kBadRecordNumber},
      {"a node leading back to itself", dbf, fromHex(kSelfLoopNdx), 0, F, keyedfail::kIndexDamaged,
       keyedfail::kIndexDamaged},
      {"a node pointing past the last page", dbf, fromHex("base\n0210: 07", fromHex(kSelfLoopNdx)),
       keyedfail::kIndexDamaged},
      {"a node of no keys reads as an empty leaf", dbf,
       fromHex("base\n0200: 00", fromHex(kSelfLoopNdx)), 0, N, N, keyedfail::kBadRecordNumber},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    LibraryDir dir;
    writeBytes(dir / "LIB.DBF", r.dbf);
    writeBytes(dir / "LIB.NDX", r.ndx);
    KeyedFile lib;
    // An update is refused before anything is written: the pair stays.
    EXPECT_EQ(lib.open(dir / "LIB", kTiny), r.update < 0 ? r.open : r.update);
    EXPECT_EQ(lib.close(), 0);
    EXPECT_EQ(readBytes(dir / "LIB.DBF"), r.dbf);
    EXPECT_EQ(readBytes(dir / "LIB.NDX"), r.ndx);
    ASSERT_EQ(lib.openForReading(dir / "LIB", kTiny), r.open);
    if (r.open != 0) continue;
    std::string rec;
    EXPECT_EQ(lib.readByKey("AA", rec), r.readAA);
    EXPECT_EQ(lib.readByKey("BB", rec), r.readBB);
    EXPECT_EQ(lib.close(), 0);
  }
}

// Everything a program does with a library, on a pair that may be damaged:
// every result must be one the interface knows.
void exercise(const std::string& name, const KeyedLayout& layout,
              const std::vector<std::string>& keys) {
  KeyedFile lib;
  int st = lib.open(name, layout);
  ASSERT_TRUE(isResult(st)) << st;
  if (st != 0) return;
  std::string rec;
  bool found = false;
  for (const auto& k : keys) {
    st = lib.readByKey(k, rec);
    ASSERT_TRUE(isResult(st)) << st;
    if (st == KeyedFile::kFound) found = true;
  }
  // Enough new records around the old keys to split the pages they land in.
  for (std::size_t i = 0; i < 30; ++i) {
    std::string fresh(std::size_t(layout.recordLength), 'n');
    std::string key = keys[i % keys.size()];
    key.resize(std::size_t(layout.keyLength), ' ');
    key.back() = char('0' + i % 10);
    fresh.replace(std::size_t(layout.keyPos - 1), key.size(), key);
    ASSERT_TRUE(isResult(lib.add(fresh)));
  }
  // Key moves: out of the tree and back in elsewhere.
  for (std::size_t i = 0; found && i < 3; ++i) {
    st = lib.readByKey(keys[i % keys.size()], rec);
    ASSERT_TRUE(isResult(st)) << st;
    if (st != KeyedFile::kFound) continue;
    rec.replace(std::size_t(layout.keyPos - 1), std::size_t(layout.keyLength),
                std::string(std::size_t(layout.keyLength), char('a' + i)));
    ASSERT_TRUE(isResult(lib.rewrite(rec)));
  }
  st = lib.walkIndex([](std::string_view, std::uint32_t) { return true; });
  ASSERT_TRUE(isResult(st)) << st;
  lib.checkIndex();
  ASSERT_TRUE(isResult(lib.close()));
}

struct Pair {
  std::string dbf, ndx;
  KeyedLayout layout;
  std::vector<std::string> keys;  // the keys of its records, and two absent ones
};

Pair samplePair(const char* dbf, const char* ndx, KeyedLayout layout = {}) {
  Pair p{readBytes(kSamples + dbf), readBytes(kSamples + ndx), layout, {}};
  for (const auto& r : testkit::rawTable(p.dbf).records)
    if (p.keys.size() < 40)
      p.keys.push_back(r.substr(std::size_t(layout.keyPos), std::size_t(layout.keyLength)));
  p.keys.push_back("");
  p.keys.push_back("~~~~");
  return p;
}

Pair tinyPair() {
  return Pair{fromHex(kTinyDbf), fromHex(kTinyNdx), kTiny, {"AA", "BB", "CC"}};
}

TEST(KeyedFileDamage, PairsCutShortAtEveryLength) {
  LibraryDir dir;
  const std::string name = dir / "LIB";
  struct Cut {
    Pair pair;
    bool cutIndex;  // cut the index file, else the data file
    int step;       // every step-th length
  };
  Pair sample = samplePair("handmade/SAMPLE.DBF", "handmade/SAMPLE.NDX");
  Pair small = samplePair("handmade/SMALLFIL.DBF", "handmade/SMALLFIL.NDX");
  const Cut cuts[] = {
      {tinyPair(), false, 1}, {tinyPair(), true, 1}, {sample, false, 1},
      {sample, true, 1},      {small, true, 5},
  };
  for (const auto& c : cuts) {
    const std::string& whole = c.cutIndex ? c.pair.ndx : c.pair.dbf;
    for (std::size_t len = 0; len < whole.size(); len += std::size_t(c.step)) {
      SCOPED_TRACE((c.cutIndex ? "index cut to " : "data cut to ") + std::to_string(len));
      writeBytes(name + ".DBF", c.cutIndex ? c.pair.dbf : whole.substr(0, len));
      writeBytes(name + ".NDX", c.cutIndex ? whole.substr(0, len) : c.pair.ndx);
      exercise(name, c.pair.layout, c.pair.keys);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

// A deep tree: keys of 100 leave room for 4 entries a page, so 400
// records in scrambled order make about six levels.
Pair deepPair(const LibraryDir& dir) {
  const KeyedLayout layout{110, 1, 100};
  KeyedFile lib;
  EXPECT_EQ(lib.create(dir / "DEEP", layout), 0);
  Pair p{{}, {}, layout, {}};
  for (unsigned i = 0; i < 400; ++i) {
    std::string key = "key " + std::to_string(i * 7919 % 400 / 2);
    key.resize(100, ' ');
    EXPECT_EQ(lib.add(key + "0123456789"), 0);
    if (i % 10 == 0) p.keys.push_back(key);
  }
  EXPECT_EQ(lib.close(), 0);
  p.dbf = readBytes(dir / "DEEP.DBF");
  p.ndx = readBytes(dir / "DEEP.NDX");
  return p;
}

TEST(KeyedFileDamage, FlippedBytesAndWildNumbers) {
  LibraryDir dir;
  const std::string name = dir / "LIB";
  const Pair pairs[] = {
      deepPair(dir),
      tinyPair(),
      samplePair("handmade/SAMPLE.DBF", "handmade/SAMPLE.NDX"),
      samplePair("handmade/SMALLFIL.DBF", "handmade/SMALLFIL.NDX"),
      samplePair("xbase64-generated/XB4.DBF", "xbase64-generated/XB4.NDX"),
      samplePair("dbd-xbase/ndx-char.dbf", "dbd-xbase/ndx-char.ndx", {78, 1, 78}),
  };
  std::mt19937 rng(1234);
  auto roll = [&](std::size_t n) { return n ? std::size_t(rng() % n) : 0; };
  for (int round = 0; round < 4000; ++round) {
    const Pair& p = pairs[roll(std::size(pairs))];
    std::string dbf = p.dbf, ndx = p.ndx;
    int kind = int(roll(10));
    std::string& target = kind < 7 ? ndx : dbf;
    if (kind % 2 == 0 && target.size() >= 4) {
      // A page pointer, count or length replaced by a wild number.
      std::size_t at = roll(target.size() / 4) * 4;
      std::uint32_t v = roll(3) == 0 ? std::uint32_t(rng()) : std::uint32_t(roll(64));
      for (int i = 0; i < 4; ++i) target[at + std::size_t(i)] = char((v >> (8 * i)) & 0xFF);
    } else {
      for (std::size_t flips = 1 + roll(4); flips > 0 && !target.empty(); --flips)
        target[roll(target.size())] ^= char(1 << roll(8));
    }
    SCOPED_TRACE("round " + std::to_string(round));
    writeBytes(name + ".DBF", dbf);
    writeBytes(name + ".NDX", ndx);
    exercise(name, p.layout, p.keys);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace krv::recfile
