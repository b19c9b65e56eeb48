// The member library: one logical file of fixed-length records with a key,
// kept as a dBASE III data file (name.DBF) and a dBASE III index on the key
// field (name.NDX), so that dBASE-compatible tools read what KRV writes and
// KRV reads what they write.
//
// Each operation returns 0, or a failure number of keyedfailure.h (0201 and
// up) that the caller shows through the halt prompt; readByKey also returns
// kNotFound, which is no failure. Every number read from either file is
// checked before use, and every walk through the index is bounded, so a
// damaged pair ends in a failure number, never in a crash or a hang.
//
// A run that updates a library holds it alone: open() for update and
// create() take an exclusive lock on NAME.DBF (a second writer, or a reader,
// gets 0203, 0201 for create), a pair opened for reading takes a shared one.
// Updates are atomic: the rollback journal (journal.h) undoes a run that
// fails to write, is killed or loses its power, at its own close or at the
// next open of the pair by any program. Opening for update first checks that
// the two files belong together (checkPair).
//
// Two records with the same key: a read finds the first one in the index,
// the one added first (equal keys are kept in record-number order). A record
// marked deleted by another tool is passed over. The index holds
// NdxFile::kCacheFrames pages in memory; appended records are held up to
// DbfFile::kBufferBytes before they are written, and records of the data
// file are read and rewritten in DbfFile::kBlocks blocks of kBlockBytes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "recfile/dbf.h"
#include "recfile/keyedfailure.h"
#include "recfile/keyedlayout.h"
#include "recfile/ndx.h"

namespace krv::recfile {

// Counters for the benchmark.
struct KeyedStats {
  std::uint64_t lookups = 0;      // readByKey calls
  std::uint64_t lookupPages = 0;  // index pages looked at by them
  std::uint64_t pageReads = 0;    // index pages read from the disk
  std::uint64_t pageWrites = 0;   // index pages written to the disk
  int depth = 0;                  // levels of the index tree
};

class KeyedFile {
 public:
  static constexpr int kFound = 0, kNotFound = 1;  // results of readByKey besides failure numbers

  KeyedFile() = default;
  KeyedFile(const KeyedFile&) = delete;
  KeyedFile& operator=(const KeyedFile&) = delete;
  ~KeyedFile() { close(); }

  // Writes a new empty pair logicalName.NDX and logicalName.DBF, replacing
  // old ones, then opens it as open() does.
  int create(const std::string& logicalName, KeyedLayout layout = {});
  // Opens an existing pair for reading and writing, else for reading only;
  // the pair must have the layout asked for.
  int open(const std::string& logicalName, KeyedLayout layout = {});
  // Opens an existing pair for reading only, under a shared lock; nothing
  // is ever written to it (a journal left by a killed run is settled first).
  int openForReading(const std::string& logicalName, KeyedLayout layout = {});
  // kFound (record filled, recordLength characters), kNotFound (record
  // unchanged), or a failure. The key is padded with blanks or cut to the
  // key length.
  int readByKey(std::string_view key, std::string& record);
  // Appends the record and enters its key in the index.
  int add(std::string_view record);
  // Replaces the record found by the last readByKey, moving its index entry
  // when the key changed.
  int rewrite(std::string_view record);
  // Writes what is held and closes both files, keeping the run's changes on
  // the disk (the commit). After a failed add or rewrite, or when that
  // writing fails, the pair is put back as it was when it was opened.
  int close();

  // On a pair opened for reading: the check an open for update makes (the
  // data file's length, the index's entries against the records, the first
  // and last entries' keys), for a reader that wants a stale or damaged
  // pair refused rather than members missing from it.
  int verify();

  const std::string& name() const { return name_; }  // the logical name, for the halt prompt
  bool readOnly() const { return readOnly_; }

  KeyedStats stats() const;
  // Test aids: every index entry in key order; a check of the whole tree
  // ("" when sound).
  int walkIndex(const std::function<bool(std::string_view key, std::uint32_t recno)>& visit);
  std::string checkIndex();

 private:
  int fail(int failure);  // closes both files and returns the failure
  int openPair(const std::string& logicalName, KeyedLayout layout, bool update);
  int lockPair(bool& writable);
  int replacePair();
  int openFiles(bool& writable);
  int checkLayout();
  int checkPair();
  int broke(int failure);  // an update failed: the run's changes are to be undone

  std::string name_;               // logical name, e.g. COPYO
  KeyedLayout layout_;             // the layout asked for
  bool open_ = false;              // both files open
  bool readOnly_ = false;          // an update was refused at open: reads only
  DbfFile dbf_;                    // the data file
  NdxFile ndx_;                    // the index file
  PosixFile lock_;                 // holds the lock on the data file (for create, the new one)
  PosixFile oldLock_;              // create: holds the lock on the data file being replaced
  Journal journal_;                // what undoes this run's changes
  int broken_ = 0;                 // the failure of an add or rewrite; 0 none
  std::uint32_t current_ = 0;      // record found by the last readByKey, 0 none
  std::string currentKey_;         // its key as indexed
  std::uint64_t lookups_ = 0;      // readByKey calls
  std::uint64_t lookupPages_ = 0;  // index pages they looked at
};

}  // namespace krv::recfile
