// Free space on a disk: the file system that holds a directory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace krv::platform {

// Bytes an ordinary user may still write on the file system holding `dir`;
// nothing when the directory cannot be reached.
std::optional<std::uint64_t> freeDiskBytes(const std::string& dir);

}  // namespace krv::platform
