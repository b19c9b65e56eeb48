// The member library across runs: what a second run at the same time, a run
// cut off at any point, and a pair that does not belong together do.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "keyed_testkit.h"
#include "recfile/keyedfile.h"

namespace krv::recfile {
namespace {

using testkit::LibraryDir;
using testkit::libraryRecord;
using testkit::readBytes;
using testkit::writeBytes;

std::string key(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "M%05d", n);
  return buf;
}

// A library of `count` records under keys M00000, M00002, ... (even numbers).
void makeLibrary(const std::string& name, int count, const char* text = "old") {
  KeyedFile lib;
  ASSERT_EQ(lib.create(name), 0);
  for (int i = 0; i < count; ++i) ASSERT_EQ(lib.add(libraryRecord(key(2 * i), text)), 0);
  ASSERT_EQ(lib.close(), 0);
}

struct Pair {
  std::string dbf, ndx;
  bool operator==(const Pair&) const = default;
};
Pair pairOf(const std::string& name) {
  return {readBytes(name + ".DBF"), readBytes(name + ".NDX")};
}

TEST(KeyedJournal, AWriterHoldsTheLibraryAloneAndReadersShareIt) {
  LibraryDir dir;
  const std::string name = dir / "LIB";
  makeLibrary(name, 10);
  KeyedFile writer, other, reader, reader2;
  ASSERT_EQ(writer.open(name), 0);
  EXPECT_EQ(other.open(name), keyedfail::kOpenData);
  EXPECT_EQ(other.openForReading(name), keyedfail::kOpenData);
  EXPECT_EQ(other.create(name), keyedfail::kCreateData);
  ASSERT_EQ(writer.add(libraryRecord("NEW", "by the writer")), 0);
  ASSERT_EQ(writer.close(), 0);
  ASSERT_EQ(reader.openForReading(name), 0);
  ASSERT_EQ(reader2.openForReading(name), 0);
  EXPECT_EQ(other.open(name), keyedfail::kOpenData);
  EXPECT_EQ(other.create(name), keyedfail::kCreateData);
  EXPECT_EQ(reader.add(libraryRecord("X", "")), keyedfail::kReadOnly);
  std::string rec;
  EXPECT_EQ(reader2.readByKey("NEW", rec), KeyedFile::kFound);
  reader.close();
  reader2.close();
  EXPECT_EQ(other.open(name), 0);
}

// The three ways a pair can be out of step, each refused before anything is
// written: a data file whose count is short of its records (a flush cut
// off), an index whose root has lost its keys, and the index of another
// library of the same layout and size.
TEST(KeyedJournal, APairThatDoesNotBelongTogetherIsRefusedUntouched) {
  LibraryDir dir;
  const std::string name = dir / "LIB";
  makeLibrary(name, 3000);
  {
    // Another library of as many records, under other keys: the odd numbers.
    KeyedFile lib;
    ASSERT_EQ(lib.create(dir / "ODD"), 0);
    for (int i = 0; i < 3000; ++i) ASSERT_EQ(lib.add(libraryRecord(key(2 * i + 1), "odd")), 0);
    ASSERT_EQ(lib.close(), 0);
  }
  const Pair sound = pairOf(name);
  const std::uint32_t root =
      static_cast<unsigned char>(sound.ndx[0]) | static_cast<unsigned char>(sound.ndx[1]) << 8;
  struct Row {
    const char* what;
    Pair pair;
    int failure;
  };
  Pair shortCount = sound;
  shortCount.dbf[4] = static_cast<char>(static_cast<unsigned char>(shortCount.dbf[4]) - 1);
  Pair emptyRoot = sound;
  for (int i = 0; i < 4; ++i) emptyRoot.ndx[root * 512 + static_cast<std::uint32_t>(i)] = 0;
  Pair otherIndex{sound.dbf, readBytes(dir / "ODD.NDX")};
  const Row rows[] = {
      {"a record count one short of the records", shortCount, keyedfail::kShortData},
      {"an index root of no keys", emptyRoot, keyedfail::kBadRecordNumber},
      {"the index of another library", otherIndex, keyedfail::kBadRecordNumber},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    writeBytes(name + ".DBF", r.pair.dbf);
    writeBytes(name + ".NDX", r.pair.ndx);
    KeyedFile lib;
    EXPECT_EQ(lib.open(name), r.failure);
    EXPECT_EQ(lib.add(libraryRecord("NEW", "")), keyedfail::kNotOpen);
    lib.close();
    EXPECT_TRUE(pairOf(name) == r.pair);
  }
}

// A run cut off after any number of changes (the process ends without
// closing the library, as a kill ends it) leaves a journal that the next
// open plays back: the pair is byte for byte what it was. A run that closed
// keeps every change.
TEST(KeyedJournal, ARunCutOffAnywhereIsUndoneByTheNextOpen) {
  LibraryDir dir;
  const std::string name = dir / "LIB";
  makeLibrary(name, 4000);
  const Pair before = pairOf(name);
  auto update = [&](int changes, bool closeIt) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      KeyedFile lib;
      if (lib.open(name) != 0) ::_exit(3);
      std::string rec;
      for (int i = 0; i < changes; ++i) {
        // Rewrites all over the data file, and new keys between the old.
        if (i % 2 == 0) {
          if (lib.readByKey(key((i * 7919) % 8000 / 2 * 2), rec) != KeyedFile::kFound) ::_exit(4);
          rec.replace(0, 3, "NEW");
          if (lib.rewrite(rec) != 0) ::_exit(5);
        } else if (lib.add(libraryRecord(key((i * 104729) % 8000 / 2 * 2 + 1), "added")) != 0) {
          ::_exit(6);
        }
      }
      if (closeIt && lib.close() != 0) ::_exit(7);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  };
  for (int changes : {0, 1, 300, 3000, 12000}) {
    SCOPED_TRACE(changes);
    update(changes, false);
    // A region whose writing was cut off ends the journal: what comes
    // before it is played back.
    if (changes == 12000) {
      ASSERT_TRUE(testkit::fs::exists(name + ".JNL"));
      std::ofstream(name + ".JNL", std::ios::binary | std::ios::app) << std::string(40, '\xAB');
    }
    // A program that only reads settles it as well.
    KeyedFile lib;
    ASSERT_EQ(changes == 3000 ? lib.openForReading(name) : lib.open(name), 0);
    ASSERT_EQ(lib.close(), 0);
    EXPECT_TRUE(pairOf(name) == before);
    EXPECT_FALSE(testkit::fs::exists(name + ".JNL"));
  }
  update(3000, true);
  KeyedFile lib;
  ASSERT_EQ(lib.openForReading(name), 0);
  EXPECT_EQ(lib.checkIndex(), "");
  std::string rec;
  ASSERT_EQ(lib.readByKey(key(729), rec), KeyedFile::kFound);  // the closed run's first add
  EXPECT_FALSE(pairOf(name) == before);
}

// A journal cut off inside its header was written before anything else:
// the pair is taken as it stands and the journal goes.
TEST(KeyedJournal, AJournalWithoutItsWholeHeaderIsDropped) {
  LibraryDir dir;
  const std::string name = dir / "LIB";
  makeLibrary(name, 50);
  const Pair before = pairOf(name);
  for (std::size_t cut : {std::size_t(0), std::size_t(20), std::size_t(63)}) {
    SCOPED_TRACE(cut);
    writeBytes(name + ".JNL",
               std::string("KRVJRNL1\x01\0\0\0", 12).append(64, '\0').substr(0, cut));
    KeyedFile lib;
    ASSERT_EQ(lib.openForReading(name), 0);
    lib.close();
    EXPECT_FALSE(testkit::fs::exists(name + ".JNL"));
    EXPECT_TRUE(pairOf(name) == before);
  }
}

// A new library that replaces an old one (copyexs) and is cut off before it
// is closed leaves the old library, which the next open puts back; with no
// old library there is none afterwards. A replacement that closes leaves
// only the new pair, and nothing else of its own.
TEST(KeyedJournal, AReplacementCutOffLeavesTheOldLibrary) {
  LibraryDir dir;
  const std::string name = dir / "LIB";
  auto replace = [&](int adds, bool closeIt) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      KeyedFile lib;
      if (lib.create(name) != 0) ::_exit(3);
      for (int i = 0; i < adds; ++i)
        if (lib.add(libraryRecord(key(i), "new")) != 0) ::_exit(4);
      if (closeIt && lib.close() != 0) ::_exit(5);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  };
  replace(100, false);
  // As if the run had been cut off before the new data file got its name.
  testkit::fs::rename(name + ".DBF", name + ".DBT");
  KeyedFile lib;
  EXPECT_EQ(lib.open(name), keyedfail::kOpenData);
  for (const char* ext : {".JNL", ".DBT", ".NDT", ".NDX"})
    EXPECT_FALSE(testkit::fs::exists(name + ext)) << ext;
  makeLibrary(name, 2000);
  const Pair before = pairOf(name);
  for (int adds : {0, 5000, 30000}) {
    SCOPED_TRACE(adds);
    replace(adds, false);
    ASSERT_EQ(lib.open(name), 0);
    ASSERT_EQ(lib.close(), 0);
    EXPECT_TRUE(pairOf(name) == before);
  }
  replace(10, true);
  ASSERT_EQ(lib.openForReading(name), 0);
  std::string rec;
  EXPECT_EQ(lib.readByKey(key(9), rec), KeyedFile::kFound);
  EXPECT_EQ(lib.readByKey(key(10), rec), KeyedFile::kNotFound);
  lib.close();
  std::vector<std::string> files;
  for (const auto& e : testkit::fs::directory_iterator(dir / ""))
    files.push_back(e.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"LIB.DBF", "LIB.NDX"}));
}

}  // namespace
}  // namespace krv::recfile
