// Little-endian integer helpers: the only way integers go to and from disk.
#pragma once

#include <cstdint>

namespace krv::recfile {

// Builds values byte by byte, lowest first, so neither host byte order nor alignment of p matters:
// bytes 34 12 hex give 0x1234.
inline std::uint16_t getLE16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t getLE32(const unsigned char* p) {
  // Widened before the shift: as an int, a top byte of 0x80 or more would run into the sign bit.
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void putLE16(unsigned char* p, std::uint16_t v) {
  p[0] = static_cast<unsigned char>(v & 0xFF);
  p[1] = static_cast<unsigned char>(v >> 8);
}
inline void putLE32(unsigned char* p, std::uint32_t v) {
  // 0x01020304 goes out as 04 03 02 01.
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
}

}  // namespace krv::recfile
