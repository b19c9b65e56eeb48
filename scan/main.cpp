// krvscan: phase one of the translation, SOURCE.DAT to RPGPGM.DAT.
#include "platform/options.h"
#include "scan/scanpass.h"

namespace {
constexpr krv::platform::ProgramUsage kUsage = {
    "krvscan", "[--help | --version]",
    "Phase one of the translation, run in the directory of the program:\n"
    "reads SOURCE.DAT and the member library MACROS.DBF/MACROS.NDX, stores\n"
    "macro definitions in MACROS, expands member calls and copies, and writes\n"
    "RPGPGM.DAT for krvlogic. Takes no arguments; always ends with exit code 0.\n"
    "See krvscan(1) and krv(7).\n"};
}

int main(int argc, char** argv) {
  // A result of zero or more ends the program here with that exit code, before runScan is called.
  // Zero therefore stops the run just as a positive code does, and only a negative result starts
  // the scan.
  if (int rc = krv::platform::settleNoArguments(argc, argv, kUsage); rc >= 0) return rc;
  return krv::scan::runScan();
}
