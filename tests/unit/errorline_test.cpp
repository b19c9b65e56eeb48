#include "analyser/errorline.h"

#include <gtest/gtest.h>

#include <string>

namespace krv::analyser {
namespace {

// Each variant laid out by hand, column by column.
TEST(ErrorLine, EachVariantPutsTheNumberAndTheRecordInItsColumns) {
  struct Case {
    char variant;
    int phase;
    int number;
    const char* expected;
  };
  const Case cases[] = {
      // 1-5 K R V, 6 C, 7-8 L1, 28-32 MOVE, 33-43 'ERR# 214'#, 44-47 0007
      {'C', 2, 14, "K R VCL1                   MOVE 'ERR# 214'#0007"},
      // 6 I, 44-47 #105, 48-51 9999, 52 #, 53-56 0007
      {'I', 1, 5, "K R VI                                     #1059999#0007"},
      // 6 O, 32 #, 33-36 0007, 40-43 9999, 45-54 'ERR# 199'
      {'O', 1, 99, "K R VO                         #0007   9999 'ERR# 199'"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(std::string(errorLine(c.variant, c.phase, c.number, "0007", "L1").trimmed()),
              c.expected)
        << c.variant;
}

}  // namespace
}  // namespace krv::analyser
