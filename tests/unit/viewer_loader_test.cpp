/*
 * Checks how a file on disk becomes the viewer's text: where the text ends, which name the status
 * line shows, and which sizes are taken or refused. The first two tests call the helpers
 * textLengthOf() and statusNameOf() on bytes and names in memory. The last one writes real files
 * into a scratch directory and runs loadFile() on them, where both results show up again in the
 * loaded TextFile.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/unit/scratch_dir.h"
#include "viewer/loader.h"

namespace krv::viewer {
namespace {

namespace fs = std::filesystem;

// The expected length is the offset of the last Ctrl-Z if it lies within the final 255 bytes,
// otherwise the full size. Of 255 bytes starting with one, offset 0 is the 255th from the end, so
// nothing is left; one more byte puts it out of reach and all 256 count. The literal "ab\x1a" "cd"
// is split because the hex escape would otherwise take in the c and d.
TEST(ViewerLoader, TextEndsBeforeTheLastCtrlZNearTheEnd) {
  struct Case {
    const char* what;
    std::string bytes;
    std::size_t length;
  } cases[] = {
      {"empty", "", 0},
      {"no Ctrl-Z", "abc\r\n", 5},
      {"one at the end", "abc\r\n\x1a", 5},
      {"several: all but the last are text", "abc\r\n\x1a\x1a\x1a", 7},
      {"one followed by text",
       "ab\x1a"
       "cd",
       2},
      {"the 255th byte from the end is looked at", "\x1a" + std::string(254, 'x'), 0},
      {"the 256th is not", "\x1a" + std::string(255, 'x'), 256},
      {"only the file's bytes count", "\x1a", 0},
  };
  for (const Case& c : cases) {
    auto* bytes = reinterpret_cast<const unsigned char*>(c.bytes.data());
    EXPECT_EQ(textLengthOf(bytes, c.bytes.size()), c.length) << c.what;
  }
}

TEST(ViewerLoader, StatusNameIsTheUpperCaseNameCutTo12) {
  EXPECT_EQ(statusNameOf("sample.txt"), "SAMPLE.TXT");
  EXPECT_EQ(statusNameOf("/home/user/docs/Read.Me"), "READ.ME");
  EXPECT_EQ(statusNameOf("dir/a-rather-long-name.txt"), "A-RATHER-LON");
  EXPECT_EQ(statusNameOf("ÄB.TXT"), "ÄB.TXT");  // bytes past ASCII stay as they are
}

TEST(ViewerLoader, SizeLimitsAndFailures) {
  testkit::ScratchDir dir;
  struct Case {
    const char* what;
    std::size_t size;        // bytes of the file
    std::size_t bufferSize;  // bytes of the text buffer
    LoadResult result;
  } cases[] = {
      {"empty", 0, kBufferSize, LoadResult::kLoaded},
      {"exactly the full buffer", 65520, kBufferSize, LoadResult::kLoaded},
      {"one byte more", 65521, kBufferSize, LoadResult::kTooBig},
      {"64K never loads, whatever the buffer", 65536, 70000, LoadResult::kTooBig},
      {"just under 64K with a bigger buffer", 65535, 70000, LoadResult::kLoaded},
      {"a smaller buffer: what fits", 1000, 1000, LoadResult::kLoaded},
      {"a smaller buffer: more than fits", 1001, 1000, LoadResult::kTooBig},
  };
  for (const Case& c : cases) {
    std::string bytes(c.size, 'x');
    // Line feeds at offsets 0, 50, 100 and so on; for size 0 the loop does not run, so bytes[0] is
    // left alone.
    for (std::size_t i = 0; i < c.size; i += 50) bytes[i] = '\n';
    std::string name = dir.put("size.txt", bytes);
    TextFile f = makeTextFile(c.bufferSize);
    EXPECT_EQ(loadFile(f, name), c.result) << c.what;
    if (c.result == LoadResult::kLoaded) {
      EXPECT_EQ(f.bytesRead, c.size) << c.what;
      EXPECT_EQ(f.text(), bytes) << c.what;
      EXPECT_EQ(f.statusName, "SIZE.TXT") << c.what;
    }
  }
  // One TextFile goes through all the failures and then a good load, so a failed load must leave
  // it fit for use.
  TextFile f = makeTextFile();
  EXPECT_EQ(loadFile(f, ""), LoadResult::kNotFound);
  EXPECT_EQ(loadFile(f, dir / "missing.txt"), LoadResult::kNotFound);
  EXPECT_EQ(loadFile(f, dir.path().string()),
            LoadResult::kNotFound);  // a directory is no normal file
  EXPECT_EQ(loadFile(f, dir.put("z.txt", "ab\r\n\x1a")), LoadResult::kLoaded);
  EXPECT_EQ(f.text(), "ab\r\n");
}

}  // namespace
}  // namespace krv::viewer
