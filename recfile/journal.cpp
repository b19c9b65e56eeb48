#include "recfile/journal.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "recfile/keyedfailure.h"
#include "recfile/le.h"

namespace krv::recfile {

namespace {

constexpr char kMagic[8] = {'K', 'R', 'V', 'J', 'R', 'N', 'L', '1'};
constexpr std::size_t kHeader = 64;
constexpr std::size_t kRegionHead = 16;
constexpr std::uint64_t kUnit = 512;             // what one saved mark stands for
constexpr std::size_t kHeldMax = 1u << 20;       // regions held before they are written out
constexpr std::uint32_t kMaxRegion = 64u << 20;  // longer regions are never written
constexpr int kUpdate = 1, kCreate = 2;

// A checksum of a region: eight bytes (low byte first) at a time, mixed by
// multiplication, so that a region torn or never written is told from one
// written whole at the speed the disk copies it.
std::uint32_t checksum(const unsigned char* p, std::size_t n) {
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w = std::uint64_t(getLE32(p + i)) | (std::uint64_t(getLE32(p + i + 4)) << 32);
    h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 29;
  }
  for (; i < n; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

void putLE64(unsigned char* p, std::uint64_t v) {
  putLE32(p, static_cast<std::uint32_t>(v));
  putLE32(p + 4, static_cast<std::uint32_t>(v >> 32));
}
std::uint64_t getLE64(const unsigned char* p) {
  return std::uint64_t(getLE32(p)) | (std::uint64_t(getLE32(p + 4)) << 32);
}

std::string journalPath(const std::string& name) {
  return name + ".JNL";
}

// Removes a file that may be absent.
bool removed(const std::string& path) {
  return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool exists(const std::string& path) {
  return ::access(path.c_str(), F_OK) == 0;
}

// Plays the saved regions of an update back and cuts both files to their
// old lengths.
int playBack(const std::string& name, PosixFile& jnl, const unsigned char* header) {
  PosixFile files[2];
  const std::string paths[2] = {name + ".DBF", name + ".NDX"};
  const std::uint64_t lengths[2] = {getLE64(header + 16), getLE64(header + 24)};
  for (int i = 0; i < 2; ++i) {
    int err = files[i].openExisting(paths[i], true);
    if (err == ENOENT) continue;  // nothing left to put right
    if (err != 0) return keyedfail::kUnsettled;
  }
  std::uint64_t at = kHeader;
  std::vector<unsigned char> buf;
  for (;;) {
    unsigned char head[kRegionHead];
    std::size_t got = 0;
    if (jnl.readAt(at, head, sizeof head, got) != 0) return keyedfail::kReadFailed;
    if (got < sizeof head) break;
    int file = head[0];
    std::uint32_t n = getLE32(head + 4);
    std::uint64_t offset = getLE64(head + 8);
    if (file > 1 || head[1] || head[2] || head[3] || n == 0 || n > kMaxRegion) break;
    buf.resize(kRegionHead + n + 4);
    if (jnl.readAt(at, buf.data(), buf.size(), got) != 0) return keyedfail::kReadFailed;
    if (got < buf.size()) break;
    if (checksum(buf.data(), kRegionHead + n) != getLE32(buf.data() + kRegionHead + n)) break;
    if (files[file].isOpen() && files[file].writeAt(offset, buf.data() + kRegionHead, n) != 0)
      return keyedfail::kWriteFailed;
    at += buf.size();
  }
  for (int i = 0; i < 2; ++i) {
    if (!files[i].isOpen()) continue;
    std::uint64_t size = 0;
    if (files[i].size(size) != 0) return keyedfail::kReadFailed;
    if (size > lengths[i] && files[i].truncate(lengths[i]) != 0) return keyedfail::kWriteFailed;
    if (files[i].sync() != 0) return keyedfail::kWriteFailed;
  }
  return 0;
}

// Puts the old pair of a replaced library back under its names, or removes
// the new pair when there was no old one.
int putOldPairBack(const std::string& name, std::uint32_t flags) {
  const char* ext[2][3] = {{".DBF", ".DBK", ".DBT"}, {".NDX", ".NDK", ".NDT"}};
  for (int i = 0; i < 2; ++i) {
    std::string live = name + ext[i][0], old = name + ext[i][1], fresh = name + ext[i][2];
    if (exists(old)) {
      // Both names may be links to the one old file: then rename does
      // nothing and the second name is removed.
      if (::rename(old.c_str(), live.c_str()) != 0 && errno != ENOENT) return keyedfail::kUnsettled;
      if (!removed(old)) return keyedfail::kUnsettled;
    } else if (!(flags & (1u << i))) {
      if (!removed(live)) return keyedfail::kUnsettled;
    }
    if (!removed(fresh)) return keyedfail::kUnsettled;
  }
  return 0;
}

}  // namespace

bool Journal::present(const std::string& logicalName) {
  return exists(journalPath(logicalName));
}

int Journal::recover(const std::string& logicalName) {
  const std::string path = journalPath(logicalName);
  PosixFile jnl;
  int err = jnl.openExisting(path, false);
  if (err == ENOENT) return 0;
  if (err != 0) return keyedfail::kUnsettled;
  unsigned char header[kHeader];
  std::size_t got = 0;
  if (jnl.readAt(0, header, sizeof header, got) != 0) return keyedfail::kReadFailed;
  // A journal without a whole header was cut off before anything else was
  // written: the files were never touched.
  if (got == kHeader && std::memcmp(header, kMagic, sizeof kMagic) == 0 &&
      checksum(header, 32) == getLE32(header + 32)) {
    std::uint32_t kind = getLE32(header + 8);
    int e = 0;
    if (kind == kUpdate) e = playBack(logicalName, jnl, header);
    if (kind == kCreate) e = putOldPairBack(logicalName, getLE32(header + 12));
    if (e != 0) return e;
    if (syncDirectoryOf(path) != 0) return keyedfail::kWriteFailed;
  }
  jnl.close();
  if (!removed(path)) return keyedfail::kUnsettled;
  if (syncDirectoryOf(path) != 0) return keyedfail::kWriteFailed;
  return 0;
}

void Journal::reset() {
  file_.close();
  kind_ = 0;
  written_ = false;
  end_ = 0;
  held_.clear();
  unsynced_ = false;
  files_[0] = files_[1] = nullptr;
  saved_[0].clear();
  saved_[1].clear();
  gather_ = nullptr;
  gathering_ = false;
}

void Journal::beginUpdate(const std::string& logicalName, PosixFile* data, PosixFile* index,
                          std::uint64_t dataLength, std::uint64_t indexLength,
                          std::function<void()> gather) {
  reset();
  name_ = logicalName;
  kind_ = kUpdate;
  files_[kData] = data;
  files_[kIndex] = index;
  lengths_[kData] = dataLength;
  lengths_[kIndex] = indexLength;
  saved_[kData].assign(static_cast<std::size_t>((dataLength + kUnit - 1) / kUnit), false);
  saved_[kIndex].assign(static_cast<std::size_t>((indexLength + kUnit - 1) / kUnit), false);
  gather_ = std::move(gather);
}

int Journal::writeHeader(int kind, std::uint32_t flags) {
  const std::string path = journalPath(name_);
  if (file_.createEmpty(path) != 0) return keyedfail::kWriteFailed;
  written_ = true;
  unsigned char h[kHeader] = {};
  std::memcpy(h, kMagic, sizeof kMagic);
  putLE32(h + 8, static_cast<std::uint32_t>(kind));
  putLE32(h + 12, flags);
  putLE64(h + 16, lengths_[kData]);
  putLE64(h + 24, lengths_[kIndex]);
  putLE32(h + 32, checksum(h, 32));
  if (file_.writeAt(0, h, sizeof h) != 0 || file_.sync() != 0 || syncDirectoryOf(path) != 0)
    return keyedfail::kWriteFailed;
  end_ = kHeader;
  return 0;
}

int Journal::beginCreate(const std::string& logicalName, bool oldData, bool oldIndex) {
  reset();
  name_ = logicalName;
  kind_ = kCreate;
  return writeHeader(kCreate, (oldData ? 1u : 0u) | (oldIndex ? 2u : 0u));
}

bool Journal::allSaved(int fileId, std::uint64_t offset, std::size_t n) const {
  const std::vector<bool>& saved = saved_[fileId];
  std::uint64_t end = offset + n < lengths_[fileId] ? offset + n : lengths_[fileId];
  for (std::uint64_t unit = offset / kUnit; unit * kUnit < end; ++unit)
    if (!saved[static_cast<std::size_t>(unit)]) return false;
  return true;
}

int Journal::protect(int fileId, std::uint64_t offset, std::size_t n) {
  if (kind_ != kUpdate || fileId < 0 || fileId > 1) return 0;
  const std::uint64_t length = lengths_[fileId];
  std::vector<bool>& saved = saved_[fileId];
  std::uint64_t end = offset + n < length ? offset + n : length;
  std::uint64_t unit = offset / kUnit;
  while (unit * kUnit < end) {
    if (saved[static_cast<std::size_t>(unit)]) {
      ++unit;
      continue;
    }
    // A run of units not saved yet, as one region.
    std::uint64_t first = unit;
    while (unit * kUnit < end && !saved[static_cast<std::size_t>(unit)] &&
           (unit - first) * kUnit < kMaxRegion / 2)
      ++unit;
    std::uint64_t from = first * kUnit;
    std::uint64_t to = unit * kUnit < length ? unit * kUnit : length;
    std::size_t len = static_cast<std::size_t>(to - from);
    std::size_t at = held_.size();
    held_.resize(at + kRegionHead + len + 4);
    auto* r = reinterpret_cast<unsigned char*>(held_.data() + at);
    std::memset(r, 0, kRegionHead);
    r[0] = static_cast<unsigned char>(fileId);
    putLE32(r + 4, static_cast<std::uint32_t>(len));
    putLE64(r + 8, from);
    std::size_t got = 0;
    if (files_[fileId]->readAt(from, r + kRegionHead, len, got) != 0 || got < len) {
      held_.resize(at);
      return keyedfail::kReadFailed;
    }
    putLE32(r + kRegionHead + len, checksum(r, kRegionHead + len));
    for (std::uint64_t u = first; u < unit; ++u) saved[static_cast<std::size_t>(u)] = true;
    unsynced_ = true;
    if (held_.size() >= kHeldMax) {
      if (!written_)
        if (int e = writeHeader(kUpdate, 0)) return e;
      if (file_.writeAt(end_, held_.data(), held_.size()) != 0) return keyedfail::kWriteFailed;
      end_ += held_.size();
      held_.clear();
    }
  }
  return 0;
}

int Journal::sync() {
  if (!held_.empty()) {
    if (file_.writeAt(end_, held_.data(), held_.size()) != 0) return keyedfail::kWriteFailed;
    end_ += held_.size();
    held_.clear();
  }
  if (file_.sync() != 0) return keyedfail::kWriteFailed;
  unsynced_ = false;
  return 0;
}

int Journal::beforeWrite(int fileId, std::uint64_t offset, std::size_t n) {
  if (kind_ != kUpdate || gathering_) return 0;
  // The old lengths on the disk before the files grow.
  if (!written_)
    if (int e = writeHeader(kUpdate, 0)) return e;
  if (offset >= lengths_[fileId]) return 0;  // appended bytes: cutting back undoes them
  if (allSaved(fileId, offset, n) && !unsynced_) return 0;
  // Rewritten blocks of records are saved in whole aligned windows: a pass
  // that rewrites records in order then waits for the disk once a window.
  // The header and the old end of the file are saved alone.
  std::uint64_t from = offset, to = offset + n;
  if (fileId == kData && to <= lengths_[fileId] && n >= 2 * kUnit) {
    from = from / kDataWindow * kDataWindow;
    to = (to + kDataWindow - 1) / kDataWindow * kDataWindow;
  }
  if (int e = protect(fileId, from, static_cast<std::size_t>(to - from))) return e;
  if (!unsynced_) return 0;
  if (gather_) {
    gathering_ = true;
    gather_();
    gathering_ = false;
  }
  return sync();
}

int Journal::commit() {
  if (kind_ == 0) return 0;
  if (kind_ == kUpdate && !written_) {
    reset();
    return 0;
  }
  for (PosixFile* f : files_)
    if (f && f->isOpen() && f->sync() != 0) return keyedfail::kWriteFailed;
  const std::string path = journalPath(name_);
  if (syncDirectoryOf(path) != 0) return keyedfail::kWriteFailed;
  file_.close();
  if (!removed(path)) return keyedfail::kWriteFailed;
  if (syncDirectoryOf(path) != 0) return keyedfail::kWriteFailed;
  if (kind_ == kCreate) {
    // The old pair is no longer wanted once the journal is gone.
    removed(name_ + ".DBK");
    removed(name_ + ".NDK");
  }
  reset();
  return 0;
}

int Journal::rollback() {
  if (kind_ == 0) return 0;
  bool onDisk = written_;
  std::string name = name_;
  reset();
  return onDisk ? recover(name) : 0;
}

}  // namespace krv::recfile
