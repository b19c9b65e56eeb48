/*
 * Wraps one descriptor, retrying interrupted reads, writes and truncations and turning failures
 * into error numbers. Each opener closes what was open before, which also drops the guard, so a
 * guard has to be set after opening. lock works on the descriptor already open and then checks
 * that the path still names the same file.
 */
#include "recfile/posixfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace krv::recfile {

bool writeRefused(int err) {
  return err == EACCES || err == EPERM || err == EROFS || err == ETXTBSY;
}

int PosixFile::openExisting(const std::string& path, bool writable) {
  close();
  // O_NONBLOCK keeps the open from waiting on a pipe with no writer; it is cleared again once the
  // file proves to be regular.
  int fd = ::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return EISDIR;  // a directory or device is no data file
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  fd_ = fd;
  return 0;
}

int PosixFile::createEmpty(const std::string& path) {
  close();
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  fd_ = fd;
  return 0;
}

int PosixFile::openOrCreate(const std::string& path) {
  close();
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  fd_ = fd;
  return 0;
}

int PosixFile::lock(const std::string& path, bool exclusive) {
  while (::flock(fd_, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0)
    if (errno != EINTR) return errno == EWOULDBLOCK ? EWOULDBLOCK : errno;
  struct stat mine {
  }, named{};
  if (::fstat(fd_, &mine) != 0) return errno;
  // If another file was renamed over the path between open and flock, the lock is on the old inode
  // and excludes nobody using the new one. A name that has vanished also gives ESTALE.
  if (::stat(path.c_str(), &named) != 0 || mine.st_dev != named.st_dev ||
      mine.st_ino != named.st_ino)
    return ESTALE;
  return 0;
}

int PosixFile::readAt(std::uint64_t offset, void* buf, std::size_t n, std::size_t& got) const {
  got = 0;
  auto* p = static_cast<char*>(buf);
  while (got < n) {
    ssize_t r = ::pread(fd_, p + got, n - got, static_cast<off_t>(offset + got));
    if (r < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // The end of the file is no error: with 300 bytes left of 512 wanted, the result is 0 and got
    // is 300, which PageCache::get turns into -1.
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
  }
  return 0;
}

int PosixFile::writeAt(std::uint64_t offset, const void* buf, std::size_t n) {
  // Asked once for the whole range, before the first byte changes, so the pieces of a partial
  // write need no further call.
  if (guard_)
    if (int e = guard_->beforeWrite(guardId_, offset, n)) return e;
  const auto* p = static_cast<const char*>(buf);
  std::size_t done = 0;
  while (done < n) {
    ssize_t r = ::pwrite(fd_, p + done, n - done, static_cast<off_t>(offset + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (r == 0) return ENOSPC;
    done += static_cast<std::size_t>(r);
  }
  return 0;
}

int PosixFile::size(std::uint64_t& bytes) const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return errno;
  bytes = static_cast<std::uint64_t>(st.st_size);
  return 0;
}

int PosixFile::truncate(std::uint64_t bytes) {
  while (::ftruncate(fd_, static_cast<off_t>(bytes)) != 0)
    if (errno != EINTR) return errno;
  return 0;
}

int PosixFile::sync() {
  return ::fdatasync(fd_) == 0 ? 0 : errno;
}

// Only a hint: the result is ignored, and sync is still needed for durability.
void PosixFile::startWriteback(std::uint64_t offset, std::size_t n) {
  ::sync_file_range(fd_, static_cast<off_t>(offset), static_cast<off_t>(n), SYNC_FILE_RANGE_WRITE);
}

int PosixFile::close() {
  guard_ = nullptr;
  if (fd_ < 0) return 0;
  int rc = ::close(fd_) == 0 ? 0 : errno;
  // Forgotten even when close fails, since the number may already belong to another file.
  fd_ = -1;
  return rc;
}

bool existsButNotRegular(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

int syncDirectoryOf(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  // "a/b" gives "a", "/b" gives "/", and a bare "b" gives ".".
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int rc = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return rc;
}

}  // namespace krv::recfile
