#include "driver/outputfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "recfile/columns.h"

namespace krv::driver {

namespace {

// Writeback of the new file is started each time this much more of it
// has been written.
constexpr std::size_t kWritebackEvery = 4 << 20;

mode_t creationMask() {
  static const mode_t mask = [] {
    mode_t m = ::umask(022);
    ::umask(m);
    return m;
  }();
  return mask;
}

std::string directoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void rememberCreationMask() {
  creationMask();
}

std::string WholeFile::open(const std::string& path) {
  path_ = path;
  struct stat named {
  }, target{};
  bool isLink = ::lstat(path.c_str(), &named) == 0 && S_ISLNK(named.st_mode);
  bool found = ::stat(path.c_str(), &target) == 0;
  // A device, a pipe or a link to nothing is written through as it is
  // named (`-o /dev/null`, `-o /dev/stdout`): a new file renamed over it
  // would put a plain file in place of the device or the link.
  if ((found && !S_ISREG(target.st_mode)) || (isLink && !found)) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    return fd_ < 0 ? std::strerror(errno) : std::string();
  }
  // A link to a file: the file it names is replaced, and the link stays.
  if (isLink) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) return std::strerror(errno);
    path_ = real;
    std::free(real);
  }
  temp_ = directoryOf(path_) + "/." + baseOf(path_) + ".krv-XXXXXX";
  fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
  if (fd_ < 0) {
    temp_.clear();
    return std::strerror(errno);
  }
  // The new file keeps the permissions of the one it replaces.
  mode_t mode = found ? target.st_mode & 07777 : 0666 & ~creationMask();
  if (::fchmod(fd_, mode) != 0) error_ = errno;
  return {};
}

void WholeFile::line(std::string_view text) {
  text = trimBlanks(text);
  if (buffer_.size() + text.size() + 2 > kBlockBytes) handOver();
  buffer_.append(text);
  buffer_.append("\r\n");
}

void WholeFile::lines(std::string_view bytes) {
  while (!bytes.empty()) {
    if (buffer_.size() >= kBlockBytes) handOver();
    std::size_t n = std::min(bytes.size(), kBlockBytes - buffer_.size());
    buffer_.append(bytes.substr(0, n));
    bytes.remove_prefix(n);
  }
}

// The block filled goes to the writing thread, started at the first; this
// side goes on with a spare block, waiting for one only when all are in use.
// Without a thread (none could be started) the block is written here.
void WholeFile::handOver() {
  if (buffer_.empty()) return;
  if (!thread_.joinable() && made_ == 0) {
    try {
      thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
      made_ = kBlocks + 1;  // never again
    }
  }
  if (!thread_.joinable()) {
    writeOut(buffer_);
    buffer_.clear();
    return;
  }
  std::string next;
  {
    std::unique_lock<std::mutex> hold(m_);
    full_.push_back(std::move(buffer_));
    if (made_ == 0) made_ = 1;  // the block just handed over
    if (spare_.empty() && made_ < kBlocks) {
      ++made_;
    } else {
      changed_.wait(hold, [this] { return !spare_.empty(); });
      next = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  changed_.notify_all();
  next.clear();
  if (next.capacity() < kBlockBytes) next.reserve(kBlockBytes);
  buffer_ = std::move(next);
}

void WholeFile::run() {
  std::unique_lock<std::mutex> hold(m_);
  for (;;) {
    changed_.wait(hold, [this] { return !full_.empty() || ending_; });
    if (full_.empty()) return;
    std::string block = std::move(full_.front());
    full_.erase(full_.begin());
    hold.unlock();
    writeOut(block);
    hold.lock();
    spare_.push_back(std::move(block));
    changed_.notify_all();
  }
}

// Every block handed over is written, and the thread has ended.
void WholeFile::drain() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> hold(m_);
    ending_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void WholeFile::writeOut(std::string_view bytes) {
  std::size_t done = 0;
  while (error_ == 0 && fd_ >= 0 && done < bytes.size()) {
    ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error_ = errno;
    if (n == 0) error_ = ENOSPC;
    if (n > 0) done += static_cast<std::size_t>(n);
  }
  written_ += done;
  // Only a new file is written back early; a device is written through.
  if (!temp_.empty() && written_ - flushing_ >= kWritebackEvery) {
    ::sync_file_range(fd_, static_cast<off_t>(flushing_), static_cast<off_t>(written_ - flushing_),
                      SYNC_FILE_RANGE_WRITE);
    flushing_ = written_;
  }
}

WholeFile::~WholeFile() {
  abandon();
  if (replaced_ >= 0) ::close(replaced_);
}

std::string WholeFile::commit() {
  if (fd_ < 0) return std::strerror(EBADF);
  buffer_.push_back('\x1a');
  handOver();
  drain();
  if (::close(fd_) != 0 && error_ == 0) error_ = errno;
  fd_ = -1;
  if (error_ == 0 && !temp_.empty()) {
    // Held open, the file replaced outlives the rename (when it can be read).
    replaced_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (::rename(temp_.c_str(), path_.c_str()) != 0) error_ = errno;
  }
  if (error_ != 0) {
    abandon();
    return std::strerror(error_);
  }
  temp_.clear();
  return {};
}

ReleasedFiles::ReleasedFiles(std::vector<int> descriptors) {
  std::erase(descriptors, -1);
  if (descriptors.empty()) return;
  closing_ = std::thread([fds = std::move(descriptors)] {
    for (int fd : fds) ::close(fd);
  });
}

ReleasedFiles& ReleasedFiles::operator=(ReleasedFiles&& other) noexcept {
  wait();
  closing_ = std::move(other.closing_);
  return *this;
}

void ReleasedFiles::wait() {
  if (closing_.joinable()) closing_.join();
}

void WholeFile::abandon() {
  if (thread_.joinable()) {
    // What is still waiting is not written.
    {
      std::lock_guard<std::mutex> hold(m_);
      full_.clear();
    }
    drain();
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  buffer_.clear();
}

}  // namespace krv::driver
