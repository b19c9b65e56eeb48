#include "recfile/screenfile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace krv::recfile {
namespace {

// The console bytes written to a file: every progress line ended by CR,
// every other line by CR LF, trailing blanks dropped, cut to 79 characters;
// nothing lost or doubled where the buffer is written out, which a long run
// of progress lines crosses many times.
TEST(ScreenFile, ProgressAndLinesKeepTheirBytesAcrossFlushes) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::string want;
  {
    ScreenFile screen(fileno(file));
    for (int i = 0; i < 30000; ++i) {
      std::string n = std::to_string(i);
      screen.writeProgress(n + ":0000  ");
      want += n + ":0000\r";
      if (i % 997 == 0) {
        screen.writeLine("LINE " + n + "   ");
        want += "LINE " + n + "\r\n";
      }
      if (i % 4999 == 0) {
        screen.writeProgress(std::string(100, 'P'));
        want += std::string(79, 'P') + "\r";
        screen.writeProgress("");
        want += "\r";
      }
    }
    screen.flush();
  }
  std::string got;
  std::rewind(file);
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, file)) > 0;) got.append(buf, n);
  std::fclose(file);
  EXPECT_EQ(got.size(), want.size());
  EXPECT_TRUE(got == want);
}

}  // namespace
}  // namespace krv::recfile
