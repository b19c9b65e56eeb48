// krvlogic: phase two of the translation, RPGPGM.DAT to OUTPUT.DAT.
#include "logic/logicpass.h"
#include "platform/options.h"

namespace {
// Settles the command line against this usage text first, and only then starts the logic pass over
// the files.
constexpr krv::platform::ProgramUsage kUsage = {
    "krvlogic", "[--help | --version]",
    "Phase two of the translation, run after krvscan in the same directory:\n"
    "reads RPGPGM.DAT and writes OUTPUT.DAT, plain RPG II in which every block\n"
    "statement has become TAG and GOTO lines. Takes no arguments; always ends\n"
    "with exit code 0. See krvlogic(1) and krv(7).\n"};
}

int main(int argc, char** argv) {
  // A result of 0 or more is the exit code and ends the program here; a negative one lets the pass
  // run.
  if (int rc = krv::platform::settleNoArguments(argc, argv, kUsage); rc >= 0) return rc;
  return krv::logic::runLogic();
}
