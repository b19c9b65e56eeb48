#include "recfile/keyedfile.h"

#include <unistd.h>

#include <cerrno>

#include "platform/date.h"
#include "recfile/columns.h"

namespace krv::recfile {

namespace {

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace

int KeyedFile::fail(int failure) {
  ndx_.discard();
  dbf_.discard();
  journal_.reset();
  lock_.close();
  oldLock_.close();
  open_ = false;
  readOnly_ = false;
  current_ = 0;
  broken_ = 0;
  return failure;
}

// Takes the lock on NAME.DBF: exclusive for a writer, shared for a reader.
// A journal found under the lock was left by a run that did not finish (a
// running one would hold the lock): it is played back first, under an
// exclusive lock, and the file is opened again, as putting an old pair back
// gives the name another file.
int KeyedFile::lockPair(bool& writable) {
  const std::string path = name_ + ".DBF";
  for (int attempt = 0; attempt < 8; ++attempt) {
    bool w = writable;
    int err = lock_.openExisting(path, w);
    if (err != 0 && w && writeRefused(err)) {
      w = false;
      err = lock_.openExisting(path, false);
    }
    if (err == ENOENT && Journal::present(name_)) {
      // A new library that never got its name: its run held NAME.DBT.
      PosixFile fresh;
      const std::string newData = name_ + ".DBT";
      if (fresh.openExisting(newData, false) == 0 && fresh.lock(newData, true) == 0)
        if (int e = Journal::recover(name_)) return e;
    }
    if (err != 0) return keyedfail::kOpenData;
    err = lock_.lock(path, w);
    if (err == ESTALE) continue;
    if (err != 0) return keyedfail::kOpenData;
    if (Journal::present(name_)) {
      if (!w && lock_.lock(path, true) != 0) return keyedfail::kOpenData;
      if (int e = Journal::recover(name_)) return e;
      continue;
    }
    // What a replacing run left when it ended before writing its journal
    // (the new files, held by no one) or after removing it (the old pair):
    // no longer wanted.
    if (w) {
      ::unlink((name_ + ".DBK").c_str());
      ::unlink((name_ + ".NDK").c_str());
      PosixFile fresh;
      const std::string newData = name_ + ".DBT";
      if (fresh.openExisting(newData, false) == 0 && fresh.lock(newData, true) == 0) {
        ::unlink(newData.c_str());
        ::unlink((name_ + ".NDT").c_str());
      }
    }
    writable = w;
    return 0;
  }
  return keyedfail::kOpenData;
}

int KeyedFile::openFiles(bool& writable) {
  bool dataWritable = writable;
  if (int e = dbf_.open(name_ + ".DBF", dataWritable, platform::today())) return e;
  bool indexWritable = dataWritable;
  if (int e = ndx_.open(name_ + ".NDX", indexWritable)) return e;
  if (int e = checkLayout()) return e;
  writable = dataWritable && indexWritable;
  return 0;
}

int KeyedFile::openPair(const std::string& logicalName, KeyedLayout layout, bool update) {
  close();
  name_ = logicalName;
  layout_ = layout;
  if (!layoutPossible(layout)) return keyedfail::kBadLayout;
  bool writable = update;
  if (int e = lockPair(writable)) return fail(e);
  if (int e = openFiles(writable)) return fail(e);
  if (writable) {
    if (int e = checkPair()) return fail(e);
    std::uint64_t dataLength = 0, indexLength = 0;
    if (dbf_.file().size(dataLength) != 0 || ndx_.file().size(indexLength) != 0)
      return fail(keyedfail::kReadFailed);
    journal_.beginUpdate(name_, &dbf_.file(), &ndx_.file(), dataLength, indexLength, [this] {
      dbf_.protectChanged(journal_);
      ndx_.protectChanged(journal_);
    });
    dbf_.file().guard(&journal_, Journal::kData);
    ndx_.file().guard(&journal_, Journal::kIndex);
  }
  open_ = true;
  readOnly_ = !writable;
  return 0;
}

int KeyedFile::open(const std::string& logicalName, KeyedLayout layout) {
  return openPair(logicalName, layout, true);
}

int KeyedFile::openForReading(const std::string& logicalName, KeyedLayout layout) {
  return openPair(logicalName, layout, false);
}

// The new pair is written under NAME.DBT and NAME.NDT and takes the place of
// the old one, which keeps a second name until the commit.
int KeyedFile::replacePair() {
  const std::string data = name_ + ".DBF", index = name_ + ".NDX";
  const std::string newData = name_ + ".DBT", newIndex = name_ + ".NDT";
  const std::string oldData = name_ + ".DBK", oldIndex = name_ + ".NDK";
  // Nothing is created while a name is taken by what no library file can be.
  for (const std::string* p : {&data, &newData, &oldData})
    if (existsButNotRegular(*p)) return keyedfail::kCreateData;
  for (const std::string* p : {&index, &newIndex, &oldIndex})
    if (existsButNotRegular(*p)) return keyedfail::kCreateIndex;

  for (int attempt = 0;; ++attempt) {
    if (attempt == 8) return keyedfail::kCreateData;
    oldLock_.close();
    lock_.close();
    // The old pair, held so that no run uses it while it is replaced.
    int err = oldLock_.openExisting(data, false);
    if (err == 0) {
      err = oldLock_.lock(data, true);
      if (err == ESTALE) continue;
      if (err != 0) return keyedfail::kCreateData;
    } else if (err != ENOENT) {
      return keyedfail::kCreateData;
    }
    // The new data file, held from before it has its name. A folder that
    // takes no new file fails as the index, the first file a library is
    // made of, would.
    if (lock_.openOrCreate(newData) != 0) return keyedfail::kCreateIndex;
    err = lock_.lock(newData, true);
    if (err == ESTALE) continue;
    if (err != 0) return keyedfail::kCreateData;
    if (Journal::present(name_)) {
      if (int e = Journal::recover(name_)) return e;
      continue;
    }
    break;
  }
  bool hadData = oldLock_.isOpen();
  bool hadIndex = ::access(index.c_str(), F_OK) == 0;
  if (int e = journal_.beginCreate(name_, hadData, hadIndex)) return e;
  if (int e = NdxFile::createEmpty(newIndex, layout_.keyLength, "KEY")) return e;
  if (int e = DbfFile::createEmpty(newData, keyedFieldList(layout_), platform::today())) return e;
  // The old files keep a second name; where links are not to be had, they
  // move to it.
  auto keepOld = [](const std::string& live, const std::string& old) {
    ::unlink(old.c_str());
    return ::link(live.c_str(), old.c_str()) == 0 || ::rename(live.c_str(), old.c_str()) == 0;
  };
  if (hadData && !keepOld(data, oldData)) return keyedfail::kCreateData;
  if (hadIndex && !keepOld(index, oldIndex)) return keyedfail::kCreateIndex;
  if (::rename(newIndex.c_str(), index.c_str()) != 0) return keyedfail::kCreateIndex;
  if (::rename(newData.c_str(), data.c_str()) != 0) return keyedfail::kCreateData;
  return 0;
}

int KeyedFile::create(const std::string& logicalName, KeyedLayout layout) {
  close();
  name_ = logicalName;
  layout_ = layout;
  if (!layoutPossible(layout)) return keyedfail::kBadLayout;
  if (int e = replacePair()) {
    journal_.rollback();
    // The new files are this run's: it holds their lock.
    if (lock_.isOpen()) {
      ::unlink((name_ + ".DBT").c_str());
      ::unlink((name_ + ".NDT").c_str());
    }
    return fail(e);
  }
  bool writable = true;
  int e = openFiles(writable);
  if (e == 0 && !writable) e = keyedfail::kCreateData;
  if (e != 0) {
    dbf_.discard();
    ndx_.discard();
    journal_.rollback();
    return fail(e);
  }
  journal_.attach(&dbf_.file(), &ndx_.file());
  open_ = true;
  readOnly_ = false;
  return 0;
}

// Before anything is written, the two files must belong together: the data
// file ends where its count says, the index holds one entry for each record,
// and its first and last entries name records that carry their keys. A pair
// that fails is left as it is.
int KeyedFile::checkPair() {
  if (int e = dbf_.checkLength()) return e;
  NdxFile::Summary s;
  if (int e = ndx_.summarise(dbf_.count(), s)) return e;
  if (s.entries != dbf_.count()) return keyedfail::kBadRecordNumber;
  if (s.entries == 0) return 0;
  std::string bytes;
  const auto keyOf = [&](const std::string& b) {
    return std::string_view(b).substr(static_cast<std::size_t>(layout_.keyPos),
                                      static_cast<std::size_t>(layout_.keyLength));
  };
  if (int e = dbf_.read(s.firstRecno, bytes)) return e;
  if (keyOf(bytes) != s.firstKey) return keyedfail::kBadRecordNumber;
  if (int e = dbf_.read(s.lastRecno, bytes)) return e;
  if (keyOf(bytes) != s.lastKey) return keyedfail::kBadRecordNumber;
  return 0;
}

int KeyedFile::verify() {
  if (!open_) return keyedfail::kNotOpen;
  return checkPair();
}

int KeyedFile::broke(int failure) {
  if (failure != 0 && broken_ == 0) broken_ = failure;
  return failure;
}

// The pair must be the one asked for: records of the record length, a
// character field exactly where the key is, and an index on that field
// (the expression is the field's name, in any case, trailing blanks
// ignored), with character keys of the key length and duplicates allowed.
int KeyedFile::checkLayout() {
  if (dbf_.recordLength() != layout_.recordLength + 1) return keyedfail::kWrongLayout;
  const DbfField* keyField = nullptr;
  for (const auto& f : dbf_.fields())
    if (f.position == layout_.keyPos && f.length == layout_.keyLength) keyField = &f;
  if (!keyField || keyField->type != 'C') return keyedfail::kWrongLayout;
  const NdxHeader& h = ndx_.header();
  if (h.keyType != 0 || h.keyLength != layout_.keyLength || h.unique != 0)
    return keyedfail::kWrongLayout;
  if (upper(trimBlanks(h.expression)) != upper(keyField->name)) return keyedfail::kWrongLayout;
  return 0;
}

int KeyedFile::readByKey(std::string_view key, std::string& record) {
  if (!open_) return keyedfail::kNotOpen;
  ++lookups_;
  std::uint64_t before = ndx_.visits();
  std::string k(key.substr(0, static_cast<std::size_t>(layout_.keyLength)));
  k.resize(static_cast<std::size_t>(layout_.keyLength), ' ');
  NdxFile::Cursor c;
  int e = ndx_.seek(k, c);
  std::string bytes;
  while (e == 0 && !c.atEnd && c.key == k) {
    if (c.recno > dbf_.count()) return keyedfail::kBadRecordNumber;
    if ((e = dbf_.read(c.recno, bytes)) != 0) break;
    // The record must carry the key the index files it under.
    if (std::string_view(bytes).substr(static_cast<std::size_t>(layout_.keyPos),
                                       static_cast<std::size_t>(layout_.keyLength)) != k)
      return keyedfail::kBadRecordNumber;
    if (bytes[0] != DbfFile::kDeleted) {
      record.assign(bytes, 1, std::string::npos);
      current_ = c.recno;
      currentKey_ = k;
      lookupPages_ += ndx_.visits() - before;
      return kFound;
    }
    e = ndx_.next(c);
  }
  lookupPages_ += ndx_.visits() - before;
  if (e != 0) return e;
  current_ = 0;
  return kNotFound;
}

int KeyedFile::add(std::string_view record) {
  if (!open_) return keyedfail::kNotOpen;
  if (readOnly_) return keyedfail::kReadOnly;
  if (broken_) return broken_;
  if (record.size() != static_cast<std::size_t>(layout_.recordLength))
    return keyedfail::kRecordLength;
  if (dbf_.count() == UINT32_MAX) return keyedfail::kWriteFailed;
  std::uint32_t recno = dbf_.count() + 1;
  // The index first: when it is damaged the data file stays as it was.
  std::string_view key = record.substr(static_cast<std::size_t>(layout_.keyPos - 1),
                                       static_cast<std::size_t>(layout_.keyLength));
  if (int e = ndx_.insertLast(key, recno)) return broke(e);
  return broke(dbf_.append(record));
}

int KeyedFile::rewrite(std::string_view record) {
  if (!open_) return keyedfail::kNotOpen;
  if (readOnly_) return keyedfail::kReadOnly;
  if (record.size() != static_cast<std::size_t>(layout_.recordLength))
    return keyedfail::kRecordLength;
  if (broken_) return broken_;
  if (current_ == 0) return keyedfail::kNoCurrentRecord;
  std::string_view key = record.substr(static_cast<std::size_t>(layout_.keyPos - 1),
                                       static_cast<std::size_t>(layout_.keyLength));
  if (key != currentKey_) {
    if (int e = ndx_.remove(currentKey_, current_)) return broke(e);
    if (int e = ndx_.insertOrdered(key, current_)) return broke(e);
    currentKey_.assign(key);
  }
  return broke(dbf_.rewrite(current_, record));
}

// The data file is written first, then the index, whose header page comes
// last; then the commit. When an update failed, or this writing does, the
// journal puts the pair back as it was at open.
int KeyedFile::close() {
  if (!open_) return 0;
  int e = 0;
  if (!broken_) {
    e = dbf_.flush();
    if (e == 0) e = ndx_.flush();
    if (e == 0) e = journal_.commit();
  }
  if (broken_ || e != 0) {
    dbf_.discard();
    ndx_.discard();
    int r = journal_.rollback();
    if (e == 0) e = r;
  }
  int e2 = dbf_.close();
  int e3 = ndx_.close();
  journal_.reset();
  lock_.close();
  oldLock_.close();
  open_ = false;
  readOnly_ = false;
  current_ = 0;
  broken_ = 0;
  if (e == 0) e = e2;
  return e != 0 ? e : e3;
}

KeyedStats KeyedFile::stats() const {
  KeyedStats s;
  s.lookups = lookups_;
  s.lookupPages = lookupPages_;
  s.pageReads = ndx_.pageReads();
  s.pageWrites = ndx_.pageWrites();
  s.depth = ndx_.depth();
  return s;
}

int KeyedFile::walkIndex(const std::function<bool(std::string_view, std::uint32_t)>& visit) {
  if (!open_) return keyedfail::kNotOpen;
  return ndx_.walk(visit);
}

std::string KeyedFile::checkIndex() {
  return open_ ? ndx_.verify() : "not open";
}

}  // namespace krv::recfile
