// Where the key sits in a member library record.
#pragma once

namespace krv {

struct KeyedLayout {
  int recordLength = 96;  // characters of a record, without the deletion flag
  int keyPos = 81;        // first position of the key, counted from 1
  int keyLength = 12;     // characters of the key
};

// The limits a layout must keep: a key inside the record, at most 100
// characters long (the longest key an index page takes), a record of at most
// 4000 characters.
constexpr int kMaxKeyLength = 100;
constexpr int kMaxRecordLength = 4000;

inline bool layoutPossible(const KeyedLayout& l) {
  return l.recordLength >= 1 && l.recordLength <= kMaxRecordLength && l.keyLength >= 1 &&
         l.keyLength <= kMaxKeyLength && l.keyPos >= 1 &&
         l.keyPos + l.keyLength - 1 <= l.recordLength;
}

}  // namespace krv
