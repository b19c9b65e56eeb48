// Free memory: what programs could still be given without the system
// swapping.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace krv::platform {

// The MemAvailable figure of a /proc/meminfo text, in bytes (the file counts
// in units of 1024 bytes); nothing when the text has no such line.
std::optional<std::uint64_t> memAvailableFrom(std::string_view meminfo);

// Bytes of memory available to new programs: MemAvailable of /proc/meminfo,
// or free plus buffer memory from the kernel's summary when that is missing.
std::uint64_t availableMemoryBytes();

}  // namespace krv::platform
