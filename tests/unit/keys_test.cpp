/*
 * Checks a decoder that pulls bytes one at a time through a callback and turns them into keys with
 * an ASCII code or a scan code. Each test runs a byte string through decodeAll and compares the
 * keys that come back. An empty answer from the callback stands for silence, so a final ESC can be
 * told from the start of a sequence.
 */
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

// Special keys carry ascii 0 and are told apart by the scan code alone.
Key sp(unsigned char code) {
  return Key{0, code};
}

TEST(KeyDecoder, SpecialKeysOfCommonTerminals) {
  struct Row {
    const char* bytes;
    Key key;
  } rows[] = {
      {"\x1bOP", sp(scancode::kF1)},    {"\x1b[11~", sp(scancode::kF1)},
      {"\x1b[[A", sp(scancode::kF1)},   {"\x1b[[E", sp(0x3F)},
      {"\x1b[15~", sp(0x3F)},           {"\x1b[21~", sp(scancode::kF10)},
      {"\x1b[24~", sp(scancode::kF12)}, {"\x1b[A", sp(scancode::kUp)},
      {"\x1bOB", sp(scancode::kDown)},  {"\x1b[H", sp(scancode::kHome)},
      {"\x1b[1~", sp(scancode::kHome)}, {"\x1b[4~", sp(scancode::kEnd)},
      {"\x1b[F", sp(scancode::kEnd)},   {"\x1b[5~", sp(scancode::kPgUp)},
      {"\x1b[6~", sp(scancode::kPgDn)}, {"\x1b[2~", sp(scancode::kIns)},
      {"\x1b[3~", sp(scancode::kDel)},  {"\x1b[1;5C", sp(scancode::kRight)},
  };
  for (const Row& r : rows) {
    std::vector<Key> keys = decodeAll(r.bytes);
    // Exactly one key means no byte of the sequence leaked out as a key of its own. The message
    // skips the ESC to stay readable.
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
