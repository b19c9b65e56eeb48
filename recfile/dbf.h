// The data file of a member library: a dBASE III table (version byte 3, no
// memo file) of character fields, one record per member line.
//
// File header, bytes 0-31:
//   off  size  meaning
//     0  u8    version: 3 = dBASE III table without memo file
//     1  u8    year of the last update minus 1900 (2026 is 126)
//     2  u8    month of the last update, 1-12
//     3  u8    day of the last update, 1-31
//     4  u32   number of records, those marked deleted included
//     8  u16   header length = offset of the first record
//    10  u16   record length, the deletion flag included
//    12  20    reserved, zero
// Field descriptors, 32 bytes each, from offset 32:
//   off  size  meaning
//     0  11    field name, ASCII, padded with zero bytes (at least one)
//    11  u8    type letter: 'C' character (also N, D, L, M in other tables)
//    12  4     field data address, zero on disk
//    16  u8    field length in bytes
//    17  u8    decimal count, 0 for a character field
//    18  14    reserved, zero
// Then 0x0D ends the descriptors; the original form of the header has one
// more zero byte after it and counts it in the header length (130 for three
// fields), the later form has not (129). Both are read; 130 is written.
// Records: the deletion flag (' ' live, '*' deleted), then the fields back to
// back, character fields left-justified and padded with blanks. One byte
// 0x1A follows the last record; a file without it is read as well.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/date.h"
#include "recfile/journal.h"
#include "recfile/keyedlayout.h"
#include "recfile/posixfile.h"

namespace krv::recfile {

struct DbfField {
  std::string name;  // up to 10 characters, as stored up to the first zero byte
  char type = 'C';   // type letter
  int length = 0;    // bytes in the record
  int position = 0;  // first record position, counted from 1 after the deletion flag
};

// The fields of a member library: the part before the key cut into pieces of
// at most 254 named FLDA, FLDB, ..., then KEY, then the part after the key in
// pieces continuing the letters. 96 characters with the key at 81, length
// 12, give FLDA C 80, KEY C 12, FLDB C 4.
std::vector<DbfField> keyedFieldList(const KeyedLayout& layout);

class DbfFile {
 public:
  static constexpr char kLive = ' ';
  static constexpr char kDeleted = '*';
  static constexpr unsigned char kEndOfFile = 0x1A;
  static constexpr std::size_t kBufferBytes = 256 * 1024;  // appended records held before a write
  static constexpr std::size_t kBlockBytes = 4 * 1024;     // records read and rewritten together
  static constexpr std::size_t kBlocks = 32;               // blocks held: 128 KiB

  // Writes an empty table: the header, then the end-of-file byte. Returns 0
  // or a failure number of keyedfailure.h.
  static int createEmpty(const std::string& path, const std::vector<DbfField>& fields,
                         const platform::Date& date);

  // Opens an existing table and checks its header against the file. With
  // `writable` set, it opens for update and, when that is refused, for
  // reading only, clearing `writable`.
  int open(const std::string& path, bool& writable, const platform::Date& stamp);

  const std::vector<DbfField>& fields() const { return fields_; }
  int recordLength() const { return recordLength_; }  // deletion flag included
  std::uint32_t count() const { return count_; }

  // Record `recno` (1 to count) with its deletion flag, recordLength bytes.
  int read(std::uint32_t recno, std::string& bytes);
  // Appends a live record of recordLength - 1 characters.
  int append(std::string_view data);
  // Replaces the characters of record `recno`; its deletion flag stays.
  int rewrite(std::uint32_t recno, std::string_view data);
  // Writes the held records, the end-of-file byte, and the count and date.
  int flush();
  int close();
  // Closes without writing what is held: the run's changes are being undone.
  void discard();

  // Whether the file ends right after its counted records (with or without
  // the end-of-file byte): more bytes are records a write that never
  // finished left beyond the count.
  int checkLength();
  // Saves the bytes under every changed block in the journal.
  void protectChanged(Journal& journal);
  PosixFile& file() { return file_; }

 private:
  std::uint64_t offsetOf(std::uint32_t recno) const {
    return headerLength_ + std::uint64_t(recno - 1) * std::uint64_t(recordLength_);
  }

  // Records already in the file are read and rewritten a block of
  // neighbours at a time; a changed block is written back when its place is
  // needed and at flush.
  struct Block {
    std::uint32_t first = 0;   // record number of its first record, 0 when unused
    std::uint32_t loaded = 0;  // records held, from `first` on
    bool dirty = false;        // rewritten since it was read
    std::uint64_t used = 0;    // when it was used last, for choosing the one to reuse
    std::string bytes;         // the records back to back
  };
  int block(std::uint32_t recno, Block*& b);
  int writeBack(Block& b);

  PosixFile file_;
  std::vector<DbfField> fields_;  // the descriptors in order
  int headerLength_ = 0;          // offset of record 1
  int recordLength_ = 0;          // bytes of a record, deletion flag included
  std::uint32_t count_ = 0;       // records, held ones included
  std::uint32_t written_ = 0;     // records on disk; the rest are in pending_
  std::string pending_;           // appended records not yet written, back to back
  std::uint32_t perBlock_ = 1;    // records a block holds
  std::vector<Block> blocks_;     // kBlocks of them once open
  std::uint64_t clock_ = 0;       // uses so far
  bool changed_ = false;          // count or contents changed since the header was written
  platform::Date stamp_{};        // the date written as the last update
};

}  // namespace krv::recfile
