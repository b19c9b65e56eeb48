#include "driver/sourcefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace krv {

namespace {

// Opens `path` for reading without ever waiting (an open of a FIFO would
// wait for a writer); -1 with the reason when it is no readable regular file.
int openRegular(const std::string& path, std::string& reason) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    reason = std::strerror(errno);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0)
    reason = std::strerror(errno);
  else if (S_ISDIR(st.st_mode))
    reason = std::strerror(EISDIR);
  else if (!S_ISREG(st.st_mode))
    reason = "not a regular file";
  if (reason.empty()) return fd;
  ::close(fd);
  return -1;
}

}  // namespace

std::string checkReadable(const std::string& path) {
  std::string reason;
  int fd = openRegular(path, reason);
  if (fd >= 0) ::close(fd);
  return reason;
}

std::string readRegularFile(const std::string& path, std::string& bytes) {
  std::string reason;
  int fd = openRegular(path, reason);
  if (fd < 0) return reason;
  struct stat st {};
  if (::fstat(fd, &st) == 0) {
    bytes.clear();
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buf[1 << 16];
    for (;;) {
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        reason = std::strerror(errno);
        break;
      }
      if (n == 0) break;
      bytes.append(buf, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  return reason;
}

SourceProblem SourceFile::load(const std::string& path) {
  pos_ = end_ = 0;
  if (std::string reason = readRegularFile(path, bytes_); !reason.empty()) return {0, reason};
  end_ = bytes_.size();
  if (end_ > 0 && bytes_[end_ - 1] == '\x1a' && (end_ == 1 || bytes_[end_ - 2] == '\n')) --end_;
  // Every line is looked at once here, so that a bad one stops the file
  // before any of it is translated.
  long line = 0;
  for (std::size_t at = 0; at < end_;) {
    ++line;
    std::size_t lf = bytes_.find('\n', at);
    std::size_t stop = lf == std::string::npos ? end_ : lf;
    std::size_t length = stop - at;
    if (length > 0 && bytes_[stop - 1] == '\r') --length;
    if (std::memchr(bytes_.data() + at, '\0', stop - at))
      return {line, "not a text file (it holds a NUL byte)"};
    if (length > static_cast<std::size_t>(kRecordLength))
      return {line,
              std::string("line longer than ") + std::to_string(kRecordLength) + " characters"};
    at = stop + 1;
  }
  return {};
}

bool SourceFile::next(Record& record) {
  if (pos_ >= end_) return false;
  std::size_t lf = bytes_.find('\n', pos_);
  std::size_t stop = lf == std::string::npos || lf > end_ ? end_ : lf;
  std::size_t length = stop - pos_;
  if (length > 0 && bytes_[stop - 1] == '\r') --length;
  record = Record(std::string_view(bytes_).substr(pos_, length));
  pos_ = stop + 1;
  return true;
}

}  // namespace krv
