#include "driver/outputfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "recfile/columns.h"

namespace krv::driver {

namespace {

constexpr std::size_t kFlushAt = 1 << 16;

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
  buffer_.append(trimBlanks(text));
  buffer_.append("\r\n");
  if (buffer_.size() >= kFlushAt) flush();
}

void WholeFile::lines(std::string_view bytes) {
  flush();
  writeOut(bytes);
}

void WholeFile::flush() {
  writeOut(buffer_);
  buffer_.clear();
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
}

WholeFile::~WholeFile() {
  abandon();
  if (replaced_ >= 0) ::close(replaced_);
}

std::string WholeFile::commit() {
  if (fd_ < 0) return std::strerror(EBADF);
  buffer_.push_back('\x1a');
  flush();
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
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  buffer_.clear();
}

}  // namespace krv::driver
