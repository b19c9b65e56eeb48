// Keywords compared as one machine word. The first n characters of a word
// (n at most 8), padded with blanks, are packed into 8 bytes with the rest
// zero; two words agree on their first n characters, byte for byte, exactly
// when their packed forms are equal. The bytes lie as the machine lays out
// 8 characters in memory, so a word read straight from a record compares
// with a key packed at compile time.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace krv::analyser {

using PackedWord = std::uint64_t;

// Byte i of a packed word, placed as memory order puts it.
constexpr PackedWord byteAt(unsigned char c, std::size_t i) {
  std::size_t shift = std::endian::native == std::endian::little ? 8 * i : 8 * (7 - i);
  return static_cast<PackedWord>(c) << shift;
}

constexpr PackedWord packWord(std::string_view word, std::size_t n) {
  PackedWord v = 0;
  for (std::size_t i = 0; i < n && i < 8; ++i)
    v |= byteAt(static_cast<unsigned char>(i < word.size() ? word[i] : ' '), i);
  return v;
}

// The masks of the first 0 to 8 bytes, made once: a token's length is
// known only as it is read, and a look-up costs less than a loop.
constexpr std::array<PackedWord, 9> kFirstBytes = [] {
  std::array<PackedWord, 9> masks{};
  for (std::size_t n = 1; n <= 8; ++n) masks[n] = masks[n - 1] | byteAt(0xFF, n - 1);
  return masks;
}();

// Keeps the first n bytes (n at most 8) of a packed word.
constexpr PackedWord firstBytes(std::size_t n) {
  return kFirstBytes[n < 8 ? n : 8];
}

// Compile-time keys for the comparisons on 8 and on 5 characters.
consteval PackedWord key8(std::string_view word) {
  return packWord(word, 8);
}
consteval PackedWord key5(std::string_view word) {
  return packWord(word, 5);
}

// The first 8 and the first 5 characters of a buffer of at least 8.
inline PackedWord head8(const char* p) {
  PackedWord v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline PackedWord head5(const char* p) {
  return head8(p) & firstBytes(5);
}

// The first n characters of a word as packWord gives them, taken in one
// load when the word is long enough.
inline PackedWord packPrefix(std::string_view word, std::size_t n) {
  if (word.size() < 8 || n > 8) return packWord(word, n);
  return head8(word.data()) & firstBytes(n);
}

// The first n characters (n at most 8) of a buffer of at least 8, padded
// with blanks to 8.
inline PackedWord padded8(const char* p, std::size_t n) {
  PackedWord keep = firstBytes(n);
  return (head8(p) & keep) | (key8("") & ~keep);
}

}  // namespace krv::analyser
