#include "driver/outputfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace krv {

namespace {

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

bool writeAllBytes(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

void rememberCreationMask() {
  creationMask();
}

std::string writeWhole(const std::string& path, const std::vector<std::string>& lines) {
  std::string bytes;
  std::size_t size = 1;
  for (const std::string& l : lines) size += l.size() + 2;
  bytes.reserve(size);
  for (const std::string& l : lines) {
    bytes += l;
    bytes += "\r\n";
  }
  bytes += '\x1a';

  std::string temp = directoryOf(path) + "/." + baseOf(path) + ".krv-XXXXXX";
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  std::string reason;
  if (::fchmod(fd, 0666 & ~creationMask()) != 0 || !writeAllBytes(fd, bytes))
    reason = std::strerror(errno);
  if (::close(fd) != 0 && reason.empty()) reason = std::strerror(errno);
  if (reason.empty() && ::rename(temp.c_str(), path.c_str()) != 0) reason = std::strerror(errno);
  if (!reason.empty()) ::unlink(temp.c_str());
  return reason;
}

}  // namespace krv
