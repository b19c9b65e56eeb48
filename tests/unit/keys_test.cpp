#include "platform/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace krv::platform {
namespace {

// Feeds a fixed byte string to the decoder; a wait past the end gives nothing.
std::vector<Key> decodeAll(const std::string& bytes) {
  std::size_t pos = 0;
  KeyDecoder d([&](int) -> std::optional<unsigned char> {
    if (pos >= bytes.size()) return std::nullopt;
    return static_cast<unsigned char>(bytes[pos++]);
  });
  std::vector<Key> keys;
  while (std::optional<Key> k = d.read()) keys.push_back(*k);
  return keys;
}

Key sp(unsigned char code) {
  return Key{0, code};
}

TEST(KeyDecoder, SpecialKeysOfCommonTerminals) {
  struct Row {
    const char* bytes;
    Key key;
  } rows[] = {
      {"\x1bOP", sp(scan::kF1)},    {"\x1b[11~", sp(scan::kF1)},  {"\x1b[[A", sp(scan::kF1)},
      {"\x1b[[E", sp(0x3F)},        {"\x1b[15~", sp(0x3F)},       {"\x1b[21~", sp(scan::kF10)},
      {"\x1b[24~", sp(scan::kF12)}, {"\x1b[A", sp(scan::kUp)},    {"\x1bOB", sp(scan::kDown)},
      {"\x1b[H", sp(scan::kHome)},  {"\x1b[1~", sp(scan::kHome)}, {"\x1b[4~", sp(scan::kEnd)},
      {"\x1b[F", sp(scan::kEnd)},   {"\x1b[5~", sp(scan::kPgUp)}, {"\x1b[6~", sp(scan::kPgDn)},
      {"\x1b[2~", sp(scan::kIns)},  {"\x1b[3~", sp(scan::kDel)},  {"\x1b[1;5C", sp(scan::kRight)},
  };
  for (const Row& r : rows) {
    std::vector<Key> keys = decodeAll(r.bytes);
    ASSERT_EQ(keys.size(), 1u) << r.bytes + 1;
    EXPECT_EQ(keys[0], r.key) << r.bytes + 1;
  }
}

TEST(KeyDecoder, LoneEscapeEnterAndOrdinaryKeys) {
  std::vector<Key> keys = decodeAll(std::string("a\r\nb\n\x1b", 6));
  ASSERT_EQ(keys.size(), 5u);
  EXPECT_EQ(keys[0].ascii, 'a');
  EXPECT_EQ(keys[1].ascii, kEnter);  // CR LF is one Enter
  EXPECT_EQ(keys[2].ascii, 'b');
  EXPECT_EQ(keys[3].ascii, kEnter);
  EXPECT_EQ(keys[4].ascii, kEsc);
  keys = decodeAll("\x1bx");  // ESC followed by an ordinary key
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].ascii, kEsc);
  EXPECT_EQ(keys[1].ascii, 'x');
}

}  // namespace
}  // namespace krv::platform
