/*
 * Decides from the TERM and COLORTERM environment variables whether the process runs in colour or
 * monochrome text mode.
 */
#include "platform/video.h"

#include <cstdlib>

namespace krv::platform {

bool terminalHasColour(std::string_view term, bool colorTermSet) {
  if (colorTermSet) return true;
  if (term.empty() || term == "dumb") return false;
  if (term.find("color") != std::string_view::npos) return true;
  for (std::string_view family : {"xterm", "screen", "tmux", "rxvt", "linux", "konsole", "gnome",
                                  "putty", "alacritty", "kitty", "foot", "st-", "cygwin"}) {
    // Only the start is compared, so "screen.linux" passes as screen, while "vt100" matches
    // nothing.
    if (term.substr(0, family.size()) == family) return true;
  }
  return false;
}

int textMode() {
  const char* term = std::getenv("TERM");
  const char* colorTerm = std::getenv("COLORTERM");
  // An unset TERM gives a null pointer, which string_view cannot take.
  bool colour = terminalHasColour(term ? term : "", colorTerm && *colorTerm);
  return colour ? kModeColourText : kModeMonoText;
}

}  // namespace krv::platform
