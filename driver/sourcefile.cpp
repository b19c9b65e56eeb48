#include "driver/sourcefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include "driver/recordcopy.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace {

constexpr const char* kNulReason = "not a text file (it holds a NUL byte)";

std::string tooLongReason() {
  return std::string("line longer than ") + std::to_string(recfile::kRecordLength) + " characters";
}

// The offset of the first LF or NUL among the n bytes at p, or n: a line's
// end and the one byte that refuses the file, found in one pass, sixteen
// bytes at a time and without a call.
std::size_t findLineEndOrNul(const char* p, std::size_t n) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n'), nul = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    auto hits = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, nul))));
    if (hits != 0) return i + static_cast<std::size_t>(std::countr_zero(hits));
  }
#endif
  for (; i < n; ++i)
    if (p[i] == '\n' || p[i] == '\0') return i;
  return n;
}

}  // namespace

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
  // The bytes from pos_ to `scanned` hold neither.
  std::size_t scanned = pos_;
  for (;;) {
    std::size_t found = scanned + findLineEndOrNul(buf_.data() + scanned, buf_.size() - scanned);
    if (found < buf_.size() && buf_[found] == '\0') {
      ++line_;
      problem_ = {line_, kNulReason};
      return false;
    }
    const char* lf = found < buf_.size() ? buf_.data() + found : nullptr;
    if (lf || atEnd_) {
      std::size_t stop = lf ? found : buf_.size();
      if (!lf && stop == pos_) return false;
      // A Ctrl-Z alone after the last line end is the end of the file.
      if (!lf && stop == pos_ + 1 && buf_[pos_] == '\x1a') return false;
      ++line_;
      std::size_t length = stop - pos_;
      if (length > 0 && buf_[stop - 1] == '\r') --length;
      if (length > static_cast<std::size_t>(recfile::kRecordLength)) {
        problem_ = {line_, tooLongReason()};
        return false;
      }
      line = std::string_view(buf_).substr(pos_, length);
      pos_ = lf ? stop + 1 : stop;
      return true;
    }
    if (buf_.size() - pos_ > kLongest) {
      // Too long (and no NUL so far): read on to the line end, only looking
      // for a NUL, which is said first.
      ++line_;
      bool nul = false;
      for (;;) {
        buf_.clear();
        pos_ = 0;
        bool more = fill();
        const char* end = static_cast<const char*>(std::memchr(buf_.data(), '\n', buf_.size()));
        std::size_t upTo = end ? static_cast<std::size_t>(end - buf_.data()) : buf_.size();
        nul = nul || std::memchr(buf_.data(), '\0', upTo) != nullptr;
        if (end || !more) break;
      }
      if (problem_.reason.empty()) problem_ = {line_, nul ? kNulReason : tooLongReason()};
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
