/*
 * Builds the help text as two pages of fixed-width lines and shows them with a key press between.
 * The rows are constants; addTable puts the same heading and rule before each set, so the columns
 * line up on both pages. helpPages only assembles the lines, and showHelp adds the line ends as it
 * writes them.
 */
#include "what/help.h"

#include <array>

namespace krv::what {

namespace {

// Each width includes the gap to the next column, so a cell in the first five columns must stay at
// least one character shorter: "key, upper case" takes 15 of 16. The last width only sizes the
// rule.
constexpr std::array<std::size_t, 6> kWidths = {8, 17, 13, 16, 13, 12};

struct Row {
  std::array<const char*, 6> cells;  // Command, Purpose, Argument, Environ, Exit, Extended
};

constexpr Row kHeading = {{"Command", "Purpose", "Argument", "Environ", "Exit", "Extended"}};

constexpr std::array<Row, 6> kFirstRows = {{
    {{"C", "get a key", "allowed keys", "key, upper case", "key code", "no echo"}},
    {{"S", "get a line", "none", "the line", "its length", "no echo/edit"}},
    {{"D", "system version", "none", "major version", "major*10+min", "minor digit"}},
    {{"E", "environment room", "none", "bytes left", "bytes left", "exit / 10"}},
    {{"F", "file size", "file name", "kB, 255 if dir", "kB", "exit / 10"}},
    {{"K", "free disk space", "drive letter", "kB free", "kB", "exit / 10"}},
}};

constexpr std::array<Row, 6> kSecondRows = {{
    {{"M", "free memory", "none", "kB free", "kB", "exit / 10"}},
    {{"P", "printer ready", "none", "1 or 0", "1 or 0", "-"}},
    {{"V", "video mode", "new mode", "mode before", "mode before", "-"}},
    {{"7", "coprocessor", "none", "1 or 0", "1 or 0", "-"}},
    {{"A", "ANSI terminal", "none", "1 or 0", "1 or 0", "-"}},
    {{"Y", "current dir", "none", "\\DIR\\SUB", "backslashes", "drive letter"}},
}};

std::string line(const Row& r) {
  std::string s;
  for (std::size_t i = 0; i < r.cells.size(); ++i) {
    std::string cell = r.cells[i];
    // resize pads a short cell but also silently cuts a long one. The last cell is left as it is,
    // so rows end without padding.
    if (i + 1 < r.cells.size()) cell.resize(kWidths[i], ' ');
    s += cell;
  }
  return s;
}

std::string rule() {
  std::string s;
  for (std::size_t i = 0; i < kWidths.size(); ++i) {
    // One dash fewer than the width leaves room for the gap: 8 gives seven dashes, then a blank.
    s += std::string(kWidths[i] - 1, '-');
    if (i + 1 < kWidths.size()) s += ' ';
  }
  return s;
}

template <std::size_t N>
void addTable(std::vector<std::string>& page, const std::array<Row, N>& rows) {
  page.push_back(line(kHeading));
  page.push_back(rule());
  for (const Row& r : rows) page.push_back(line(r));
}

}  // namespace

std::vector<std::vector<std::string>> helpPages() {
  std::vector<std::string> first = {
      "WHAT - Batch file enhancer",
      "",
      "Asks the user or probes the machine for a batch script. The answer comes",
      "back twice: as the exit code and as the value of the variable KRV.",
      "",
      "  WHAT command ['prompt'] [argument]",
      "",
  };
  addTable(first, kFirstRows);
  std::vector<std::string> second;
  addTable(second, kSecondRows);
  for (const char* text : {
           "",
           "kB are 1000 bytes. Exit codes stop at 255; KRV always holds the full value.",
           "The prompt, in apostrophes, is shown on a line of its own before C and S wait.",
           "C: Enter counts as ~; an argument that starts with ` takes function and",
           "   cursor keys instead (KRV is 0 and the key's scan code).",
           "A script loads the WHAT function that brings KRV home with: . tools/what.sh",
       })
    second.emplace_back(text);
  return {first, second};
}

void showHelp(Io& io) {
  std::vector<std::vector<std::string>> pages = helpPages();
  for (std::size_t p = 0; p < pages.size(); ++p) {
    if (p > 0) {
      io.openKeyboard();
      io.write(kPressAKey);
      std::optional<platform::Key> key = io.readKey();
      // Ctrl-C breaks the run only at a terminal; the same byte from a pipe, or the end of the
      // input, just turns the page. The return serves an Io whose breakRun comes back.
      if (key && key->ascii == kCtrlC && io.keyboardIsTerminal()) {
        io.breakRun();
        return;
      }
      io.write(kLineEnd);
    }
    for (const std::string& l : pages[p]) {
      io.write(l);
      io.write(kLineEnd);
    }
  }
}

}  // namespace krv::what
