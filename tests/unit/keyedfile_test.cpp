/*
 * Exercises KeyedFile, a pair of data file and index file with one shared base name, through its
 * public calls, and then checks the bytes left on disk. A test usually makes a scratch directory,
 * creates a pair, adds, reads or rewrites records, closes it, and compares the files with a hex
 * dump, a raw table or a plain in-memory model. Two kinds of state matter: the record found by the
 * last readByKey, which is the one rewrite replaces, and the changes of an open pair, which the
 * tests look for in the files only after close. Index order is key bytes first, then record
 * number, and the expected lists are built on that.
 */
#include "recfile/keyedfile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "keyed_testkit.h"
#include "recfile/columns.h"

namespace krv::recfile {
namespace {

using testkit::fromHex;
using testkit::LibraryDir;
using testkit::libraryRecord;
using testkit::readBytes;

// Takes the remainder of the raw generator output instead of using a standard distribution:
// mt19937 gives the same numbers everywhere, while distributions may differ between standard
// libraries. With the fixed seeds a failing run can thus be repeated. n must not be 0.
unsigned roll(std::mt19937& rng, unsigned n) {
  return static_cast<unsigned>(rng() % n);
}

// The empty pair as create writes it on 2023-11-14 (year byte 123).
const char* kFreshDbf = R"(
0000: 03 7B 0B 0E 00 00 00 00 82 00 61 00     version 3, 2023-11-14, 0 records, header 130, record 97
0020: 46 4C 44 41 00 00 00 00 00 00 00 43     "FLDA", type C
0030: 50 00                                   length 80, no decimals
0040: 4B 45 59 00 00 00 00 00 00 00 00 43     "KEY", type C
0050: 0C 00                                   length 12
0060: 46 4C 44 42 00 00 00 00 00 00 00 43     "FLDB", type C
0070: 04 00                                   length 4
0080: 0D 00 1A                                end of the fields, the zero byte, end of file
)";

// 1024 bytes are two pages of 512, the header and the root. An entry of 20 is 4 bytes of child
// page, 4 of record number and 12 of key; after the 4-byte count a page has 508 bytes left, and
// 508 / 20 gives the 25 keys a page.
const char* kFreshNdx = R"(
0000: 01 00 00 00 02 00 00 00 00 00 00 00     root page 1, 2 pages, reserved
000C: 0C 00 19 00 00 00 14 00 00 00 00 00     key 12, 25 a page, character, entry 20, not unique
0018: 4B 45 59 00                             "KEY"
size 1024
)";

TEST(KeyedFileCreate, FreshPairIsTheEmptyLayoutByteForByte) {
  LibraryDir dir;
  // The header carries the date of the change, so the clock is pinned; with the real date the byte
  // comparison below would fail.
  testkit::FixedDate date("1700000000");
  KeyedFile lib;
  ASSERT_EQ(lib.create(dir / "COPYO"), 0);
  EXPECT_FALSE(lib.readOnly());
  EXPECT_EQ(lib.name(), dir / "COPYO");
  ASSERT_EQ(lib.close(), 0);
  std::string dbf = readBytes(dir / "COPYO.DBF");
  // 32 bytes of header, three field descriptors of 32, the two closing bytes and the end-of-file
  // byte: 32 + 96 + 2 + 1 = 131.
  EXPECT_EQ(dbf.size(), 131u);
  EXPECT_EQ(dbf, fromHex(kFreshDbf));
  EXPECT_EQ(readBytes(dir / "COPYO.NDX"), fromHex(kFreshNdx));
}

// Puts the whole list in one string, so that a mismatch prints all fields at once and not just the
// first that differs.
std::string dumpFields(const std::vector<DbfField>& fields) {
  std::string s;
  for (const auto& f : fields)
    s += f.name + " " + f.type + " " + std::to_string(f.length) + " @" +
         std::to_string(f.position) + "; ";
  return s;
}

// Positions count from 1, as offset 0 of a stored record is the delete mark. Text on either side
// of the key is cut into pieces of at most 254: in the last row 299 bytes come before the key (254
// + 45) and 289 after it (254 + 35). A side with no bytes gives no field, and the letters run on
// across the key.
TEST(KeyedFileCreate, FieldListCutsTheRecordAroundTheKey) {
  struct Row {
    KeyedLayout layout;
    const char* fields;
  } rows[] = {
      {{96, 81, 12}, "FLDA C 80 @1; KEY C 12 @81; FLDB C 4 @93; "},
      {{96, 1, 12}, "KEY C 12 @1; FLDA C 84 @13; "},
      {{96, 85, 12}, "FLDA C 84 @1; KEY C 12 @85; "},
      {{600, 300, 12},
       "FLDA C 254 @1; FLDB C 45 @255; KEY C 12 @300; FLDC C 254 @312; "
       "FLDD C 35 @566; "},
  };
  for (const auto& r : rows) EXPECT_EQ(dumpFields(keyedFieldList(r.layout)), r.fields);
}

TEST(KeyedFileCreate, CreateReplacesAnOldPair) {
  LibraryDir dir;
  testkit::FixedDate date("1700000000");
  KeyedFile lib;
  ASSERT_EQ(lib.create(dir / "COPYO"), 0);
  // A hundred records need more than one leaf of 25 keys, so both old files are longer than the
  // fresh ones, and any leftover tail would show in the comparison.
  for (int i = 0; i < 100; ++i)
    ASSERT_EQ(lib.add(libraryRecord("K" + std::to_string(i), "first run")), 0);
  ASSERT_EQ(lib.close(), 0);
  ASSERT_EQ(lib.create(dir / "COPYO"), 0);
  std::string rec;
  EXPECT_EQ(lib.readByKey("K1", rec), KeyedFile::kNotFound);
  ASSERT_EQ(lib.close(), 0);
  EXPECT_EQ(readBytes(dir / "COPYO.DBF"), fromHex(kFreshDbf));
  EXPECT_EQ(readBytes(dir / "COPYO.NDX"), fromHex(kFreshNdx));
}

TEST(KeyedFile, AddReadAndRewriteInPlace) {
  LibraryDir dir;
  KeyedFile lib;
  ASSERT_EQ(lib.create(dir / "COPYO"), 0);
  ASSERT_EQ(lib.add(libraryRecord("PAYCALC 0001", "     C   PAYCALC MACRO")), 0);
  ASSERT_EQ(lib.add(libraryRecord("PAYCALC 0002", "     C           Z-ADD0    PAY")), 0);
  std::string rec = "unchanged";
  EXPECT_EQ(lib.readByKey("PAYCALC 0003", rec), KeyedFile::kNotFound);
  EXPECT_EQ(rec, "unchanged");
  ASSERT_EQ(lib.readByKey("PAYCALC 0002", rec), KeyedFile::kFound);
  EXPECT_EQ(rec, libraryRecord("PAYCALC 0002", "     C           Z-ADD0    PAY"));
  // A key shorter than 12 is padded with blanks.
  ASSERT_EQ(lib.readByKey("PAYCALC 0001", rec), KeyedFile::kFound);
  // Only the text at the front changes. The key at position 81 stays the same, so this rewrite
  // needs no move in the index.
  rec.replace(0, 3, "$$$");
  ASSERT_EQ(lib.rewrite(rec), 0);
  ASSERT_EQ(lib.close(), 0);

  // The rewritten record kept its place: it is still record 1.
  auto table = testkit::rawTable(readBytes(dir / "COPYO.DBF"));
  ASSERT_EQ(table.records.size(), 2u);
  // The leading blank is the delete mark of a live record; rec itself comes without it.
  EXPECT_EQ(table.records[0], " " + rec);
  ASSERT_EQ(lib.open(dir / "COPYO"), 0);
  std::string again;
  ASSERT_EQ(lib.readByKey("PAYCALC 0001", again), KeyedFile::kFound);
  EXPECT_EQ(again, rec);
  // The short key is compared as a full key filled with blanks, so it does not match as a prefix
  // of "PAYCALC 0001".
  ASSERT_EQ(lib.readByKey("PAYCALC", again), KeyedFile::kNotFound);
}

// Lists the index in its own order. The key is copied because a string_view does not own its
// bytes, and the callback returns true each time so that the walk runs to the end.
std::vector<std::pair<std::string, std::uint32_t>> indexEntries(KeyedFile& lib) {
  std::vector<std::pair<std::string, std::uint32_t>> out;
  EXPECT_EQ(lib.walkIndex([&](std::string_view k, std::uint32_t r) {
    out.emplace_back(std::string(k), r);
    return true;
  }),
            0);
  return out;
}

TEST(KeyedFile, RewriteWithANewKeyMovesTheIndexEntry) {
  LibraryDir dir;
  KeyedFile lib;
  ASSERT_EQ(lib.create(dir / "LIB"), 0);
  ASSERT_EQ(lib.add(libraryRecord("X", "one")), 0);
  ASSERT_EQ(lib.add(libraryRecord("X", "two")), 0);
  ASSERT_EQ(lib.add(libraryRecord("Y", "three")), 0);
  ASSERT_EQ(lib.add(libraryRecord("Z", "four")), 0);
  std::string rec;
  ASSERT_EQ(lib.readByKey("Z", rec), KeyedFile::kFound);
  // rewrite takes no record number: it replaces record 4, which the read of Z has just found, and
  // the index entry goes from Z to A.
  ASSERT_EQ(lib.rewrite(libraryRecord("A", "four, moved to A")), 0);
  EXPECT_EQ(lib.readByKey("Z", rec), KeyedFile::kNotFound);
  ASSERT_EQ(lib.readByKey("A", rec), KeyedFile::kFound);
  EXPECT_EQ(rec, libraryRecord("A", "four, moved to A"));
  // Moved among equal keys, the entry takes its place by record number.
  ASSERT_EQ(lib.readByKey("Y", rec), KeyedFile::kFound);
  ASSERT_EQ(lib.rewrite(libraryRecord("X", "three, moved to X")), 0);
  // A second rewrite goes to the same record, now under X.
  ASSERT_EQ(lib.rewrite(libraryRecord("X", "three, again")), 0);
  using E = std::vector<std::pair<std::string, std::uint32_t>>;
  // Record 3 has left Y and stands behind records 1 and 2 under X; no entry for Y or Z remains.
  EXPECT_EQ(
      indexEntries(lib),
      (E{{"A           ", 4}, {"X           ", 1}, {"X           ", 2}, {"X           ", 3}}));
  EXPECT_EQ(lib.checkIndex(), "");
  ASSERT_EQ(lib.close(), 0);
  auto table = testkit::rawTable(readBytes(dir / "LIB.DBF"));
  ASSERT_EQ(table.records.size(), 4u);
  EXPECT_EQ(table.records[2], " " + libraryRecord("X", "three, again"));
}

TEST(KeyedFile, DuplicateKeysFindTheFirstAddedAndPassOverDeletedOnes) {
  LibraryDir dir;
  KeyedFile lib;
  ASSERT_EQ(lib.create(dir / "LIB"), 0);
  for (int i = 1; i <= 60; ++i)  // a run of equal keys across several leaves
    ASSERT_EQ(lib.add(libraryRecord(i % 2 ? "DUP" : "K" + std::to_string(i), std::to_string(i))),
              0);
  std::string rec;
  ASSERT_EQ(lib.readByKey("DUP", rec), KeyedFile::kFound);
  // The blank after the digit tells record 1 from records 11 to 19, whose text also begins with 1.
  EXPECT_EQ(rec.substr(0, 2), "1 ");
  ASSERT_EQ(lib.close(), 0);

  // Another tool marks the first two DUP records deleted.
  std::string dbf = readBytes(dir / "LIB.DBF");
  // Record 1 starts right after the 130-byte header and each record takes 97 bytes, so these
  // offsets are the delete marks of records 1 and 3. The next DUP record is number 5.
  dbf[130] = '*';
  dbf[130 + 2 * 97] = '*';
  testkit::writeBytes(dir / "LIB.DBF", dbf);
  ASSERT_EQ(lib.open(dir / "LIB"), 0);
  ASSERT_EQ(lib.readByKey("DUP", rec), KeyedFile::kFound);
  EXPECT_EQ(rec.substr(0, 2), "5 ");
  auto entries = indexEntries(lib);
  ASSERT_EQ(entries.size(), 60u);
  // Deleted records keep their index entries. "DUP" sorts before "K", so the 30 equal keys come
  // first, with the odd record numbers 1, 3 and so on up to 59.
  for (std::size_t i = 0; i < 30; ++i) EXPECT_EQ(entries[i].second, 2 * i + 1);
}

TEST(KeyedFile, DataFileStaysWellFormedAndCarriesTheDateOfTheChange) {
  LibraryDir dir;
  KeyedFile lib;
  {
    testkit::FixedDate date("1700000000");
    ASSERT_EQ(lib.create(dir / "LIB"), 0);
    ASSERT_EQ(lib.close(), 0);
  }
  {
    testkit::FixedDate date("1710000000");  // 2024-03-09
    ASSERT_EQ(lib.open(dir / "LIB"), 0);
    for (int i = 0; i < 5000; ++i)  // more than one write buffer of records
      ASSERT_EQ(lib.add(libraryRecord("K" + std::to_string(i), "line")), 0);
    ASSERT_EQ(lib.close(), 0);
  }
  std::string dbf = readBytes(dir / "LIB.DBF");
  ASSERT_EQ(dbf.size(), 130u + 5000u * 97u + 1u);
  // 7C 03 09 is year 124 counted from 1900, month 3, day 9; 88 13 is the count with its low byte
  // first, 0x1388 = 5000.
  EXPECT_EQ(dbf.substr(0, 8), fromHex("0000: 03 7C 03 09 88 13 00 00"));  // 5000 records
  EXPECT_EQ(dbf.back(), '\x1A');
  std::string ndx = readBytes(dir / "LIB.NDX");
  EXPECT_EQ(ndx.size() % 512, 0u);

  // Reading only changes nothing, not even the date.
  {
    // A third date, so that a header stamped again on close would differ from the saved bytes.
    testkit::FixedDate date("1720000000");
    ASSERT_EQ(lib.open(dir / "LIB"), 0);
    std::string rec;
    ASSERT_EQ(lib.readByKey("K4999", rec), KeyedFile::kFound);
    ASSERT_EQ(lib.close(), 0);
  }
  EXPECT_EQ(readBytes(dir / "LIB.DBF"), dbf);
  EXPECT_EQ(readBytes(dir / "LIB.NDX"), ndx);
}

TEST(KeyedFile, ManyAddsSplitPagesAndEveryKeyIsFoundInOrder) {
  LibraryDir dir;
  KeyedFile lib;
  ASSERT_EQ(lib.create(dir / "LIB"), 0);
  std::mt19937 rng(7);
  std::vector<std::string> keys;
  std::multimap<std::string, std::uint32_t> model;
  for (std::uint32_t r = 1; r <= 20000; ++r) {
    // Keys from a small space, so many repeat; blanks, digits, both cases.
    std::string key = "k" + std::to_string(roll(rng, 9000));
    if (r % 7 == 0) key[0] = 'K';
    if (r % 11 == 0) key = " " + key;
    key.resize(12, ' ');
    ASSERT_EQ(lib.add(libraryRecord(key, "record " + std::to_string(r))), 0);
    model.emplace(key, r);
  }
  // Two levels hold at most 26 leaves of 25 keys, 650 in all, so 20000 entries must have split
  // nodes above the leaves too.
  EXPECT_GE(lib.stats().depth, 3);
  ASSERT_EQ(lib.close(), 0);
  ASSERT_EQ(lib.open(dir / "LIB"), 0);
  EXPECT_EQ(lib.checkIndex(), "");
  auto entries = indexEntries(lib);
  std::vector<std::pair<std::string, std::uint32_t>> want(model.begin(), model.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(entries, want);
  // Every key is found, as its first record; lookups read one page a level.
  std::uint64_t pagesBefore = lib.stats().lookupPages;
  std::string rec;
  // A multimap keeps equal keys in the order of insertion, so the iterator stands on the lowest
  // record number of its key; upper_bound then skips the repeats.
  for (auto it = model.begin(); it != model.end(); it = model.upper_bound(it->first)) {
    ASSERT_EQ(lib.readByKey(it->first, rec), KeyedFile::kFound) << it->first;
    // Compares the 80 bytes of text alone, since the expected record is built with an empty key.
    EXPECT_EQ(rec.substr(0, 80),
              libraryRecord("", "record " + std::to_string(it->second)).substr(0, 80));
  }
  std::set<std::string> distinct;
  for (auto& e : model) distinct.insert(e.first);
  // Taken before the lookups of absent keys below, whose pages would otherwise spoil the exact
  // count.
  KeyedStats s = lib.stats();
  EXPECT_EQ(s.lookupPages - pagesBefore, std::uint64_t(s.depth) * distinct.size());
  // roll gives at most 8999, so k9000 was never added. "~" sorts after all the keys and the blank
  // key before them, which tries both ends of the tree.
  EXPECT_EQ(lib.readByKey("k9000", rec), KeyedFile::kNotFound);
  EXPECT_EQ(lib.readByKey("~", rec), KeyedFile::kNotFound);
  EXPECT_EQ(lib.readByKey("", rec), KeyedFile::kNotFound);
}

// Splitting each full leaf in half would leave 12 or 13 keys in the leaves behind, about 800 pages
// in all, far over the limit checked here.
TEST(KeyedFile, KeysAddedInOrderFillTheirPages) {
  LibraryDir dir;
  KeyedFile lib;
  ASSERT_EQ(lib.create(dir / "LIB"), 0);
  for (int i = 0; i < 10000; ++i)
    ASSERT_EQ(lib.add(libraryRecord("M" + digitField(static_cast<unsigned long>(i), 6), "x")), 0);
  ASSERT_EQ(lib.close(), 0);
  // 400 full leaves, 17 nodes above them, a root, the header and the first
  // leaf page: at most 420 pages.
  EXPECT_LE(readBytes(dir / "LIB.NDX").size(), 420u * 512u);
}

// Adds, reads and key moves at random on a layout with a long key, whose
// pages hold four keys: the tree gets deep, and moves empty leaves and
// merge nodes at every level. A plain model says what the index must hold.
TEST(KeyedFile, RandomAddsAndKeyMovesKeepTheTreeSound) {
  LibraryDir dir;
  // An entry takes 4 + 4 + 100 = 108 bytes, and 508 / 108 gives the four keys a page.
  const KeyedLayout layout{120, 1, 100};
  KeyedFile lib;
  ASSERT_EQ(lib.create(dir / "DEEP", layout), 0);
  std::mt19937 rng(11);
  // Ordered by record number, so the first match in a scan is also the record that readByKey must
  // return.
  std::map<std::uint32_t, std::string> keyOf;  // record number -> key
  auto makeKey = [&](unsigned v) {
    std::string k = "key " + std::to_string(v);
    k.resize(100, ' ');
    return k;
  };
  // Each record names its own number, so one written to the wrong place is noticed even if its key
  // is right.
  auto recordFor = [&](const std::string& key, std::uint32_t r) {
    std::string rec = key + "record " + std::to_string(r);
    rec.resize(120, '.');
    return rec;
  };
  // Both the number of records and the number of the last one; records are only added or
  // rewritten, so the next add gets count + 1.
  std::uint32_t count = 0;
  int maxDepth = 0;
  for (int op = 0; op < 6000; ++op) {
    unsigned pick = roll(rng, 10);
    if (pick < 5 || count < 20) {
      std::string key = makeKey(roll(rng, 700));
      ASSERT_EQ(lib.add(recordFor(key, count + 1)), 0);
      keyOf[++count] = key;
    } else {
      // Read a key, then move its first live record to another key.
      std::string key = makeKey(roll(rng, 700));
      std::uint32_t first = 0;
      for (auto& [r, k] : keyOf)
        if (k == key) {
          first = r;
          break;
        }
      std::string rec;
      int st = lib.readByKey(key, rec);
      ASSERT_EQ(st, first ? KeyedFile::kFound : KeyedFile::kNotFound) << "op " << op;
      // After a miss there is no current record, and a rewrite would fail.
      if (!first) continue;
      ASSERT_EQ(rec, recordFor(key, first));
      // Picks 5 to 7 move within the 700 usual keys; 8 and 9 move to keys 1000 to 1049, which this
      // loop never reads from, so records sent there stay.
      std::string to = pick < 8 ? makeKey(roll(rng, 700)) : makeKey(1000 + roll(rng, 50));
      ASSERT_EQ(lib.rewrite(recordFor(to, first)), 0) << "op " << op;
      keyOf[first] = to;
    }
    maxDepth = std::max(maxDepth, lib.stats().depth);
    if (op % 500 == 0) {
      ASSERT_EQ(lib.checkIndex(), "") << "op " << op;
    }
  }
  // With four keys and five children a page, four levels hold at most 5 * 5 * 5 * 4 = 500 entries,
  // while about half of the 6000 operations add one.
  EXPECT_GE(maxDepth, 5);
  ASSERT_EQ(lib.close(), 0);
  // Every record where it was added, holding what was last written to it.
  auto dataMatches = [&] {
    auto table = testkit::rawTable(readBytes(dir / "DEEP.DBF"));
    if (table.records.size() != count) return false;
    for (std::uint32_t r = 1; r <= count; ++r)
      if (table.records[r - 1] != " " + recordFor(keyOf[r], r)) return false;
    return true;
  };
  EXPECT_TRUE(dataMatches());
  ASSERT_EQ(lib.open(dir / "DEEP", layout), 0);
  EXPECT_EQ(lib.checkIndex(), "");
  std::vector<std::pair<std::string, std::uint32_t>> want;
  for (auto& [r, k] : keyOf) want.emplace_back(k, r);
  std::sort(want.begin(), want.end());
  EXPECT_EQ(indexEntries(lib), want);

  // Moving every record to one key and back empties and refills whole
  // subtrees.
  std::string rec;
  for (std::uint32_t r = 1; r <= count; ++r) {
    // Every lower record has moved already, so r is its key's first.
    ASSERT_EQ(lib.readByKey(keyOf[r], rec), KeyedFile::kFound);
    ASSERT_EQ(rec, recordFor(keyOf[r], r));
    ASSERT_EQ(lib.rewrite(recordFor(makeKey(5000), r)), 0);
    keyOf[r] = makeKey(5000);
  }
  ASSERT_EQ(lib.checkIndex(), "");
  auto all = indexEntries(lib);
  ASSERT_EQ(all.size(), count);
  // With one key left, record number alone decides the order, so the entries must run from 1 to
  // count without a gap.
  for (std::uint32_t i = 0; i < count; ++i) EXPECT_EQ(all[i].second, i + 1);
  ASSERT_EQ(lib.close(), 0);
  EXPECT_TRUE(dataMatches());
}

TEST(KeyedFile, MisuseGivesItsFailureNumber) {
  LibraryDir dir;
  KeyedFile lib;
  std::string rec;
  EXPECT_EQ(lib.readByKey("A", rec), keyedfail::kNotOpen);
  EXPECT_EQ(lib.add(libraryRecord("A", "")), keyedfail::kNotOpen);
  // Closing a library that is not open counts as success.
  EXPECT_EQ(lib.close(), 0);
  ASSERT_EQ(lib.create(dir / "LIB"), 0);
  EXPECT_EQ(lib.rewrite(libraryRecord("A", "")), keyedfail::kNoCurrentRecord);
  ASSERT_EQ(lib.add(libraryRecord("A", "")), 0);
  EXPECT_EQ(lib.readByKey("B", rec), KeyedFile::kNotFound);
  // Neither the add nor the lookup that missed has left a current record to replace.
  EXPECT_EQ(lib.rewrite(libraryRecord("B", "")), keyedfail::kNoCurrentRecord);
  EXPECT_EQ(lib.add(std::string(95, ' ')), keyedfail::kRecordLength);
  EXPECT_EQ(lib.add(std::string(97, ' ')), keyedfail::kRecordLength);
  ASSERT_EQ(lib.readByKey("A", rec), KeyedFile::kFound);
  EXPECT_EQ(lib.rewrite(rec.substr(1)), keyedfail::kRecordLength);
  ASSERT_EQ(lib.close(), 0);

  // In turn: a key ending at 101 in a record of 96, a position below 1, an empty key, a key of 101
  // bytes, a record of 4001, and an empty record.
  const KeyedLayout impossible[] = {{96, 90, 12},  {96, 0, 12},   {96, 1, 0},
                                    {200, 1, 101}, {4001, 1, 12}, {0, 1, 1}};
  for (const auto& layout : impossible) {
    EXPECT_EQ(lib.create(dir / "BAD", layout), keyedfail::kBadLayout);
    // LIB is an existing pair, so the failure comes from the layout and not from a missing file.
    EXPECT_EQ(lib.open(dir / "LIB", layout), keyedfail::kBadLayout);
  }
  // The layout is refused before a data file is made.
  EXPECT_FALSE(std::filesystem::exists(dir / "BAD.DBF"));
}

TEST(KeyedFile, MissingFilesAreReportedByWhichOne) {
  LibraryDir dir;
  KeyedFile lib;
  EXPECT_EQ(lib.open(dir / "MACROS"), keyedfail::kOpenData);
  // The name is kept even though the open failed.
  EXPECT_EQ(lib.name(), dir / "MACROS");
  ASSERT_EQ(lib.create(dir / "MACROS"), 0);
  ASSERT_EQ(lib.close(), 0);
  std::filesystem::remove(dir / "MACROS.NDX");
  EXPECT_EQ(lib.open(dir / "MACROS"), keyedfail::kOpenIndex);
  // A directory by the name of the data file exists but is still reported as a data file that
  // cannot be opened.
  std::filesystem::create_directory(dir / "DIR.DBF");
  EXPECT_EQ(lib.open(dir / "DIR"), keyedfail::kOpenData);
  EXPECT_EQ(lib.create(dir / "NOWHERE/LIB"), keyedfail::kCreateIndex);
}

TEST(KeyedFile, APairThatRefusesUpdatesIsOpenedForReading) {
  if (::geteuid() == 0)
    GTEST_SKIP() << "run as root: file permissions do not bind the super-user, so a read-only pair "
                    "cannot be made";
  LibraryDir dir;
  KeyedFile lib;
  ASSERT_EQ(lib.create(dir / "LIB"), 0);
  ASSERT_EQ(lib.add(libraryRecord("A", "line")), 0);
  ASSERT_EQ(lib.close(), 0);
  // Only the index loses its write permission. The data file could still be written, but one
  // without the other would put the pair out of step, so the whole pair opens for reading.
  std::filesystem::permissions(dir / "LIB.NDX", std::filesystem::perms::owner_read);
  std::string before = readBytes(dir / "LIB.DBF");
  ASSERT_EQ(lib.open(dir / "LIB"), 0);
  EXPECT_TRUE(lib.readOnly());
  std::string rec;
  ASSERT_EQ(lib.readByKey("A", rec), KeyedFile::kFound);
  EXPECT_EQ(lib.rewrite(rec), keyedfail::kReadOnly);
  EXPECT_EQ(lib.add(libraryRecord("B", "line")), keyedfail::kReadOnly);
  ASSERT_EQ(lib.close(), 0);
  EXPECT_EQ(readBytes(dir / "LIB.DBF"), before);
}

}  // namespace
}  // namespace krv::recfile
