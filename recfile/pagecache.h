// A bounded cache of 512-byte index pages with write-back: a page is read
// once, changed in memory, and written when its frame is needed for another
// page or at flush. The number of frames is fixed when the cache is made, so
// memory stays the same whatever the size of the file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "recfile/posixfile.h"

namespace krv::recfile {

class PageCache {
 public:
  static constexpr std::size_t kPageSize = 512;

  struct Frame {
    std::uint32_t page = 0;    // page number held
    bool used = false;         // holds a page
    bool dirty = false;        // changed since read or written
    std::uint8_t checked = 0;  // what the owner checked the bytes as; 0 not yet
    int newer = -1;            // neighbour towards the most recently used, -1 none
    int older = -1;            // neighbour towards the least recently used, -1 none
    std::array<unsigned char, kPageSize> bytes{};  // the page
  };

  explicit PageCache(std::size_t frames);

  void attach(PosixFile* file) { file_ = file; }
  // Drops every page without writing it.
  void reset();

  // The frame that holds `page`, read from the file when absent. The pointer
  // stays good until another page is brought in; the frames touched last are
  // the last to be reused. Returns nullptr with `error` set to the operating
  // system's error, or to -1 when the file ends inside the page.
  Frame* get(std::uint32_t page, int& error);
  // A frame for a page that is new to the file: zero bytes, dirty.
  Frame* fresh(std::uint32_t page, int& error);
  // Writes every changed page, in page order.
  int flush();
  // The page number of every changed page held.
  template <class Visit>
  void forEachDirty(Visit visit) const {
    for (const auto& f : frames_)
      if (f.used && f.dirty) visit(f.page);
  }

  std::uint64_t reads() const { return reads_; }
  std::uint64_t writes() const { return writes_; }
  std::size_t frames() const { return frames_.size(); }

 private:
  int take(std::uint32_t page, int& error);  // a frame for `page`, written back if needed
  void unlink(int f);
  void pushNewest(int f);
  int writeBack(Frame& f);

  PosixFile* file_ = nullptr;
  std::vector<Frame> frames_;                     // fixed at construction
  std::unordered_map<std::uint32_t, int> where_;  // page number -> frame
  int newest_ = -1;                               // most recently used frame
  int oldest_ = -1;                               // least recently used frame
  std::size_t inUse_ = 0;                         // frames holding a page
  std::uint64_t reads_ = 0;                       // pages read from the file
  std::uint64_t writes_ = 0;                      // pages written to the file
};

}  // namespace krv::recfile
