// The text mode of the display, as a PC video adapter would report it.
#pragma once

#include <string_view>

namespace krv::platform {

constexpr int kModeColourText = 3;  // 80 x 25 colour text
constexpr int kModeMonoText = 7;    // 80 x 25 monochrome text

// True when a terminal of this type shows colours: TERM names a colour
// terminal (xterm, screen, tmux, rxvt, linux, ...) or COLORTERM is set; a
// dumb terminal, vt100-like ones and an unset TERM do not.
bool terminalHasColour(std::string_view term, bool colorTermSet);

// Mode 3 when the terminal of this process shows colours, else mode 7.
int textMode();

}  // namespace krv::platform
