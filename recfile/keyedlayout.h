// Where the key sits in a member library record.
#pragma once

#include "recfile/memberrecord.h"

namespace krv::recfile {

// By default the member record's layout.
struct KeyedLayout {
  int recordLength = member::kRecordLength;  // characters of a record, without the deletion flag
  int keyPos = member::kKey.from;            // first position of the key, counted from 1
  int keyLength = member::kKey.width();      // characters of the key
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

}  // namespace krv::recfile
