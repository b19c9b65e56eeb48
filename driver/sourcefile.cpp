#include "driver/sourcefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "driver/recordcopy.h"

namespace krv::driver {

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

SourceFile::~SourceFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::string SourceFile::open(const std::string& path) {
  if (fd_ >= 0) ::close(fd_);
  std::string reason;
  fd_ = openRegular(path, reason);
  rewind();
  return reason;
}

void SourceFile::rewind() {
  buf_.clear();
  pos_ = 0;
  atEnd_ = fd_ < 0;
  line_ = 0;
  problem_ = {};
  if (fd_ >= 0) ::lseek(fd_, 0, SEEK_SET);
}

SourceProblem SourceFile::load(const std::string& path) {
  if (std::string reason = open(path); !reason.empty()) return {0, reason};
  check();
  SourceProblem found = problem_;
  if (found.reason.empty()) rewind();
  return found;
}

void SourceFile::check() {
  recfile::Record r;
  while (next(r)) {
  }
}

bool SourceFile::fill() {
  if (atEnd_) return false;
  if (pos_ > 0) {
    buf_.erase(0, pos_);
    pos_ = 0;
  }
  constexpr std::size_t kBlock = 1 << 16;
  std::size_t had = buf_.size();
  buf_.resize(had + kBlock);
  for (;;) {
    ssize_t n = ::read(fd_, buf_.data() + had, kBlock);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) problem_ = {0, std::strerror(errno)};
    if (n <= 0) atEnd_ = true;
    buf_.resize(had + static_cast<std::size_t>(n > 0 ? n : 0));
    return n > 0;
  }
}

// Whether the line of buf_ from `start` to `stop` (its LF or the end) cannot
// be a record; then problem_ says why.
bool SourceFile::badLine(std::size_t start, std::size_t stop) {
  std::size_t length = stop - start;
  if (length > 0 && buf_[stop - 1] == '\r') --length;
  if (std::memchr(buf_.data() + start, '\0', stop - start))
    problem_ = {line_, "not a text file (it holds a NUL byte)"};
  else if (length > static_cast<std::size_t>(recfile::kRecordLength))
    problem_ = {line_, std::string("line longer than ") + std::to_string(recfile::kRecordLength) +
                           " characters"};
  return !problem_.reason.empty();
}

bool SourceFile::next(recfile::Record& record) {
  std::string_view line;
  if (!nextLine(line)) return false;
  if (static_cast<std::size_t>(buf_.data() + buf_.size() - (line.data() + line.size())) >=
      kRecordSlack)
    putRecord(record, line);
  else
    record.set(1, recfile::Record::kSize, line);
  return true;
}

bool SourceFile::nextLine(std::string_view& line) {
  if (fd_ < 0 || !problem_.reason.empty()) return false;
  // A line longer than a record with its CR never fits; past that, only
  // its end (and a NUL on the way, said first) is looked for.
  constexpr std::size_t kLongest = recfile::kRecordLength + 1;
  std::size_t scanned = pos_;
  for (;;) {
    const char* lf =
        static_cast<const char*>(std::memchr(buf_.data() + scanned, '\n', buf_.size() - scanned));
    if (lf || atEnd_) {
      std::size_t stop = lf ? static_cast<std::size_t>(lf - buf_.data()) : buf_.size();
      if (!lf && stop == pos_) return false;
      // A Ctrl-Z alone after the last line end is the end of the file.
      if (!lf && stop == pos_ + 1 && buf_[pos_] == '\x1a') return false;
      ++line_;
      if (badLine(pos_, stop)) return false;
      std::size_t length = stop - pos_;
      if (length > 0 && buf_[stop - 1] == '\r') --length;
      line = std::string_view(buf_).substr(pos_, length);
      pos_ = lf ? stop + 1 : stop;
      return true;
    }
    if (buf_.size() - pos_ > kLongest) {
      // Too long: keep only what tells a NUL apart, read on to the line end.
      ++line_;
      bool nul = std::memchr(buf_.data() + pos_, '\0', buf_.size() - pos_) != nullptr;
      for (;;) {
        buf_.clear();
        pos_ = 0;
        bool more = fill();
        const char* end = static_cast<const char*>(std::memchr(buf_.data(), '\n', buf_.size()));
        std::size_t upTo = end ? static_cast<std::size_t>(end - buf_.data()) : buf_.size();
        nul = nul || std::memchr(buf_.data(), '\0', upTo) != nullptr;
        if (end || !more) break;
      }
      if (problem_.reason.empty())
        problem_ = {line_, nul ? "not a text file (it holds a NUL byte)"
                               : std::string("line longer than ") +
                                     std::to_string(recfile::kRecordLength) + " characters"};
      return false;
    }
    scanned = buf_.size();
    std::size_t keep = scanned - pos_;
    fill();
    scanned = pos_ + keep;
    if (!problem_.reason.empty()) return false;
  }
}

}  // namespace krv::driver
