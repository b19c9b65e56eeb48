// Fixed-column records.
//
// Every record of the system is a row of fixed columns counted from 1, as in
// an RPG II coding form. Columns<N> holds N characters, blank when unset, and
// is read and written by inclusive 1-based column ranges, so that code reads
// like the column tables: calc.set(28, 32, "GOTO ").
//
// These are the words every part shares, so they stay directly in krv
// rather than in recfile's namespace: each part, being inside krv, sees
// Columns, Range and the digit fields unqualified.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace krv {

// A column range, 1-based and inclusive, named once per layout.
struct Range {
  int from;
  int to;
  constexpr int width() const { return to - from + 1; }
};

// A character at or below the blank counts as blank.
constexpr bool isBlankChar(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}

[[noreturn]] inline void columnFault(int from, int to, std::size_t size) {
  std::fprintf(stderr, "internal error: columns %d-%d outside a %zu-column record\n", from, to,
               size);
  std::abort();
}

// The text without its trailing blanks (only true blanks are dropped).
// Records are mostly blank at their end: they are tested from the end 16
// columns at a time where the processor compares that many at once, then 8,
// then one.
inline std::string_view trimBlanks(std::string_view text) {
  const char* p = text.data();
  std::size_t n = text.size();
  // A text trimmed before (a line handed on to be written) ends at once.
  if (n == 0 || p[n - 1] != ' ') return text;
#if defined(__SSE2__)
  const __m128i blanks = _mm_set1_epi8(' ');
  // A 256-column record holding a line of 80 ends in 176 blanks: they are
  // passed 64 at a time, with one test for the four groups.
  auto blank16 = [&](std::size_t at) {
    return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)), blanks);
  };
  while (n >= 64) {
    __m128i all = _mm_and_si128(_mm_and_si128(blank16(n - 64), blank16(n - 48)),
                                _mm_and_si128(blank16(n - 32), blank16(n - 16)));
    if (_mm_movemask_epi8(all) != 0xFFFF) break;
    n -= 64;
  }
  while (n >= 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 16));
    // Bit i is set when byte i is a blank; the last non-blank is the
    // highest clear bit.
    auto others = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, blanks))) & 0xFFFFu;
    if (others != 0)
      return text.substr(0, n - 16 + static_cast<std::size_t>(std::bit_width(others)));
    n -= 16;
  }
#endif
  constexpr unsigned long long kBlanks = 0x2020202020202020ULL;
  while (n >= 8) {
    unsigned long long word;
    std::memcpy(&word, p + n - 8, 8);
    if (word != kBlanks) break;
    n -= 8;
  }
  while (n > 0 && p[n - 1] == ' ') --n;
  return text.substr(0, n);
}

// The offset of the first `c` among the n bytes at p, or n. Lines are short
// and the byte is mostly absent from them: sixteen are compared at a time,
// in line, with no call to make.
inline std::size_t findByte(const char* p, std::size_t n, char c) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i want = _mm_set1_epi8(c);
  for (; i + 16 <= n; i += 16) {
    auto hits = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), want)));
    if (hits != 0) return i + static_cast<std::size_t>(std::countr_zero(hits));
  }
#endif
  for (; i < n; ++i)
    if (p[i] == c) return i;
  return n;
}

// True when one of the n bytes at p is `c`. Most lines hold no tab and no
// "&": a whole line is tested with one test for each 64 bytes, in line.
inline bool containsByte(const char* p, std::size_t n, char c) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i want = _mm_set1_epi8(c);
  auto hit16 = [&](std::size_t at) {
    return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)), want);
  };
  for (; i + 64 <= n; i += 64) {
    __m128i any = _mm_or_si128(_mm_or_si128(hit16(i), hit16(i + 16)),
                               _mm_or_si128(hit16(i + 32), hit16(i + 48)));
    if (_mm_movemask_epi8(any) != 0) return true;
  }
  if (n >= 16) {
    // What is left, in groups of 16, the last one ending at the end (it
    // may look again at bytes already tested).
    __m128i any = hit16(n - 16);
    for (; i + 16 <= n; i += 16) any = _mm_or_si128(any, hit16(i));
    return _mm_movemask_epi8(any) != 0;
  }
#endif
  for (; i < n; ++i)
    if (p[i] == c) return true;
  return false;
}

// True when no character of the text lies above the blank. Eight are tested
// at a time: a byte is at most the blank exactly when it is below 0x80 and
// its low seven bits plus 0x5F stay below 0x80; no sum carries into the
// next byte.
inline bool allBlank(std::string_view text) {
  constexpr unsigned long long kLow7 = 0x7F7F7F7F7F7F7F7FULL, kLift = 0x5F5F5F5F5F5F5F5FULL,
                               kHigh = 0x8080808080808080ULL;
  const char* p = text.data();
  std::size_t n = text.size(), i = 0;
  for (; i + 8 <= n; i += 8) {
    unsigned long long x;
    std::memcpy(&x, p + i, 8);
    if ((((x & kLow7) + kLift) | x) & kHigh) return false;
  }
  for (; i < n; ++i)
    if (!isBlankChar(p[i])) return false;
  return true;
}

// Copies n bytes in pieces of 16, then of 8, 4, 2 and 1, none overlapping
// another. A record is mostly written in 16-byte pieces from its start;
// a copy of a length that is no multiple of 16 made with a last piece
// ending at its end reads bytes that straddle two of those stores, and the
// processor waits for both to land before it can read them. Each piece
// here lies inside one earlier 16-byte store.
inline void copyInPieces(char* dest, const char* src, std::size_t n) {
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) std::memcpy(dest + i, src + i, 16);
  if (n & 8) {
    std::memcpy(dest + i, src + i, 8);
    i += 8;
  }
  if (n & 4) {
    std::memcpy(dest + i, src + i, 4);
    i += 4;
  }
  if (n & 2) {
    std::memcpy(dest + i, src + i, 2);
    i += 2;
  }
  if (n & 1) dest[i] = src[i];
}

// A copy of a length known where it is made goes in pieces; one of a
// length known only at run time is left to the library's copy.
#if defined(__GNUC__)
[[gnu::always_inline]]
#endif
inline void
copyColumns(char* dest, const char* src, std::size_t n) {
#if defined(__GNUC__)
  if (__builtin_constant_p(n)) {
    copyInPieces(dest, src, n);
    return;
  }
#endif
  std::memcpy(dest, src, n);
}

template <std::size_t N>
class Columns {
 public:
  static constexpr int kSize = static_cast<int>(N);

  Columns() { c_.fill(' '); }
  // The text from column 1, cut to N or padded with blanks.
  explicit Columns(std::string_view text) {
    // A text that fills the record is one copy of constant size; a shorter
    // one goes over blanks, with no padding of its own length.
    if (text.size() >= N) {
      copyInPieces(c_.data(), text.data(), N);
      return;
    }
    c_.fill(' ');
    if (!text.empty()) std::memcpy(c_.data(), text.data(), text.size());
  }

  char at(int col) const {
    check(col, col);
    return c_[static_cast<std::size_t>(col - 1)];
  }
  void put(int col, char ch) {
    check(col, col);
    c_[static_cast<std::size_t>(col - 1)] = ch;
  }

  std::string_view get(int from, int to) const {
    check(from, to);
    return std::string_view(c_.data() + from - 1, static_cast<std::size_t>(to - from + 1));
  }
  std::string_view get(Range r) const { return get(r.from, r.to); }

  // Writes text into columns from-to, cut to the range or padded with blanks.
  void set(int from, int to, std::string_view text) {
    check(from, to);
    std::size_t width = static_cast<std::size_t>(to - from + 1);
    std::size_t n = text.size() < width ? text.size() : width;
    char* dest = c_.data() + from - 1;
    if (n > 0) copyColumns(dest, text.data(), n);
    if (n < width) std::memset(dest + n, ' ', width - n);
  }
  void set(Range r, std::string_view text) { set(r.from, r.to, text); }

  // Writes text from column `from` on, as far as it goes, without padding;
  // whatever would fall beyond column N is lost.
  void write(int from, std::string_view text) {
    check(from, from);
    for (std::size_t i = 0; i < text.size() && from + static_cast<int>(i) <= kSize; ++i)
      c_[static_cast<std::size_t>(from - 1) + i] = text[i];
  }

  void blank(int from, int to) { set(from, to, {}); }
  void blank(Range r) { set(r, {}); }
  void clear() { c_.fill(' '); }

  // True when every column of the range is blank (or below the blank).
  bool isBlank(int from, int to) const { return allBlank(get(from, to)); }
  bool isBlank(Range r) const { return isBlank(r.from, r.to); }
  bool isBlank() const { return isBlank(1, kSize); }

  std::string_view text() const { return std::string_view(c_.data(), N); }
  // The record without its trailing blanks (only true blanks are dropped).
  std::string_view trimmed() const { return trimBlanks(text()); }
  char* data() { return c_.data(); }
  const char* data() const { return c_.data(); }

  friend bool operator==(const Columns&, const Columns&) = default;

 private:
  static void check(int from, int to) {
    if (from < 1 || to > kSize || from > to + 1) columnFault(from, to, N);
  }
  std::array<char, N> c_;
};

// `dest` takes columns 1-M from `head` and the columns after M from
// `tail`, and each of its 16-byte pieces is written in one store. A line
// written and then read back 16 columns at a time (trimming it, handing
// it on) is read at once only when each piece it reads was one store; the
// piece where the head ends is put together in registers, its head bytes
// read in the pieces copyInPieces writes.
template <std::size_t N, std::size_t M>
void spliceColumns(Columns<N>& dest, const Columns<M>& head, const Columns<N>& tail) {
  static_assert(M <= N);
#if defined(__SSE2__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  static_assert(N % 16 == 0);
  constexpr std::size_t whole = M / 16 * 16;
  char* out = dest.data();
  std::memcpy(out, head.data(), whole);
  if constexpr (whole < N) {
    constexpr std::size_t part = M - whole;
    const char* h = head.data() + whole;
    std::uint64_t half[2];
    std::memcpy(half, tail.data() + whole, 16);
    std::size_t k = 0;
    // Each piece lies within one half: they are taken largest first.
    auto take = [&](std::size_t width) {
      std::uint64_t v = 0;
      std::memcpy(&v, h + k, width);
      std::uint64_t& into = half[k / 8];
      unsigned shift = static_cast<unsigned>(k % 8) * 8;
      std::uint64_t keep = width == 8 ? 0 : ~(((std::uint64_t{1} << (width * 8)) - 1) << shift);
      into = (into & keep) | (v << shift);
      k += width;
    };
    if constexpr (part & 8) take(8);
    if constexpr (part & 4) take(4);
    if constexpr (part & 2) take(2);
    if constexpr (part & 1) take(1);
    _mm_storeu_si128(
        reinterpret_cast<__m128i*>(out + whole),
        _mm_set_epi64x(static_cast<long long>(half[1]), static_cast<long long>(half[0])));
    if constexpr (whole + 16 < N)
      std::memcpy(out + whole + 16, tail.data() + whole + 16, N - whole - 16);
  }
#else
  dest.set(1, static_cast<int>(M), head.text());
  if constexpr (M < N)
    dest.set(static_cast<int>(M) + 1, static_cast<int>(N),
             tail.get(static_cast<int>(M) + 1, static_cast<int>(N)));
#endif
}

// Digit fields: decimal digits, right-aligned, leading zeros, exactly `width`
// digits; the value is taken modulo 10^width. A four-digit 12 is "0012".
// putDigitField writes one in place, for the fields written for every
// record (sequence numbers, progress counters).
inline void putDigitField(char* dest, unsigned long value, int width) {
  // Two digits at a time from a table of "00" to "99".
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  int i = width;
  for (; i >= 2; i -= 2) {
    std::memcpy(dest + i - 2, kPairs + 2 * (value % 100), 2);
    value /= 100;
  }
  if (i == 1) dest[0] = static_cast<char>('0' + value % 10);
}
inline std::string digitField(unsigned long value, int width) {
  std::string s(static_cast<std::size_t>(width), '0');
  putDigitField(s.data(), value, width);
  return s;
}

// Reads a digit field; a blank (or any character that is not a digit) reads
// as the digit 0.
inline unsigned long readDigitField(std::string_view field) {
  unsigned long v = 0;
  for (char ch : field)
    v = v * 10 + ((ch >= '0' && ch <= '9') ? static_cast<unsigned>(ch - '0') : 0u);
  return v;
}

// Keyword comparison on a stated number of leading characters, byte for
// byte: the first n characters of `token` equal `word` padded with blanks.
inline bool sameLeading(std::string_view token, std::string_view word, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    char a = i < token.size() ? token[i] : ' ';
    char b = i < word.size() ? word[i] : ' ';
    if (a != b) return false;
  }
  return true;
}

}  // namespace krv
