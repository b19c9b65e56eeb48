#include "recfile/keyedfile.h"

#include "platform/date.h"
#include "recfile/columns.h"

namespace krv {

namespace {

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace

int KeyedFile::fail(int failure) {
  ndx_.close();
  dbf_.close();
  open_ = false;
  readOnly_ = false;
  current_ = 0;
  return failure;
}

int KeyedFile::create(const std::string& logicalName, KeyedLayout layout) {
  close();
  name_ = logicalName;
  if (!layoutPossible(layout)) return keyedfail::kBadLayout;
  if (int e = NdxFile::createEmpty(logicalName + ".NDX", layout.keyLength, "KEY")) return e;
  if (int e = DbfFile::createEmpty(logicalName + ".DBF", keyedFieldList(layout), platform::today()))
    return e;
  return open(logicalName, layout);
}

int KeyedFile::open(const std::string& logicalName, KeyedLayout layout) {
  return openPair(logicalName, layout, true);
}

int KeyedFile::openForReading(const std::string& logicalName, KeyedLayout layout) {
  return openPair(logicalName, layout, false);
}

int KeyedFile::openPair(const std::string& logicalName, KeyedLayout layout, bool forUpdate) {
  close();
  name_ = logicalName;
  layout_ = layout;
  if (!layoutPossible(layout)) return keyedfail::kBadLayout;
  bool dataWritable = forUpdate;
  if (int e = dbf_.open(logicalName + ".DBF", dataWritable, platform::today())) return fail(e);
  bool indexWritable = dataWritable;
  if (int e = ndx_.open(logicalName + ".NDX", indexWritable)) return fail(e);
  if (int e = checkLayout()) return fail(e);
  open_ = true;
  readOnly_ = !dataWritable || !indexWritable;
  return 0;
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
  if (record.size() != static_cast<std::size_t>(layout_.recordLength))
    return keyedfail::kRecordLength;
  if (dbf_.count() == UINT32_MAX) return keyedfail::kWriteFailed;
  std::uint32_t recno = dbf_.count() + 1;
  // The index first: when it is damaged the data file stays as it was.
  std::string_view key = record.substr(static_cast<std::size_t>(layout_.keyPos - 1),
                                       static_cast<std::size_t>(layout_.keyLength));
  if (int e = ndx_.insertLast(key, recno)) return e;
  return dbf_.append(record);
}

int KeyedFile::rewrite(std::string_view record) {
  if (!open_) return keyedfail::kNotOpen;
  if (readOnly_) return keyedfail::kReadOnly;
  if (record.size() != static_cast<std::size_t>(layout_.recordLength))
    return keyedfail::kRecordLength;
  if (current_ == 0) return keyedfail::kNoCurrentRecord;
  std::string_view key = record.substr(static_cast<std::size_t>(layout_.keyPos - 1),
                                       static_cast<std::size_t>(layout_.keyLength));
  if (key != currentKey_) {
    if (int e = ndx_.remove(currentKey_, current_)) return e;
    if (int e = ndx_.insertOrdered(key, current_)) return e;
    currentKey_.assign(key);
  }
  return dbf_.rewrite(current_, record);
}

int KeyedFile::close() {
  if (!open_) return 0;
  int e = dbf_.close();
  int e2 = ndx_.close();
  open_ = false;
  readOnly_ = false;
  current_ = 0;
  return e != 0 ? e : e2;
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

}  // namespace krv
