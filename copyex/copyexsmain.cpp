// copyexs: loads COPYIN.DAT into a new member library COPYO.
#include "copyex/loader.h"
#include "platform/options.h"

namespace {
constexpr krv::platform::ProgramUsage kUsage = {
    "copyexs", "[--help | --version]",
    "Loads COPYIN.DAT into a new member library COPYO.DBF/COPYO.NDX (an old\n"
    "pair of that name is replaced), showing each member's name. Rename the\n"
    "pair to MACROS.DBF/MACROS.NDX for krvscan. Takes no arguments.\n"
    "See copyexs(1).\n"};
}

int main(int argc, char** argv) {
  // A result of zero or more is the exit status and ends the program before the loader runs,
  // leaving an existing COPYO untouched; a negative one lets the load go ahead.
  if (int rc = krv::platform::settleNoArguments(argc, argv, kUsage); rc >= 0) return rc;
  return krv::copyex::runLoader(krv::copyex::LoadMode::kCreate);
}
