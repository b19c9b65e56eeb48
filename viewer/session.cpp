/*
 * Runs the whole viewing session against an abstract console. A file is obtained first, in
 * ordinary line mode; only then does the full-screen part start, and a loop reads one input at a
 * time, lets the pager act on it and redraws. The console's size is asked for again at each
 * resize, and the layout then in force also decides how the screen is ended.
 */
#include "viewer/session.h"

#include <algorithm>

#include "platform/video.h"
#include "viewer/loader.h"
#include "viewer/pager.h"
#include "viewer/screen.h"

namespace krv::viewer {

using platform::TextScreen;

std::string endingSequence(int rows) {
  int keep = rows / 2;
  return "\x1b[0m" + platform::cursorTo(keep + 1, 1) + "\x1b[J" +
         platform::cursorTo(std::max(rows - 1, 1), 1) + std::string(platform::kShowCursor);
}

namespace {

// End of input is not a key and so counts as a no, which lets the retry loop finish when nothing
// more can be typed.
bool isYes(const Input& in) {
  return in.kind == Input::Kind::kKey && (in.key.ascii == 'Y' || in.key.ascii == 'y');
}

// A key for the retry question; a resize while it waits changes nothing.
Input readAnswer(Console& console) {
  for (;;) {
    Input in = console.read();
    if (in.kind != Input::Kind::kResize) return in;
  }
}

enum class Got { kFile, kRefused, kTooBig };

// Gets a file into `file`: the command-line name first, then typed names for
// as long as the user wants to try again.
Got getFile(Console& console, const std::string& commandName, TextFile& file) {
  bool prompt = false;
  std::string name = commandName;
  for (;;) {
    if (prompt) {
      console.print("\r\n\r\nEnter filename: ");
      name = console.readLine().value_or("");
      if (name.size() > kNameRoom) name.resize(kNameRoom);
    }
    LoadResult r = loadFile(file, name);
    if (r == LoadResult::kLoaded) return Got::kFile;
    if (r == LoadResult::kTooBig) return Got::kTooBig;
    // The question comes only after a typed name was not found. A command-line name that is not
    // found leads straight to the prompt, and so does a failed read.
    if (r == LoadResult::kNotFound && prompt) {
      console.print("\r\nFile problem. Try again? ");
      if (!isYes(readAnswer(console))) return Got::kRefused;
    }
    prompt = true;  // a name not found or a failed read: ask for a name
  }
}

}  // namespace

int runViewer(Console& console, const std::string& commandName) {
  unsigned char statusAttr =
      console.textMode() == platform::kModeMonoText ? platform::kAttrReverse : platform::kAttrBlue;
  console.clearScreen();

  TextFile file = makeTextFile();
  switch (getFile(console, commandName, file)) {
    case Got::kFile:
      break;
    case Got::kTooBig:
      console.print("\r\nFile too big\r\n");
      // The full screen has not been started yet, so there is nothing to end.
      return 2;
    case Got::kRefused: {
      Layout layout = layoutFor(console.size());
      console.endScreen(layout.rows);
      return 0;
    }
  }

  // Measured only now, because resizes during the prompts were passed over.
  Layout layout = layoutFor(console.size());
  // The pager holds only a view of the text, so `file` has to outlive it.
  Pager pager{file.text(), 0, 1, layout.textRows};
  TextScreen screen(layout.rows);
  console.startScreen(layout.rows);
  drawScreen(pager, file.statusName, statusAttr, screen);
  console.show(screen, true);
  for (;;) {
    Input in = console.read();
    if (in.kind == Input::Kind::kEnd) break;  // no more keys: as at ESC
    if (in.kind == Input::Kind::kResize) {
      layout = layoutFor(console.size());
      // Top and line number stay as they are; only the page size follows the new height.
      pager.textRows = layout.textRows;
      screen = TextScreen(layout.rows);
      // Called again because the ending it arms depends on the number of rows.
      console.startScreen(layout.rows);
      drawScreen(pager, file.statusName, statusAttr, screen);
      console.show(screen, true);
      continue;
    }
    KeyAction action = handleKey(pager, in.key);
    if (action == KeyAction::kQuit) break;
    if (action == KeyAction::kMoved) {
      drawScreen(pager, file.statusName, statusAttr, screen);
      console.show(screen, false);
    }
  }
  console.endScreen(layout.rows);
  return 0;
}

}  // namespace krv::viewer
