/*
 * Keeps a fixed set of frames in order of use, linked by index, with where_ mapping page numbers
 * to them. get and fresh look there first; on a miss both go through take, which hands out
 * untouched frames and then recycles the oldest, writing back its changed page first. Changes
 * reach the file only through that recycling or flush, so flush must come before reset if they are
 * to be kept.
 */
#include "recfile/pagecache.h"

#include <algorithm>

namespace krv::recfile {

PageCache::PageCache(std::size_t frames) : frames_(frames < 8 ? 8 : frames) {
  // where_ holds at most one entry per frame, so this keeps inserts from rehashing; fresh relies
  // on that when it compares an iterator found before take with end() afterwards.
  where_.reserve(frames_.size() * 2);
}

void PageCache::reset() {
  for (auto& f : frames_) f = Frame{};
  where_.clear();
  newest_ = oldest_ = -1;
  inUse_ = 0;
}

void PageCache::unlink(int f) {
  Frame& fr = frames_[static_cast<std::size_t>(f)];
  if (fr.newer >= 0)
    frames_[static_cast<std::size_t>(fr.newer)].older = fr.older;
  else
    newest_ = fr.older;
  if (fr.older >= 0)
    frames_[static_cast<std::size_t>(fr.older)].newer = fr.newer;
  else
    oldest_ = fr.newer;
  fr.newer = fr.older = -1;
}

void PageCache::pushNewest(int f) {
  Frame& fr = frames_[static_cast<std::size_t>(f)];
  fr.newer = -1;
  fr.older = newest_;
  if (newest_ >= 0) frames_[static_cast<std::size_t>(newest_)].newer = f;
  newest_ = f;
  if (oldest_ < 0) oldest_ = f;
}

int PageCache::writeBack(Frame& f) {
  if (!f.dirty) return 0;
  int err = file_->writeAt(std::uint64_t(f.page) * kPageSize, f.bytes.data(), kPageSize);
  if (err != 0) return err;
  f.dirty = false;
  ++writes_;
  return 0;
}

int PageCache::take(std::uint32_t page, int& error) {
  int f;
  if (inUse_ < frames_.size()) {
    f = static_cast<int>(inUse_++);
  } else {
    f = oldest_;
    Frame& old = frames_[static_cast<std::size_t>(f)];
    // An unused frame is left by a failed read and keeps its old page number. If page 7 fails in
    // frame 3 and a retry puts it in frame 4, erasing 7 here would lose frame 4's entry.
    if (old.used) {
      // On failure the old page is still mapped, linked and dirty, so its changes stay in memory.
      if ((error = writeBack(old)) != 0) return -1;
      where_.erase(old.page);
    }
    unlink(f);
  }
  Frame& fr = frames_[static_cast<std::size_t>(f)];
  fr.page = page;
  fr.used = true;
  fr.dirty = false;
  fr.checked = 0;
  where_[page] = f;
  pushNewest(f);
  return f;
}

PageCache::Frame* PageCache::get(std::uint32_t page, int& error) {
  error = 0;
  auto it = where_.find(page);
  if (it != where_.end()) {
    if (it->second != newest_) {
      unlink(it->second);
      pushNewest(it->second);
    }
    return &frames_[static_cast<std::size_t>(it->second)];
  }
  int f = take(page, error);
  if (f < 0) return nullptr;
  Frame& fr = frames_[static_cast<std::size_t>(f)];
  std::size_t got = 0;
  error = file_->readAt(std::uint64_t(page) * kPageSize, fr.bytes.data(), kPageSize, got);
  if (error == 0 && got < kPageSize) error = -1;
  if (error != 0) {
    // Forget the frame: it holds no page.
    where_.erase(page);
    fr.used = false;
    fr.bytes.fill(0);
    return nullptr;
  }
  ++reads_;
  return &fr;
}

PageCache::Frame* PageCache::fresh(std::uint32_t page, int& error) {
  error = 0;
  auto it = where_.find(page);
  int f = it != where_.end() ? it->second : take(page, error);
  if (f < 0) return nullptr;
  if (it != where_.end() && f != newest_) {
    unlink(f);
    pushNewest(f);
  }
  Frame& fr = frames_[static_cast<std::size_t>(f)];
  fr.bytes.fill(0);
  fr.dirty = true;
  fr.checked = 0;
  return &fr;
}

int PageCache::flush() {
  std::vector<int> dirty;
  for (std::size_t i = 0; i < frames_.size(); ++i)
    if (frames_[i].used && frames_[i].dirty) dirty.push_back(static_cast<int>(i));
  std::sort(dirty.begin(), dirty.end(), [&](int a, int b) {
    return frames_[static_cast<std::size_t>(a)].page < frames_[static_cast<std::size_t>(b)].page;
  });
  // A failure stops the loop; the pages not yet written stay dirty for a later flush.
  for (int f : dirty)
    if (int err = writeBack(frames_[static_cast<std::size_t>(f)])) return err;
  return 0;
}

}  // namespace krv::recfile
