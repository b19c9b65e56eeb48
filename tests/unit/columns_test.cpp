#include "recfile/columns.h"

#include <gtest/gtest.h>

#include <cstring>

namespace krv {
namespace {

TEST(Columns, SetCutsAndPadsGetReadsInclusiveRanges) {
  Columns<10> line;
  EXPECT_EQ(line.text(), "          ");
  line.set(3, 5, "ABCDEF");
  EXPECT_EQ(line.text(), "  ABC     ");
  line.set(4, 6, "X");
  EXPECT_EQ(line.text(), "  AX      ");
  EXPECT_EQ(line.get(3, 4), "AX");
  EXPECT_EQ(line.at(3), 'A');
  line.write(9, "123");  // what falls beyond column 10 is lost
  EXPECT_EQ(line.text(), "  AX    12");
  EXPECT_EQ(line.trimmed(), "  AX    12");
  line.blank(9, 10);
  EXPECT_EQ(line.trimmed(), "  AX");
}

TEST(Columns, ControlCharactersCountAsBlank) {
  Columns<4> line("\t\x01 ");
  EXPECT_TRUE(line.isBlank());
  line.put(4, '!');
  EXPECT_FALSE(line.isBlank());
  EXPECT_TRUE(line.isBlank(1, 3));
}

// The blank tests and the trimming look at several columns at a time: one
// character above the blank in any column, of any value, must be seen.
TEST(Columns, OneCharacterAboveTheBlankIsFoundInAnyColumn) {
  const char marks[] = {'!', 'A', '\x7f', '\x80', '\xa0', '\xff'};
  for (char mark : marks) {
    for (int col = 1; col <= 80; ++col) {
      Columns<80> line;
      line.put(col, mark);
      EXPECT_FALSE(line.isBlank()) << col;
      EXPECT_TRUE(col == 1 || line.isBlank(1, col - 1)) << col;
      EXPECT_TRUE(col == 80 || line.isBlank(col + 1, 80)) << col;
      EXPECT_EQ(line.trimmed().size(), static_cast<std::size_t>(col)) << col;
    }
  }
  Columns<80> low;
  for (int col = 1; col <= 80; ++col) low.put(col, static_cast<char>(col % 33));
  EXPECT_TRUE(low.isBlank());  // codes 0 to 32 are all blank to the tests
}

TEST(Columns, TrimmingDropsOnlyTrueBlanks) {
  for (std::size_t n = 0; n <= 256; ++n) {
    std::string text(n, ' ');
    if (n > 0) text[n - 1] = '\t';  // a tab is kept, though blank to the tests
    EXPECT_EQ(trimBlanks(text + std::string(300 - n, ' ')).size(), n);
  }
}

// The byte searches test 16 or 64 bytes at a time: a byte must be found in
// every place of a text of every length, and only there.
TEST(ByteSearch, FindsTheFirstOccurrenceAtEveryPlace) {
  for (std::size_t n = 0; n <= 140; ++n) {
    std::string text(n, 'x');
    EXPECT_FALSE(containsByte(text.data(), n, '\t')) << n;
    EXPECT_EQ(findByte(text.data(), n, '\t'), n) << n;
    for (std::size_t at = 0; at < n; ++at) {
      std::string one = text;
      one[at] = '\t';
      if (at + 1 < n) one[n - 1] = '\t';  // a later one is not the first
      EXPECT_TRUE(containsByte(one.data(), n, '\t')) << n << " " << at;
      EXPECT_EQ(findByte(one.data(), n, '\t'), at) << n << " " << at;
    }
  }
  // Only the n bytes given are searched.
  const char* text = "abc&";
  EXPECT_FALSE(containsByte(text, 3, '&'));
  EXPECT_EQ(findByte(text, 3, '&'), 3u);
}

// The copies go in pieces of 16, 8, 4, 2 and 1 bytes: every length must
// copy exactly its bytes, none beyond.
TEST(Columns, CopiesInPiecesCopyEveryLengthExactly) {
  char from[96], into[96];
  for (std::size_t i = 0; i < sizeof from; ++i) from[i] = static_cast<char>('!' + i);
  for (std::size_t n = 0; n <= 80; ++n) {
    std::memset(into, '.', sizeof into);
    copyInPieces(into, from, n);
    for (std::size_t i = 0; i < sizeof into; ++i)
      ASSERT_EQ(into[i], i < n ? from[i] : '.') << n << " " << i;
  }
}

// A line put together from a head of M columns and the rest of another:
// the piece where the head ends is built in registers from both.
template <std::size_t N, std::size_t M>
void expectSpliced() {
  Columns<M> head;
  Columns<N> tail, dest;
  for (int c = 1; c <= static_cast<int>(M); ++c) head.put(c, static_cast<char>('A' + c % 26));
  for (int c = 1; c <= static_cast<int>(N); ++c) tail.put(c, static_cast<char>('a' + c % 26));
  for (int c = 1; c <= static_cast<int>(N); ++c) dest.put(c, '#');
  spliceColumns(dest, head, tail);
  for (int c = 1; c <= static_cast<int>(N); ++c)
    EXPECT_EQ(dest.at(c), c <= static_cast<int>(M) ? head.at(c) : tail.at(c))
        << N << " " << M << " " << c;
}

// The same for each head length of a table.
template <std::size_t N, std::size_t... Ms>
void expectSplicedAt() {
  (expectSpliced<N, Ms>(), ...);
}

TEST(Columns, SplicingTakesTheHeadThenTheRestOfTheTail) {
  // Heads ending inside, at and just past each 16-byte piece, and the whole.
  expectSplicedAt<80, 74, 1, 15, 16, 17, 63, 64, 65, 72, 79, 80>();
  expectSplicedAt<32, 11>();
}

TEST(Columns, OutOfRangeAccessStopsTheProgram) {
  Columns<4> line;
  EXPECT_DEATH(line.at(5), "outside a 4-column record");
  EXPECT_DEATH(line.set(0, 2, "x"), "outside");
}

TEST(DigitFields, WriteWithLeadingZerosAndReadBlankAsZero) {
  struct Row {
    unsigned long value;
    int width;
    const char* text;
  } rows[] = {{12, 4, "0012"}, {0, 2, "00"}, {10000, 4, "0000"}, {999, 3, "999"},
              {7, 1, "7"},     {42, 1, "2"}, {5, 5, "00005"},    {1234567, 6, "234567"}};
  for (const Row& r : rows) EXPECT_EQ(digitField(r.value, r.width), r.text) << r.value;
  EXPECT_EQ(readDigitField("0012"), 12u);
  EXPECT_EQ(readDigitField(" 5"), 5u);
  EXPECT_EQ(readDigitField("5 "), 50u);
  EXPECT_EQ(readDigitField("    "), 0u);
}

TEST(SameLeading, ComparesTheStatedNumberOfCharacters) {
  EXPECT_TRUE(sameLeading("ENDLOOPX", "ENDLOOP", 7));
  EXPECT_FALSE(sameLeading("ENDLOOPX", "ENDLOOP", 8));
  EXPECT_TRUE(sameLeading("READ", "READ ", 5));
  EXPECT_FALSE(sameLeading("read", "READ", 4));
}

}  // namespace
}  // namespace krv
