/*
 * Defines the fixed texts krv says about itself, as views of string literals that live as long as
 * the program, so nothing is allocated or freed. The include is needed for more than the type: a
 * const at namespace scope is private to its file unless an earlier extern declaration, here the
 * header's, makes it visible to others.
 */
#include "driver/usage.h"

namespace krv::driver {

// The raw literal keeps every space and line break as typed, and its text starts right after the
// opening parenthesis, so there is no blank first line. A closing parenthesis followed directly by
// a double quote would end it early. The NNN in the text is 100 plus phase one's number or 200
// plus phase two's: phase two's 14 is recorded as 214.
const std::string_view kUsageText =
    R"(Usage: krv [OPTION]... [--] [FILE]...
Translate structured RPG II into plain RPG II: phase one (member expansion,
free-form operations, statement checks), then phase two (block statements
into TAG, GOTO and COMP lines), in one run.

With no FILE, translate the program in the current directory as krvscan
followed by krvlogic do: SOURCE.DAT and the member library MACROS to
RPGPGM.DAT, then RPGPGM.DAT to OUTPUT.DAT, every file exactly as the two
programs write it. Phase two runs only when phase one has completed.

With FILEs, translate each one. A FILE's lines may end with CR LF or with
LF. Its translation goes beside it, named after it with the extension
replaced by .out (PAY.krv gives PAY.out), or to OUT with -o. The output is
written whole or not at all: a translation that fails leaves an earlier
output as it was. Errors in the source are reported and the translation is
still written, with its error lines where the RPG II compiler rejects them.

  -o OUT     write the translation of the one FILE to OUT
  -L PATH    member library: a pair named by its base name or either of its
             files (LIB, LIB.DBF, LIB.NDX), or a member text file in
             COPYIN.DAT form; default: MACROS in the current directory
             when there is one, else a library without members. The
             library is only read: a program's own MACRO definitions serve
             that program alone.
  -j N       translate up to N FILEs side by side (default: the number of
             processors); the outputs are the same as one at a time
  -k         keep the intermediate program beside the output, named after
             it with the extension .rpgpgm
  --help     show this text and exit
  --version  show the version and exit
  --         end of options: every later argument is a FILE

Errors are shown on standard error as FILE:LINE: error NNN: text, where
LINE is the line of FILE; an error in a line taken from a member names the
member and its line. After each translation every GOTO is checked to name
a label defined exactly once.

Exit status: 0 without errors, 1 when a source holds errors, 2 when a file
cannot be read or written or the command line is wrong. krv never waits for
an answer.
)";

// An ordinary literal, so its line end has to be written out.
const std::string_view kUsageHint = "Try 'krv --help' for more information.\n";

}  // namespace krv::driver
