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

// An open-addressed hash table of packed keys, filled at compile time. A
// key added twice keeps its first value, so a table filled from rows in
// their stored order answers with the first row that has the key, as a
// search of the rows in order would. The tables are sized so that most
// look-ups end at their first slot.
template <typename Value, std::size_t Size, Value kEmpty>
struct KeyTable {
  static_assert(std::has_single_bit(Size));
  std::array<PackedWord, Size> keys{};
  std::array<Value, Size> values{};  // kEmpty marks a free slot

  constexpr KeyTable() { values.fill(kEmpty); }
  // The top bits of a multiplicative hash.
  static constexpr std::size_t home(PackedWord key) {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - std::countr_zero(Size)));
  }
  // Adds the key with its value unless the key is there already; the table
  // must keep a free slot, or a look-up of an absent key would not end.
  constexpr void add(PackedWord key, Value value) {
    std::size_t used = 0;
    for (Value v : values) used += v != kEmpty ? 1 : 0;
    if (used + 1 >= Size) throw "a key table needs a free slot";
    std::size_t i = home(key);
    for (; values[i] != kEmpty; i = (i + 1) & (Size - 1))
      if (keys[i] == key) return;
    keys[i] = key;
    values[i] = value;
  }
  // The value of the key, kEmpty when the table has none.
  constexpr Value find(PackedWord key) const {
    for (std::size_t i = home(key);; i = (i + 1) & (Size - 1))
      if (values[i] == kEmpty || keys[i] == key) return values[i];
  }
};

// The first n characters (n at most 8) of a buffer of at least 8, padded
// with blanks to 8.
inline PackedWord padded8(const char* p, std::size_t n) {
  PackedWord keep = firstBytes(n);
  return (head8(p) & keep) | (key8("") & ~keep);
}

}  // namespace krv::analyser
