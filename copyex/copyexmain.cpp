// copyex: brings the member library COPYO up to date from COPYIN.DAT.
#include "copyex/loader.h"
#include "platform/options.h"

namespace {
constexpr krv::platform::ProgramUsage kUsage = {
    "copyex", "[--help | --version]",
    "Brings the existing member library COPYO.DBF/COPYO.NDX up to date from\n"
    "COPYIN.DAT: members already there are rewritten, new ones added. Takes no\n"
    "arguments. See copyex(1).\n"};
}

int main(int argc, char** argv) {
  if (int rc = krv::platform::settleNoArguments(argc, argv, kUsage); rc >= 0) return rc;
  return krv::copyex::runLoader(krv::copyex::LoadMode::kUpdate);
}
