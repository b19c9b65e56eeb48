// Member library pairs written by other programs: read by key as they are,
// extended, or refused cleanly when their layout is not the one asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "keyed_testkit.h"
#include "recfile/keyedfile.h"

namespace krv::recfile {
namespace {

using testkit::LibraryDir;
using testkit::readBytes;
using testkit::writeBytes;

const std::string kSamples = std::string(KRV_SAMPLES_DIR) + "/dbase3/";

struct Sample {
  const char* dbf;  // under tests/samples/dbase3/
  const char* ndx;
  KeyedLayout layout;  // as its data file shows
  int depth;           // levels of its index tree
};

// The pairs the member library layout fits. ndx-char is one character field
// V1 of 78 with the index on it: records of 78, the key at 1, 78 long.
const Sample kSamplesThatFit[] = {
    {"handmade/SAMPLE.DBF", "handmade/SAMPLE.NDX", {}, 2},
    {"handmade/SMALLFIL.DBF", "handmade/SMALLFIL.NDX", {}, 5},
    {"handmade/NONUL.DBF", "handmade/NONUL.NDX", {}, 2},
    {"handmade/DELREC.DBF", "handmade/DELREC.NDX", {}, 2},
    {"handmade/EMPTY.DBF", "handmade/EMPTY.NDX", {}, 1},
    {"xbase64-generated/XB4.DBF", "xbase64-generated/XB4.NDX", {}, 2},
    {"xbase64-generated/XB4EMPTY.DBF", "xbase64-generated/XB4EMPTY.NDX", {}, 1},
    {"dbd-xbase/ndx-char.dbf", "dbd-xbase/ndx-char.ndx", {78, 1, 78}, 3},
};

// Copies a pair into the scratch directory as NAME.DBF and NAME.NDX.
std::string copyPair(const LibraryDir& dir, const char* dbf, const char* ndx,
                     const std::string& name = "LIB") {
  writeBytes(dir / (name + ".DBF"), readBytes(kSamples + dbf));
  writeBytes(dir / (name + ".NDX"), readBytes(kSamples + ndx));
  return dir / name;
}

using Entries = std::vector<std::pair<std::string, std::uint32_t>>;

// What the index must hold, from the data file's own bytes: every record's
// key with its number, deleted ones included, in byte order.
Entries expectedEntries(const testkit::RawTable& t, const KeyedLayout& l) {
  Entries e;
  for (std::size_t r = 0; r < t.records.size(); ++r)
    e.emplace_back(t.records[r].substr(std::size_t(l.keyPos), std::size_t(l.keyLength)),
                   static_cast<std::uint32_t>(r + 1));
  std::sort(e.begin(), e.end());
  return e;
}

Entries indexEntries(KeyedFile& lib) {
  Entries out;
  EXPECT_EQ(lib.walkIndex([&](std::string_view k, std::uint32_t r) {
    out.emplace_back(std::string(k), r);
    return true;
  }),
            0);
  return out;
}

TEST(KeyedFileSamples, EveryKeyFindsItsFirstLiveRecord) {
  for (const auto& s : kSamplesThatFit) {
    SCOPED_TRACE(s.dbf);
    LibraryDir dir;
    std::string name = copyPair(dir, s.dbf, s.ndx);
    auto table = testkit::rawTable(readBytes(kSamples + s.dbf));
    KeyedFile lib;
    ASSERT_EQ(lib.open(name, s.layout), 0);
    EXPECT_EQ(lib.stats().depth, s.depth);
    EXPECT_EQ(lib.checkIndex(), "");
    EXPECT_EQ(indexEntries(lib), expectedEntries(table, s.layout));

    // For each key: the live record with the lowest number, else not found.
    std::map<std::string, std::size_t> firstLive;
    std::map<std::string, bool> seen;
    for (std::size_t r = 0; r < table.records.size(); ++r) {
      std::string key =
          table.records[r].substr(std::size_t(s.layout.keyPos), std::size_t(s.layout.keyLength));
      seen[key] = true;
      if (table.records[r][0] != '*' && !firstLive.count(key)) firstLive[key] = r;
    }
    for (const auto& [key, any] : seen) {
      std::string rec = "before";
      int st = lib.readByKey(key, rec);
      if (firstLive.count(key)) {
        ASSERT_EQ(st, KeyedFile::kFound) << key;
        EXPECT_EQ(rec, table.records[firstLive[key]].substr(1));
      } else {
        EXPECT_EQ(st, KeyedFile::kNotFound) << key;
        EXPECT_EQ(rec, "before");
      }
    }
    std::string rec;
    for (const char* absent : {"", "NOPE", "~~~~", "0000"})
      EXPECT_EQ(lib.readByKey(absent, rec), KeyedFile::kNotFound) << absent;
    EXPECT_EQ(lib.close(), 0);
    // Reading leaves both files as they were.
    EXPECT_EQ(readBytes(name + ".DBF"), readBytes(kSamples + s.dbf));
    EXPECT_EQ(readBytes(name + ".NDX"), readBytes(kSamples + s.ndx));
  }
}

TEST(KeyedFileSamples, ForeignPairsTakeNewRecords) {
  for (const auto& s : kSamplesThatFit) {
    SCOPED_TRACE(s.dbf);
    LibraryDir dir;
    std::string name = copyPair(dir, s.dbf, s.ndx);
    std::string oldNdx = readBytes(name + ".NDX");
    std::string oldDbf = readBytes(name + ".DBF");
    auto table = testkit::rawTable(oldDbf);
    KeyedFile lib;
    ASSERT_EQ(lib.open(name, s.layout), 0);
    for (int i = 0; i < 300; ++i) {
      std::string rec(std::size_t(s.layout.recordLength), '-');
      // Scrambled new keys, and runs of equal ones.
      std::string key =
          i % 3 ? "NEW " + std::to_string(i * 7919 % 300) : "DUP " + std::to_string(i % 5);
      key.resize(std::size_t(s.layout.keyLength), ' ');
      rec.replace(std::size_t(s.layout.keyPos - 1), key.size(), key);
      ASSERT_EQ(lib.add(rec), 0);
      table.records.push_back(" " + rec);
    }
    ASSERT_EQ(lib.close(), 0);

    std::string dbf = readBytes(name + ".DBF");
    std::string ndx = readBytes(name + ".NDX");
    // The header form of the data file is kept (129 or 130), the new records
    // follow the old ones, and one end-of-file byte ends the file.
    EXPECT_EQ(dbf.substr(8, 4), oldDbf.substr(8, 4));
    std::size_t header = std::size_t(static_cast<unsigned char>(dbf[8])) |
                         std::size_t(static_cast<unsigned char>(dbf[9])) << 8;
    EXPECT_EQ(dbf.size(),
              header + table.records.size() * std::size_t(s.layout.recordLength + 1) + 1);
    EXPECT_EQ(dbf.back(), '\x1A');
    EXPECT_EQ(testkit::rawTable(dbf).records, table.records);
    // The index keeps the header bytes of its writer (the xbase64 pair has
    // its own bytes at 8-11 and 20), only root and page count change.
    EXPECT_EQ(ndx.substr(8, 512 - 8), oldNdx.substr(8, 512 - 8));
    EXPECT_EQ(ndx.size() % 512, 0u);

    ASSERT_EQ(lib.open(name, s.layout), 0);
    EXPECT_EQ(lib.checkIndex(), "");
    EXPECT_EQ(indexEntries(lib), expectedEntries(table, s.layout));
  }
}

TEST(KeyedFileSamples, PairsOfAnotherLayoutAreRefused) {
  struct Row {
    const char* dbf;
    const char* ndx;
    KeyedLayout layout;
    int failure;
    const char* why;
  } rows[] = {
      {"dbd-xbase/ndx-char.dbf",
       "dbd-xbase/ndx-char.ndx",
       {},
       keyedfail::kWrongLayout,
       "records of 78, not 96"},
      {"dbd-xbase/ndx-num.dbf",
       "dbd-xbase/ndx-num.ndx",
       {},
       keyedfail::kWrongLayout,
       "records of 10"},
      {"dbd-xbase/ndx-num.dbf",
       "dbd-xbase/ndx-num.ndx",
       {10, 1, 10},
       keyedfail::kWrongLayout,
       "a numeric field"},
      {"dbd-xbase/ndx-date.dbf",
       "dbd-xbase/ndx-date.ndx",
       {8, 1, 8},
       keyedfail::kWrongLayout,
       "a date field"},
      {"handmade/SAMPLE.DBF",
       "handmade/SAMPLE.NDX",
       {96, 81, 10},
       keyedfail::kWrongLayout,
       "the key field is 12 long"},
      {"handmade/SAMPLE.DBF",
       "handmade/SAMPLE.NDX",
       {96, 1, 80},
       keyedfail::kWrongLayout,
       "the index is on KEY, not FLDA"},
      {"handmade/SAMPLE.DBF",
       "dbd-xbase/ndx-char.ndx",
       {},
       keyedfail::kWrongLayout,
       "an index of another table"},
      {"dbd-xbase/ndx-char.dbf",
       "handmade/SAMPLE.NDX",
       {78, 1, 78},
       keyedfail::kWrongLayout,
       "an index of another table"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.why);
    LibraryDir dir;
    std::string name = copyPair(dir, r.dbf, r.ndx);
    KeyedFile lib;
    EXPECT_EQ(lib.open(name, r.layout), r.failure);
    std::string rec;
    EXPECT_EQ(lib.readByKey("1", rec), keyedfail::kNotOpen);
    EXPECT_EQ(lib.close(), 0);
  }
}

}  // namespace
}  // namespace krv::recfile
