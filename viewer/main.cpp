// viewer: shows a text file on the full screen and pages through it.
//
//   viewer [name]
//
// The name is everything after the program's name (the words joined by
// blanks); without one, or when it cannot be opened, the viewer asks for it.
// --help and --version alone answer instead; "--" before the name lets a
// file called --help be viewed.
#include <string>

#include "platform/options.h"
#include "viewer/session.h"
#include "viewer/terminalconsole.h"

namespace {
constexpr krv::platform::ProgramUsage kUsage = {
    "viewer", "[--] [NAME]",
    "Shows the text file NAME on the whole terminal (asks for the name when\n"
    "none is given) and pages through it: Down/Up a line, PgDn/PgUp a screen,\n"
    "Home the first line, End the last screen, ESC ends. A file bigger than\n"
    "65,520 bytes is \"File too big\" (exit code 2). See viewer(1).\n"};
}

int main(int argc, char** argv) {
  std::vector<std::string> args = krv::platform::argumentsOf(argc, argv);
  if (int rc = krv::platform::settleOptions(krv::platform::answerHelpVersion(args, kUsage));
      rc >= 0)
    return rc;
  if (!args.empty() && args[0] == "--") args.erase(args.begin());
  std::string name;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i > 0) name += ' ';
    name += args[i];
  }
  krv::viewer::TerminalConsole console;
  return krv::viewer::runViewer(console, name);
}
