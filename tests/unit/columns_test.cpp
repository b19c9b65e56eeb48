#include "recfile/columns.h"

#include <gtest/gtest.h>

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
  } rows[] = {{12, 4, "0012"}, {0, 2, "00"}, {10000, 4, "0000"}, {999, 3, "999"}};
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
