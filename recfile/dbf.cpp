/*
 * Stores fixed-length records in a DBF file: a header with field descriptors, then the records,
 * each with a flag byte in front. Records up to written_ are in the file and are reached through a
 * set of cached blocks; later ones, up to count_, wait in pending_, so read and rewrite first find
 * out on which side a number falls. flush brings the file up to date; close flushes, while discard
 * drops what is held. Record access needs a successful open, and failures come back as keyedfail
 * codes with 0 for success.
 */
#include "recfile/dbf.h"

#include <cstring>

#include "recfile/keyedfailure.h"
#include "recfile/le.h"

namespace krv::recfile {

namespace {

constexpr int kFileHeader = 32;
constexpr int kDescriptor = 32;
constexpr int kMaxFields = 128;
constexpr int kMaxPiece = 254;  // longest character field
constexpr unsigned char kVersion = 0x03;
constexpr unsigned char kDescriptorsEnd = 0x0D;

void putDate(unsigned char* h, const platform::Date& d) {
  int yy = d.year - 1900;
  // The year is one byte counted from 1900, so 2024 is stored as 124; years outside 1900 to 2155
  // are clamped rather than wrapped.
  h[1] = static_cast<unsigned char>(yy < 0 ? 0 : (yy > 255 ? 255 : yy));
  h[2] = static_cast<unsigned char>(d.month);
  h[3] = static_cast<unsigned char>(d.day);
}

}  // namespace

// Covers the whole record with fields, splitting what lies before and after the key into pieces of
// at most 254. With a record of 600 and a key of 10 at column 1, KEY is followed by FLDA (254 at
// 11), FLDB (254 at 265) and FLDC (82 at 519). A key at column 1 gets no piece before it.
std::vector<DbfField> keyedFieldList(const KeyedLayout& layout) {
  std::vector<DbfField> fields;
  char letter = 'A';
  auto pieces = [&](int from, int length) {
    while (length > 0) {
      int n = length < kMaxPiece ? length : kMaxPiece;
      fields.push_back(DbfField{std::string("FLD") + letter++, 'C', n, from});
      from += n;
      length -= n;
    }
  };
  pieces(1, layout.keyPos - 1);
  fields.push_back(DbfField{"KEY", 'C', layout.keyLength, layout.keyPos});
  int after = layout.keyPos + layout.keyLength;
  pieces(after, layout.recordLength - after + 1);
  return fields;
}

int DbfFile::createEmpty(const std::string& path, const std::vector<DbfField>& fields,
                         const platform::Date& date) {
  int headerLength = kFileHeader + kDescriptor * static_cast<int>(fields.size()) + 2;
  // The count starts at 1 for the flag byte in front of the fields.
  int recordLength = 1;
  for (const auto& f : fields) recordLength += f.length;
  // One byte more than the header, for the end-of-file byte. Three fields give a header of 130:
  // the descriptors end at offset 128, the zero byte is at 129 and the end-of-file byte at 130.
  std::vector<unsigned char> h(static_cast<std::size_t>(headerLength) + 1, 0);
  h[0] = kVersion;
  putDate(h.data(), date);
  putLE32(&h[4], 0);
  putLE16(&h[8], static_cast<std::uint16_t>(headerLength));
  putLE16(&h[10], static_cast<std::uint16_t>(recordLength));
  for (std::size_t i = 0; i < fields.size(); ++i) {
    unsigned char* d = &h[kFileHeader + kDescriptor * i];
    // At most 10 bytes are copied, so the eleventh byte of the name stays zero and ends it.
    std::memcpy(d, fields[i].name.data(), fields[i].name.size() < 10 ? fields[i].name.size() : 10);
    d[11] = static_cast<unsigned char>(fields[i].type);
    d[16] = static_cast<unsigned char>(fields[i].length);
  }
  h[static_cast<std::size_t>(headerLength) - 2] = kDescriptorsEnd;  // then the zero byte
  h[static_cast<std::size_t>(headerLength)] = kEndOfFile;
  PosixFile file;
  if (file.createEmpty(path) != 0) return keyedfail::kCreateData;
  if (file.writeAt(0, h.data(), h.size()) != 0) return keyedfail::kCreateData;
  if (file.close() != 0) return keyedfail::kCreateData;
  return 0;
}

// On return writable tells how the file was really opened: a refused write access is tried again
// as read-only. The members that describe the layout are set only after every check has passed,
// and a failed check closes the file again.
int DbfFile::open(const std::string& path, bool& writable, const platform::Date& stamp) {
  close();
  int err = file_.openExisting(path, writable);
  if (err != 0 && writable && writeRefused(err)) {
    writable = false;
    err = file_.openExisting(path, false);
  }
  if (err != 0) return keyedfail::kOpenData;
  stamp_ = stamp;
  auto fail = [&](int failure) {
    file_.close();
    fields_.clear();
    return failure;
  };

  std::uint64_t size = 0;
  if (file_.size(size) != 0) return fail(keyedfail::kReadFailed);
  unsigned char head[kFileHeader];
  std::size_t got = 0;
  if (file_.readAt(0, head, sizeof head, got) != 0) return fail(keyedfail::kReadFailed);
  if (got < sizeof head || head[0] != kVersion) return fail(keyedfail::kNotData);
  std::uint32_t count = getLE32(&head[4]);
  int headerLength = getLE16(&head[8]);
  int recordLength = getLE16(&head[10]);
  if (headerLength < kFileHeader + kDescriptor + 1 ||
      headerLength > kFileHeader + kDescriptor * kMaxFields + 2)
    return fail(keyedfail::kNotData);

  std::vector<unsigned char> h(static_cast<std::size_t>(headerLength));
  if (file_.readAt(0, h.data(), h.size(), got) != 0) return fail(keyedfail::kReadFailed);
  if (got < h.size()) return fail(keyedfail::kNotData);

  // Descriptors up to the 0x0D that ends them; the header length must put
  // the first record right after it (or after the one zero byte).
  std::vector<DbfField> fields;
  int pos = kFileHeader;
  // Starting at 1 serves two ends: the total includes the flag byte, and each field's position
  // comes out as its column counted from 1 in the data.
  int sum = 1;
  while (pos < headerLength && h[static_cast<std::size_t>(pos)] != kDescriptorsEnd) {
    // A descriptor must leave at least one byte of the header for the end mark.
    if (pos + kDescriptor > headerLength - 1) return fail(keyedfail::kNotData);
    const unsigned char* d = &h[static_cast<std::size_t>(pos)];
    DbfField f;
    std::size_t n = 0;
    while (n < 11 && d[n] != 0) ++n;
    f.name.assign(reinterpret_cast<const char*>(d), n);
    while (!f.name.empty() && f.name.back() == ' ') f.name.pop_back();
    f.type = static_cast<char>(d[11]);
    f.length = d[16];
    f.position = sum;
    if (f.length == 0) return fail(keyedfail::kNotData);
    sum += f.length;
    fields.push_back(std::move(f));
    pos += kDescriptor;
  }
  if (fields.empty() || pos >= headerLength) return fail(keyedfail::kNotData);
  if (headerLength != pos + 1 && headerLength != pos + 2) return fail(keyedfail::kNotData);
  if (sum != recordLength) return fail(keyedfail::kNotData);
  // Computed in 64 bits, since count times record length can exceed 32. A longer file is accepted
  // here; checkLength is the stricter test.
  if (size < std::uint64_t(headerLength) + std::uint64_t(count) * std::uint64_t(recordLength))
    return fail(keyedfail::kShortData);

  fields_ = std::move(fields);
  headerLength_ = headerLength;
  recordLength_ = recordLength;
  count_ = written_ = count;
  pending_.clear();
  changed_ = false;
  perBlock_ = static_cast<std::uint32_t>(kBlockBytes / static_cast<std::size_t>(recordLength));
  // A record longer than a block still gets a block of its own.
  if (perBlock_ == 0) perBlock_ = 1;
  blocks_.assign(kBlocks, Block{});
  clock_ = 0;
  return 0;
}

// The block stays dirty when the write fails, so its changes are kept for another try.
int DbfFile::writeBack(Block& b) {
  if (!b.dirty) return 0;
  if (file_.writeAt(offsetOf(b.first), b.bytes.data(), b.bytes.size()) != 0)
    return keyedfail::kWriteFailed;
  b.dirty = false;
  return 0;
}

// The block that holds record `recno`, which is in the file (not among the
// appended records still held).
int DbfFile::block(std::uint32_t recno, Block*& out) {
  // Blocks start at fixed record numbers: with 10 records to a block, record 23 lies in the block
  // that starts at 21.
  std::uint32_t first = (recno - 1) / perBlock_ * perBlock_ + 1;
  Block* pick = &blocks_[0];
  for (auto& b : blocks_) {
    if (b.first == first) {
      pick = &b;
      break;
    }
    // Without a match the block used longest ago is taken over.
    if (b.used < pick->used) pick = &b;
  }
  Block& b = *pick;
  b.used = ++clock_;
  // Present and holding the record: records written since it was read (the
  // end of the file moved on) need a fresh read.
  if (b.first == first && recno < first + b.loaded) {
    out = &b;
    return 0;
  }
  // Must come before first and bytes change, as they tell where the old contents belong.
  if (int e = writeBack(b)) return e;
  // Record numbers start at 1, so 0 matches no block; if the read below fails, the half-filled
  // block is not taken for a valid one.
  b.first = 0;
  std::uint32_t n = written_ - first + 1;
  if (n > perBlock_) n = perBlock_;
  std::size_t len = std::size_t(n) * static_cast<std::size_t>(recordLength_);
  b.bytes.resize(len);
  std::size_t got = 0;
  if (file_.readAt(offsetOf(first), b.bytes.data(), len, got) != 0) return keyedfail::kReadFailed;
  if (got < len) return keyedfail::kShortData;
  b.first = first;
  b.loaded = n;
  out = &b;
  return 0;
}

// The bytes returned include the flag byte, unlike the data that append and rewrite take.
int DbfFile::read(std::uint32_t recno, std::string& bytes) {
  if (!file_.isOpen()) return keyedfail::kNotOpen;
  if (recno == 0 || recno > count_) return keyedfail::kBadRecordNumber;
  std::size_t len = static_cast<std::size_t>(recordLength_);
  if (recno > written_) {
    // With 100 records written and a length of 81, record 103 starts at offset 2 * 81 = 162 of
    // pending_.
    bytes.assign(pending_, std::size_t(recno - written_ - 1) * len, len);
    return 0;
  }
  Block* b = nullptr;
  if (int e = block(recno, b)) return e;
  bytes.assign(b->bytes, std::size_t(recno - b->first) * len, len);
  return 0;
}

int DbfFile::append(std::string_view data) {
  if (!file_.isOpen()) return keyedfail::kNotOpen;
  if (data.size() + 1 != static_cast<std::size_t>(recordLength_)) return keyedfail::kRecordLength;
  // One more record would wrap the count to 0.
  if (count_ == UINT32_MAX) return keyedfail::kWriteFailed;
  pending_.push_back(kLive);
  pending_.append(data);
  ++count_;
  changed_ = true;
  if (pending_.size() >= kBufferBytes) return flush();
  return 0;
}

int DbfFile::rewrite(std::uint32_t recno, std::string_view data) {
  if (!file_.isOpen()) return keyedfail::kNotOpen;
  if (data.size() + 1 != static_cast<std::size_t>(recordLength_)) return keyedfail::kRecordLength;
  if (recno == 0 || recno > count_) return keyedfail::kBadRecordNumber;
  changed_ = true;
  std::size_t len = static_cast<std::size_t>(recordLength_);
  if (recno > written_) {
    // The 1 added steps over the flag byte, which a rewrite leaves as it is.
    pending_.replace(std::size_t(recno - written_ - 1) * len + 1, data.size(), data);
    return 0;
  }
  Block* b = nullptr;
  if (int e = block(recno, b)) return e;
  // The same characters again change nothing on the disk.
  std::size_t at = std::size_t(recno - b->first) * len + 1;
  if (b->bytes.compare(at, data.size(), data) == 0) return 0;
  b->bytes.replace(at, data.size(), data);
  b->dirty = true;
  return 0;
}

// Changed blocks go first, then held records, and the header last, so that its count is written
// only after the records it covers. changed_ is cleared only at the end; after a failure the next
// call tries again.
int DbfFile::flush() {
  if (!file_.isOpen() || !changed_) return 0;
  for (auto& b : blocks_)
    if (int e = writeBack(b)) return e;
  if (!pending_.empty()) {
    // The held records and a fresh end-of-file byte in one write, over the
    // old end-of-file byte.
    pending_.push_back(static_cast<char>(kEndOfFile));
    int err = file_.writeAt(offsetOf(written_ + 1), pending_.data(), pending_.size());
    // Taken off again whether or not the write succeeded, as pending_ must hold whole records
    // only.
    pending_.pop_back();
    if (err != 0) return keyedfail::kWriteFailed;
    // The disk can take the records while the run goes on: the commit then
    // waits for little.
    file_.startWriteback(offsetOf(written_ + 1), pending_.size());
    // Moved on only now, because the offsets above need the old value.
    written_ = count_;
    pending_.clear();
  }
  unsigned char h[8];
  h[0] = kVersion;
  putDate(h, stamp_);
  putLE32(&h[4], count_);
  // Byte 0, the version, is left alone; the 7 bytes from offset 1 are the date and the record
  // count.
  if (file_.writeAt(1, h + 1, 7) != 0) return keyedfail::kWriteFailed;
  changed_ = false;
  return 0;
}

// Closes the file without flush, so changed blocks and held records are lost.
void DbfFile::discard() {
  file_.close();
  fields_.clear();
  pending_.clear();
  blocks_.clear();
  count_ = written_ = 0;
  changed_ = false;
}

// The file must end right after the last record or have exactly one end-of-file byte there. Held
// records are in count_ too, so flush has to come first.
int DbfFile::checkLength() {
  std::uint64_t size = 0;
  if (file_.size(size) != 0) return keyedfail::kReadFailed;
  std::uint64_t end = offsetOf(count_ + 1);
  if (size == end) return 0;
  if (size != end + 1) return keyedfail::kShortData;
  unsigned char last = 0;
  std::size_t got = 0;
  if (file_.readAt(end, &last, 1, got) != 0 || got != 1) return keyedfail::kReadFailed;
  return last == kEndOfFile ? 0 : keyedfail::kShortData;
}

// Has to run before flush, which clears the marks it goes by. It registers the ranges of changed
// blocks and the first 8 header bytes, where flush puts the date and count.
void DbfFile::protectChanged(Journal& journal) {
  for (auto& b : blocks_)
    if (b.dirty) journal.protect(Journal::kData, offsetOf(b.first), b.bytes.size());
  if (changed_) journal.protect(Journal::kData, 0, 8);
}

// The file is closed and the state cleared even when flush fails; the first error is the one
// returned. A file that is not open gives 0, so a repeated call does no harm.
int DbfFile::close() {
  if (!file_.isOpen()) return 0;
  int err = flush();
  if (file_.close() != 0 && err == 0) err = keyedfail::kWriteFailed;
  fields_.clear();
  pending_.clear();
  blocks_.clear();
  count_ = written_ = 0;
  changed_ = false;
  return err;
}

}  // namespace krv::recfile
