#include "recfile/linefile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

namespace krv::recfile {

namespace {

constexpr std::size_t kChunk = 1 << 16;
constexpr std::size_t kWindow = kRecordLength + 2;  // one read of the record algorithm
// Bytes kept readable after the last one read ahead, so that a line is
// copied sixteen bytes at a time however near the end of them it ends.
constexpr std::size_t kSlack = 16;
constexpr char kCtrlZ = 26;

// Sharing, lock and network failures: the ones a shared or remote disk gives.
bool sharingOrNetwork(int err) {
  switch (err) {
    case EBUSY:
    case ETXTBSY:
    case EAGAIN:
    case ENOLCK:
    case EDEADLK:
    case ENETDOWN:
    case ENETUNREACH:
    case ENETRESET:
    case ECONNABORTED:
    case ECONNRESET:
    case ETIMEDOUT:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ESTALE:
    case EREMOTEIO:
    case ENOLINK:
    case ECOMM:
      return true;
    default:
      return false;
  }
}

// The offset of the first CR directly followed by LF in b[0, n), or n.
// Each byte and the one after it are compared sixteen at a time, so a lone
// CR costs nothing extra and no call is made for a short line.
std::size_t findLineEnd(const char* b, std::size_t n) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
  for (; i + 17 <= n; i += 16) {
    __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i + 1));
    auto ends = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(here, cr), _mm_cmpeq_epi8(next, lf))));
    if (ends != 0) return i + static_cast<std::size_t>(std::countr_zero(ends));
  }
#endif
  for (; i + 1 < n; ++i)
    if (b[i] == '\r' && b[i + 1] == '\n') return i;
  return n;
}

// The record of the n bytes at b, blank-padded: blanks over the whole
// record first (a store of constant size), then the line sixteen columns a
// store, the group where it ends keeping only its first bytes. The bytes
// up to b + n + 15 must be readable.
void copyRecord(Record& record, const char* b, std::size_t n) {
  char* out = record.data();
  std::memset(out, ' ', kRecordLength);
#if defined(__SSE2__)
  const __m128i blanks = _mm_set1_epi8(' ');
  const __m128i lanes = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i)));
  if (i < n) {
    __m128i keep = _mm_cmplt_epi8(lanes, _mm_set1_epi8(static_cast<char>(n - i)));
    __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                     _mm_or_si128(_mm_and_si128(keep, text), _mm_andnot_si128(keep, blanks)));
  }
#else
  std::memcpy(out, b, n);
#endif
}

// Copies n bytes without a call: sixteen at a time, then the rest by 8, 4,
// 2 and 1. A line just built in place of its columns is read back in the
// pieces it was stored in, which the processor hands on at once.
void copyLine(char* out, const char* in, std::size_t n) {
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)));
#endif
  for (std::size_t step : {8, 4, 2, 1}) {
    if (n - i >= step) {
      std::memcpy(out + i, in + i, step);
      i += step;
    }
  }
  for (; i < n; ++i) out[i] = in[i];
}

}  // namespace

int haltForError(int plainHalt, int err) {
  return sharingOrNetwork(err) ? plainHalt + 10 : plainHalt;
}

LineFile::~LineFile() {
  if (fd_ >= 0) ::close(fd_);
}

// Opens `name` and takes the run's lock on it: shared for an input, which
// other readers may share, exclusive for an output. 0 or the system's error;
// EWOULDBLOCK when another run holds the lock.
int LineFile::openLocked(bool output) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    // Not waiting for a writer at the other end of a pipe.
    int fd = ::open(name_.c_str(),
                    (output ? O_WRONLY | O_CREAT : O_RDONLY) | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) return errno;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
      int err = errno;
      ::close(fd);
      return err;
    }
    if (!S_ISREG(st.st_mode)) {
      // An input must be a file; an output may be a device such as
      // /dev/null, which takes no lock and is not emptied.
      if (!output || S_ISDIR(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) {
        ::close(fd);
        return EISDIR;
      }
      fd_ = fd;
      return 0;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    int err = 0;
    while (::flock(fd, (output ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0 && (err = errno) == EINTR)
      err = 0;
    struct stat named {};
    if (err == 0 && (::stat(name_.c_str(), &named) != 0 || named.st_ino != st.st_ino ||
                     named.st_dev != st.st_dev)) {
      ::close(fd);  // replaced while the lock was taken: open the new one
      continue;
    }
    // An output is emptied only once the lock is held, so a second run
    // never empties the file the first is writing.
    if (err == 0 && output && ::ftruncate(fd, 0) != 0) err = errno;
    if (err != 0) {
      ::close(fd);
      return err;
    }
    fd_ = fd;
    return 0;
  }
  return EWOULDBLOCK;
}

// The halt reads the failure's reason from errno, which the checks after
// the failing call (fstat, close) may have changed or never set: a
// directory in place of an input is refused by its kind, not by a call.
void LineFile::showHalt(int haltNumber, int err) {
  errno = err;
  HaltPrompt::endOrSkip(halt_.show(haltForError(haltNumber, err), name_, AnswerSet::kEnd));
}

void LineFile::openInput() {
  output_ = false;
  if (int err = openLocked(false)) showHalt(31, err);
}

void LineFile::openOutput() {
  output_ = true;
  if (int err = openLocked(true)) showHalt(32, err);
}

void LineFile::failRead(int err) {
  atEnd_ = true;
  showHalt(33, err);
}

// Makes at least `want` bytes available from pos_, unless the file ends
// first. The bytes read lie in buf_ up to end_; the buffer keeps its size,
// so that reading ahead neither fills it first nor shrinks it after.
bool LineFile::fill(std::size_t want) {
  if (end_ - pos_ >= want || fileEnded_) return end_ - pos_ >= want;
  if (pos_ > 0) {
    std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
  }
  while (end_ < want && !fileEnded_) {
    if (buf_.size() < end_ + kChunk + kSlack) buf_.resize(end_ + kChunk + kSlack);
    ssize_t n = ::read(fd_, buf_.data() + end_, kChunk);
    int err = errno;
    if (n > 0) end_ += static_cast<std::size_t>(n);
    if (n < 0 && err == EINTR) continue;
    if (n < 0) failRead(err);
    if (n == 0) fileEnded_ = true;
  }
  return end_ - pos_ >= want;
}

// Steps past a line longer than a record: up to and including its CR LF
// (a CR that is the last byte of the first window starts that line end), or
// to the end of the file. Only a byte of look-behind is kept, so a line of
// any length streams through.
void LineFile::skipLongLine() {
  pos_ += kWindow - 1;
  for (;;) {
    fill(2);
    std::size_t avail = end_ - pos_;
    if (avail < 2) {
      pos_ = end_;
      return;
    }
    std::size_t n = findLineEnd(buf_.data() + pos_, avail);
    if (n < avail) {
      pos_ += n + 2;
      return;
    }
    pos_ = end_ - 1;
  }
}

bool LineFile::read(Record& record) {
  if (fd_ < 0 || output_ || atEnd_) return false;
  for (;;) {
    fill(kWindow);
    std::size_t avail = std::min(end_ - pos_, kWindow);
    const char* b = buf_.data() + pos_;
    if (avail == 0 || (avail == 1 && b[0] == kCtrlZ)) {
      atEnd_ = true;
      return false;
    }
    std::size_t n = findLineEnd(b, avail);
    if (n < avail) {
      copyRecord(record, b, n);
      pos_ += n + 2;
      ++recordsRead_;
      return true;
    }
    if (avail < kWindow) {
      // The rest of the file is a last line without a line end; it is never
      // processed, whatever the answer.
      atEnd_ = true;
      int answer = halt_.show(81, name_, AnswerSet::kAll);
      if (answer >= 2) HaltPrompt::endOrSkip(answer);
      return false;
    }
    skipLongLine();
    int answer = halt_.show(82, name_, AnswerSet::kSkipOrEnd);
    if (answer != 1) HaltPrompt::endOrSkip(answer);
  }
}

// Output goes into buf_ in place: its first pos_ bytes are the lines not yet
// written, and it is sized once to a chunk and a line, so that a line is
// one copy and its line end two stores.
void LineFile::write(std::string_view record) {
  if (fd_ < 0 || !output_) return;
  record = trimBlanks(record);
  std::size_t need = record.size() + 2;
  if (buf_.size() - pos_ < need) {
    flushOutput();
    if (buf_.size() < need) buf_.resize(std::max(need, kChunk + kWindow));
  }
  char* out = buf_.data() + pos_;
  copyLine(out, record.data(), record.size());
  out[record.size()] = '\r';
  out[record.size() + 1] = '\n';
  pos_ += need;
  ++linesWritten_;
  if (pos_ >= kChunk) flushOutput();
}

// Writes what is buffered. A refused or short write shows halt 34 or 44;
// answer 0 goes on as if the bytes had been written.
void LineFile::flushOutput() {
  std::string_view rest(buf_.data(), pos_);
  int halt = 0, err = 0;
  while (!rest.empty()) {
    ssize_t n = ::write(fd_, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = n < 0 ? errno : ENOSPC;
      halt = (err == ENOSPC || err == EDQUOT || err == EFBIG) ? 44 : haltForError(34, err);
      break;
    }
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  pos_ = 0;
  if (halt != 0) {
    errno = err;  // a write that took nothing sets none
    int answer = halt_.show(halt, name_, AnswerSet::kAll);
    if (answer != 0) HaltPrompt::endOrSkip(answer);
  }
}

void LineFile::close() {
  if (fd_ < 0) return;
  if (output_) {
    if (buf_.size() == pos_) buf_.resize(pos_ + 1);
    buf_[pos_++] = kCtrlZ;
    try {
      flushOutput();
    } catch (...) {
      ::close(fd_);
      fd_ = -1;
      throw;
    }
  }
  ::close(fd_);
  fd_ = -1;
  buf_.clear();
  pos_ = 0;
  end_ = 0;
}

}  // namespace krv::recfile
