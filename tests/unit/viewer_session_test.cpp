/*
 * Runs whole viewer sessions against a scripted console and checks what the user would see,
 * together with the exit code. A test queues typed lines, keys and resizes in a FakeConsole,
 * writes the file to view into a scratch directory and calls runViewer(), which takes from the
 * queues until the session ends. Meanwhile the console records the printed text, the last screen
 * and the rows given at start and end, and the assertions read those records. The queues must be
 * filled first, since runViewer() returns only when the session is over.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/video.h"
#include "tests/unit/scratch_dir.h"
#include "viewer/session.h"

namespace krv::viewer {
namespace {

namespace fs = std::filesystem;
using platform::Key;
namespace scancode = platform::scancode;

// A console with typed lines and keys given in advance; it keeps what was
// printed and the last screen shown.
class FakeConsole : public Console {
 public:
  int mode = platform::kModeColourText;
  platform::TermSize termSize{25, 80};
  std::deque<std::string> lines;  // typed lines; none left: end of input
  std::deque<Input> inputs;       // keys and resizes; none left: end of input
  // Holds one size for each queued resize, in the same order; resize() fills both queues together,
  // and read() relies on that.
  std::deque<platform::TermSize> sizesAfterResize;
  std::string printed;  // everything print() got
  // Stays empty until the first show(), which lets a test tell that no file was viewed.
  std::optional<platform::TextScreen> lastScreen;
  int screensShown = 0;
  int cleared = 0;      // clearScreen() calls
  int startedRows = 0;  // rows given to the last startScreen(); 0: never
  int endedRows = 0;    // rows given to endScreen(); 0: never

  int textMode() override { return mode; }
  platform::TermSize size() override { return termSize; }
  void clearScreen() override { ++cleared; }
  void print(std::string_view text) override { printed += text; }
  std::optional<std::string> readLine() override {
    // The end of input leaves no echo, so the printed text tells it apart from an empty line,
    // which leaves CR LF.
    if (lines.empty()) return std::nullopt;
    std::string l = lines.front();
    lines.pop_front();
    printed += l + "\r\n";  // the echo
    return l;
  }
  Input read() override {
    if (inputs.empty()) return Input{Input::Kind::kEnd, {}};
    Input in = inputs.front();
    inputs.pop_front();
    // The size changes only when the resize is read, so keys queued before it still meet the old
    // size.
    if (in.kind == Input::Kind::kResize) {
      termSize = sizesAfterResize.front();
      sizesAfterResize.pop_front();
    }
    return in;
  }
  void startScreen(int rows) override { startedRows = rows; }
  void show(const platform::TextScreen& screen, bool) override {
    lastScreen = screen;
    ++screensShown;
  }
  void endScreen(int rows) override { endedRows = rows; }

  void key(unsigned char ascii) { inputs.push_back(Input{Input::Kind::kKey, Key{ascii, 0}}); }
  void special(unsigned char code) { inputs.push_back(Input{Input::Kind::kKey, Key{0, code}}); }
  void resize(platform::TermSize s) {
    inputs.push_back(Input{Input::Kind::kResize, {}});
    sizesAfterResize.push_back(s);
  }
  // Needs a screen to have been shown; where that is in doubt, test lastScreen first.
  std::string row(int r) const { return lastScreen->rowBytes(r); }
};

class ViewerSession : public ::testing::Test {
 protected:
  std::string file(const std::string& name, const std::string& bytes) {
    return scratch_.put(name, bytes);
  }
  static std::string lines(int count) {
    std::string s;
    for (int i = 1; i <= count; ++i) s += "line " + std::to_string(i) + "\r\n";
    return s;
  }
  // Each test gets a fixture object of its own, and with it a fresh directory, so file names may
  // repeat between tests.
  testkit::ScratchDir scratch_;
};

// The prompt comes before a name is read, the question below after a typed name has failed. Tests
// join the two with the echoed names to give the exact output.
const std::string kPrompt = "\r\n\r\nEnter filename: ";
const std::string kProblem = "\r\nFile problem. Try again? ";

TEST_F(ViewerSession, NameFromTheCommandLineThenPagingUntilEsc) {
  FakeConsole c;
  c.special(scancode::kPgDn);
  c.key('q');  // ignored: no new screen
  c.key(platform::kEsc);
  c.special(scancode::kDown);  // never read
  EXPECT_EQ(runViewer(c, file("notes.txt", lines(100))), 0);
  EXPECT_EQ(c.printed, "");
  EXPECT_EQ(c.cleared, 1);
  EXPECT_EQ(c.startedRows, 25);
  EXPECT_EQ(c.screensShown, 2);
  EXPECT_EQ(c.row(2).substr(0, 8), "line 24 ");
  EXPECT_EQ(c.row(25).substr(0, 34), " Line: 24       File: NOTES.TXT   ");
  EXPECT_EQ(c.lastScreen->at(25, 1).attr, platform::kAttrBlue);
  EXPECT_EQ(c.endedRows, 25);
  // The Down queued after ESC is still there, so the session stopped reading at ESC.
  EXPECT_EQ(c.inputs.size(), 1u);
}

TEST_F(ViewerSession, AMissingNameIsAskedFor) {
  std::string typed = file("a.txt", "typed\r\n");
  FakeConsole c;
  c.lines = {typed};
  EXPECT_EQ(runViewer(c, ""), 0);  // keys end: as at ESC
  EXPECT_EQ(c.printed, kPrompt + typed + "\r\n");
  EXPECT_EQ(c.row(2).substr(0, 6), "typed ");
  EXPECT_EQ(c.endedRows, 25);

  FakeConsole notFound;
  notFound.lines = {file("b.txt", "b\r\n")};
  EXPECT_EQ(runViewer(notFound, (scratch_.path() / "nothere.txt").string()), 0);
  // A bad name from the command line leads straight to the prompt: the printed text starts with it
  // and not with the question about a file problem.
  EXPECT_EQ(notFound.printed.substr(0, kPrompt.size()), kPrompt);
  EXPECT_EQ(notFound.row(2).substr(0, 2), "b ");
}

TEST_F(ViewerSession, ATypedNameNotFoundOffersAnotherTry) {
  std::string good = file("good.txt", "good\r\n");
  std::string bad = (scratch_.path() / "bad.txt").string();
  struct Case {
    const char* what;
    const char* answer;  // keys to the question, one per try
    bool viewed;
  } cases[] = {
      {"Y tries again", "Y", true},
      {"y too", "y", true},
      {"another key ends", "n", false},
      {"no key left ends", "", false},
  };
  for (const Case& k : cases) {
    FakeConsole c;
    // The good name is reached only by a second try; with "n" or no key it stays unread and no
    // screen is shown.
    c.lines = {bad, good};
    for (const char* a = k.answer; *a; ++a) c.key(static_cast<unsigned char>(*a));
    EXPECT_EQ(runViewer(c, ""), 0) << k.what;
    std::string want = kPrompt + bad + "\r\n" + kProblem;
    // The answer key itself is not echoed, so the second prompt follows the question directly.
    if (k.viewed) want += kPrompt + good + "\r\n";
    EXPECT_EQ(c.printed, want) << k.what;
    EXPECT_EQ(c.lastScreen.has_value(), k.viewed) << k.what;
    EXPECT_EQ(c.endedRows, 25) << k.what;  // the ending as at ESC either way
  }
}

TEST_F(ViewerSession, NoInputAtAllEndsWithoutWaiting) {
  FakeConsole c;
  EXPECT_EQ(runViewer(c, ""), 0);
  // No name is echoed between the two texts, and the missing answer counts as a no.
  EXPECT_EQ(c.printed, kPrompt + kProblem);
  EXPECT_FALSE(c.lastScreen);
}

TEST_F(ViewerSession, TypedNameHoldsAt64Characters) {
  std::string name = scratch_.path().string() + "/";
  // Filled up with n to 64 characters exactly, so the scratch path with its slash has to be
  // shorter than that.
  name += std::string(64 - name.size(), 'n');
  // put() wants a name relative to the scratch directory, so the directory and the slash are taken
  // off again.
  file(name.substr(scratch_.path().string().size() + 1), "fits\r\n");
  FakeConsole c;
  // 69 characters are typed; the file is found only if the last five are dropped.
  c.lines = {name + "extra"};
  EXPECT_EQ(runViewer(c, ""), 0);
  ASSERT_TRUE(c.lastScreen);
  EXPECT_EQ(c.row(2).substr(0, 5), "fits ");
}

TEST_F(ViewerSession, FileTooBigEndsWithCode2AndLeavesTheScreen) {
  FakeConsole c;
  c.key(platform::kEsc);
  // 65521 is one byte over the limit. The viewer ends before it starts its screen, so both row
  // counts keep their 0, and the name is not asked for again.
  EXPECT_EQ(runViewer(c, file("big.txt", std::string(65521, 'x'))), 2);
  EXPECT_EQ(c.printed, "\r\nFile too big\r\n");
  EXPECT_EQ(c.startedRows, 0);
  EXPECT_EQ(c.endedRows, 0);

  FakeConsole fits;
  EXPECT_EQ(runViewer(fits, file("fits.txt", std::string(65520, 'x'))), 0);
  // A file of 65520 bytes without a line end still loads; its single line is cut at column 80.
  EXPECT_EQ(fits.row(2), std::string(80, 'x'));
}

TEST_F(ViewerSession, CtrlZAtTheEnd) {
  FakeConsole one;
  EXPECT_EQ(runViewer(one, file("z1.txt", "a\r\nb\r\n\x1a")), 0);
  EXPECT_EQ(one.lastScreen->dump().substr(0, 7), "\na\nb\n\n\n");

  FakeConsole padded;
  EXPECT_EQ(runViewer(padded, file("z3.txt", "a\r\nb\r\n\x1a\x1a\x1a")), 0);
  // Only the last of the three Ctrl-Z bytes ends the text; the two before it are shown as the
  // glyph of 0x1A.
  std::string want = "\na\nb\n→→\n\n";
  EXPECT_EQ(padded.lastScreen->dump().substr(0, want.size()), want);
}

TEST_F(ViewerSession, EmptyFileShowsABlankScreenWhateverIsPressed) {
  FakeConsole c;
  for (unsigned char k :
       {scancode::kDown, scancode::kPgDn, scancode::kEnd, scancode::kUp, scancode::kPgUp})
    c.special(k);
  EXPECT_EQ(runViewer(c, file("empty.txt", "")), 0);
  // The first screen and one for each of the five keys: a move key draws again even when nothing
  // can move.
  EXPECT_EQ(c.screensShown, 6);
  for (int r = 1; r <= 24; ++r) EXPECT_EQ(c.row(r), std::string(80, ' '));
  EXPECT_EQ(c.row(25).substr(0, 9), " Line: 1 ");
}

TEST_F(ViewerSession, MonochromeStatusLineIsReverse) {
  FakeConsole c;
  c.mode = platform::kModeMonoText;
  EXPECT_EQ(runViewer(c, file("m.txt", "m\r\n")), 0);
  EXPECT_EQ(c.lastScreen->at(25, 40).attr, platform::kAttrReverse);
}

TEST_F(ViewerSession, ResizeRedrawsWithTheNewLayout) {
  FakeConsole c;
  c.resize({30, 100});
  c.special(scancode::kPgDn);  // 28 rows of text now
  c.resize({25, 80});
  c.special(scancode::kPgDn);
  EXPECT_EQ(runViewer(c, file("r.txt", lines(100))), 0);
  // The first screen, two resizes and two PgDn make 5. A resize draws again at once, without
  // waiting for a key.
  EXPECT_EQ(c.screensShown, 5);
  EXPECT_EQ(c.lastScreen->rows(), 25);
  EXPECT_EQ(c.row(2).substr(0, 8), "line 52 ");  // 1 + 28 + 23
  EXPECT_EQ(c.row(25).substr(0, 10), " Line: 52 ");
  EXPECT_EQ(c.endedRows, 25);

  FakeConsole tall;
  tall.termSize = {40, 80};
  tall.special(scancode::kEnd);
  EXPECT_EQ(runViewer(tall, file("t.txt", lines(100))), 0);
  EXPECT_EQ(tall.row(2).substr(0, 8), "line 63 ");  // the last 38 lines
  EXPECT_EQ(tall.row(40).substr(0, 10), " Line: 63 ");
  EXPECT_EQ(tall.endedRows, 40);
}

TEST(ViewerEnding, KeepsTheUpperHalfAndLeavesTheCursorAboveTheLastRow) {
  // With 25 rows, rows 1 to 12 stay, the screen is cleared from row 13 down, and the cursor is put
  // on row 24 and made visible. With 40 rows the same steps give 21 and 39.
  EXPECT_EQ(endingSequence(25), "\x1b[0m\x1b[13;1H\x1b[J\x1b[24;1H\x1b[?25h");
  EXPECT_EQ(endingSequence(40), "\x1b[0m\x1b[21;1H\x1b[J\x1b[39;1H\x1b[?25h");
}

}  // namespace
}  // namespace krv::viewer
