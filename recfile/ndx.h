// The index file of a member library: a dBASE III single-key index, a B-tree
// of 512-byte pages over one character key.
//
// Header page (page 0):
//   off  size  meaning
//     0  u32   root page number
//     4  u32   pages in the file, header included: the next page to allocate
//     8  4     reserved, zero (other writers put bytes of their own here;
//              they are kept as found)
//    12  u16   key length in bytes
//    14  u16   most entries a page holds = (512 - 4) / entry size
//    16  u16   key type: 0 character, 1 numeric or date
//    18  u16   entry size = key length + 8, rounded up to a multiple of 4
//    20  2     reserved, zero
//    22  u8    reserved
//    23  u8    unique flag: 0 duplicates allowed, 1 UNIQUE
//    24  488   key expression, ASCII, ended by a zero byte; zeros after it
// Node page (pages 1 up):
//   off  size  meaning
//     0  u32   number of keys k
//     4        entries, `entry size` bytes each:
//                +0 u32 child page (0 in a leaf)
//                +4 u32 record number, from 1 (0 in a node)
//                +8     the key, then zeros up to the entry size
// A leaf holds k entries with child 0. A node above the leaves holds k keys
// and k + 1 entries: entry i (i < k) leads to the keys up to and including
// its key, which is the largest key below it; entry k leads to everything
// after the last key and its key bytes mean nothing. Keys ascend byte by
// byte; equal keys ascend by record number. All leaves are at one depth.
// Pages are never freed: the file has no list of free pages.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "recfile/journal.h"
#include "recfile/pagecache.h"
#include "recfile/posixfile.h"

namespace krv::recfile {

struct NdxHeader {
  std::uint32_t root = 0;       // page number of the root
  std::uint32_t pageCount = 0;  // pages in the file, header included
  int keyLength = 0;            // bytes of a key
  int maxKeys = 0;              // entries a leaf holds at most (a node one key less)
  int keyType = 0;              // 0 character, 1 numeric or date
  int entrySize = 0;            // bytes of one entry
  int unique = 0;               // 1 for a UNIQUE index
  std::string expression;       // key expression as stored, up to its zero byte
  std::array<unsigned char, PageCache::kPageSize> raw{};  // page 0 as read; unknown bytes kept
};

class NdxFile {
 public:
  static constexpr int kMaxDepth = 32;              // deeper than any tree a u32 page count allows
  static constexpr std::size_t kCacheFrames = 256;  // pages held in memory: 128 KiB

  struct Step {
    std::uint32_t page = 0;  // page on the way down
    int index = 0;           // entry taken in it
  };
  struct Path {
    std::array<Step, kMaxDepth> step{};  // root first, the leaf last
    int depth = 0;                       // steps in use
  };
  // A place among the entries in key order.
  struct Cursor {
    Path path;                // down to the leaf entry
    bool atEnd = true;        // after the last entry; path then ends after the last leaf's entries
    std::string key;          // the entry's key, when not at end
    std::uint32_t recno = 0;  // the entry's record number, when not at end
    std::int64_t budget = 0;  // pages the walk may still enter before the index counts as damaged
  };

  NdxFile() : cache_(kCacheFrames) {}

  // Writes an empty index: the header and one empty leaf (1024 bytes).
  // Returns 0 or a failure number of keyedfailure.h.
  static int createEmpty(const std::string& path, int keyLength, std::string_view expression);

  // Opens an existing index and checks its header page and the depth of its
  // tree. With `writable` set it opens for update and, when that is refused,
  // for reading only, clearing `writable`.
  int open(const std::string& path, bool& writable);
  const NdxHeader& header() const { return header_; }
  int depth() const { return height_; }

  // The first entry whose key is at or after `key` (keyLength bytes).
  int seek(std::string_view key, Cursor& c);
  // The entry after the cursor's.
  int next(Cursor& c);

  // Enters (key, recno) after every entry with an equal key: for a record
  // just appended, whose number is the highest.
  int insertLast(std::string_view key, std::uint32_t recno);
  // Enters (key, recno) among the equal keys in record-number order.
  int insertOrdered(std::string_view key, std::uint32_t recno);
  // Takes the entry (key, recno) out.
  int remove(std::string_view key, std::uint32_t recno);

  // Writes changed pages and the header.
  int flush();
  int close();
  // Closes without writing what is held: the run's changes are being undone.
  void discard();
  // Saves the bytes under every changed page in the journal.
  void protectChanged(Journal& journal);
  PosixFile& file() { return file_; }

  // What the whole index holds: the number of entries, and the first and
  // last entry in key order. Fails with 0210 when an entry names a record
  // number outside 1 to `records`.
  struct Summary {
    std::uint64_t entries = 0;
    std::string firstKey, lastKey;
    std::uint32_t firstRecno = 0, lastRecno = 0;
  };
  int summarise(std::uint32_t records, Summary& s);

  // Every entry in key order; the visitor returns false to stop.
  int walk(const std::function<bool(std::string_view key, std::uint32_t recno)>& visit);
  // Checks the whole tree: "" when sound, else what is wrong where.
  std::string verify();

  std::uint64_t visits() const { return visits_; }  // pages entered by seek and next
  std::uint64_t pageReads() const { return cache_.reads(); }
  std::uint64_t pageWrites() const { return cache_.writes(); }

 private:
  using Frame = PageCache::Frame;
  using Buffer = std::array<unsigned char, 2 * PageCache::kPageSize>;  // a page and its overflow

  int node(std::uint32_t page, bool leaf, Frame*& f);
  int bound(const unsigned char* p, int k, std::string_view key, bool after) const;
  bool checkNode(const unsigned char* p, bool leaf) const;
  int allocate(std::uint32_t& page, Frame*& f);
  int settle(Cursor& c);
  int insertAt(Path& path, std::string_view key, std::uint32_t recno);
  int storeLeaf(Path& path, Buffer& b, int at, bool run);
  int storeNode(Path& path, int level, std::uint32_t page, Buffer& b, int at, bool run);
  int insertIntoParent(Path& path, int level, std::uint32_t left, std::string_view leftMax,
                       std::uint32_t right);
  int setMax(const Path& path, int fromLevel, std::string_view key);
  int removeAt(Path& path);
  int removeChild(Path& path, int level);
  int mergeLone(Path& path, int level, std::uint32_t child);
  struct VerifyState {
    std::string low;             // the last key seen in key order
    std::uint32_t lowRecno = 0;  // its record number
    bool haveLow = false;        // a key has been seen
    std::int64_t budget = 0;     // pages still to be entered
  };
  std::string verifyNode(std::uint32_t page, int level, VerifyState& st, std::string& max);

  // Entry access on raw page bytes.
  unsigned char* entry(unsigned char* p, int i) const { return p + 4 + i * header_.entrySize; }
  const unsigned char* entry(const unsigned char* p, int i) const {
    return p + 4 + i * header_.entrySize;
  }
  std::string_view keyOf(const unsigned char* p, int i) const {
    return std::string_view(reinterpret_cast<const char*>(entry(p, i) + 8),
                            static_cast<std::size_t>(header_.keyLength));
  }
  void setEntry(unsigned char* p, int i, std::uint32_t child, std::uint32_t recno,
                std::string_view key) const;

  PosixFile file_;
  PageCache cache_;
  NdxHeader header_;
  bool writable_ = false;     // opened for update
  bool headerDirty_ = false;  // root or page count changed
  int height_ = 0;            // levels of the tree, the leaves included
  std::array<Step, kMaxDepth>
      lastSplit_{};           // per level: the node and entry of the last child split
  std::uint64_t visits_ = 0;  // pages looked at
};

}  // namespace krv::recfile
