/*
 * Multiplies statvfs's count of blocks open to unprivileged users by the fragment size, both
 * widened to 64 bits first.
 */
#include "platform/disk.h"

#include <sys/statvfs.h>

namespace krv::platform {

std::optional<std::uint64_t> freeDiskBytes(const std::string& dir) {
  struct statvfs fs {};
  if (::statvfs(dir.c_str(), &fs) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(fs.f_bavail) * static_cast<std::uint64_t>(fs.f_frsize);
}

}  // namespace krv::platform
