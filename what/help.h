// The help text of WHAT: two pages, each row of the table one command.
#pragma once

#include <string>
#include <vector>

#include "what/io.h"

namespace krv::what {

constexpr std::string_view kPressAKey = "Press a key to continue . . .";

// The two pages, lines without their line ends.
std::vector<std::vector<std::string>> helpPages();

// Shows the pages with "Press a key to continue . . ." between them and
// waits for that key (at once when no key is left).
void showHelp(Io& io);

}  // namespace krv::what
