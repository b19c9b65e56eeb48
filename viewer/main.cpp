// viewer: shows a text file on the full screen and pages through it.
//
//   viewer [name]
//
// The name is everything after the program's name (the words joined by
// blanks); without one, or when it cannot be opened, the viewer asks for it.
#include <string>

#include "viewer/session.h"
#include "viewer/terminal_console.h"

int main(int argc, char** argv) {
  std::string name;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) name += ' ';
    name += argv[i];
  }
  krv::viewer::TerminalConsole console;
  return krv::viewer::runViewer(console, name);
}
