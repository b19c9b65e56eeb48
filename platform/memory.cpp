/*
 * Finds how much memory new programs could get, first by scanning the text of /proc/meminfo, then
 * from the sysinfo call when that scan yields no figure.
 */
#include "platform/memory.h"

#include <sys/sysinfo.h>

#include <fstream>
#include <sstream>
#include <string>

namespace krv::platform {

std::optional<std::uint64_t> memAvailableFrom(std::string_view meminfo) {
  constexpr std::string_view kKey = "MemAvailable:";
  std::size_t at = 0;
  while (at < meminfo.size()) {
    std::size_t end = meminfo.find('\n', at);
    if (end == std::string_view::npos) end = meminfo.size();
    std::string_view line = meminfo.substr(at, end - at);
    at = end + 1;
    // substr stops at the end of the line, so a line shorter than the key just compares unequal.
    if (line.substr(0, kKey.size()) != kKey) continue;
    std::size_t i = kKey.size();
    while (i < line.size() && line[i] == ' ') ++i;
    if (i >= line.size() || line[i] < '0' || line[i] > '9') return std::nullopt;
    std::uint64_t units = 0;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9')
      units = units * 10 + static_cast<std::uint64_t>(line[i++] - '0');
    // A line "MemAvailable: 2048 kB" gives 2048 * 1024 = 2097152.
    return units * 1024;
  }
  return std::nullopt;
}

std::uint64_t availableMemoryBytes() {
  std::ifstream in("/proc/meminfo");
  std::ostringstream text;
  // If the file cannot be opened, the text stays empty and the sysinfo way below is taken.
  text << in.rdbuf();
  if (std::optional<std::uint64_t> bytes = memAvailableFrom(text.str())) return *bytes;
  struct sysinfo si {};
  if (::sysinfo(&si) != 0) return 0;
  return (static_cast<std::uint64_t>(si.freeram) + si.bufferram) * si.mem_unit;
}

}  // namespace krv::platform
