// krv: the compiler driver for structured RPG II. Both passes run in this
// process; errors are reported at the user's line; the exit status says
// whether the translation is clean (0), holds errors (1) or failed (2).
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "driver/options.h"
#include "driver/run.h"
#include "driver/usage.h"
#include "platform/options.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  krv::driver::Options o;
  if (std::string error = krv::driver::parseOptions(args, o); !error.empty()) {
    std::fprintf(stderr, "krv: %s\n%s", error.c_str(), krv::driver::kUsageHint.data());
    return 2;
  }
  if (o.help) {
    std::fwrite(krv::driver::kUsageText.data(), 1, krv::driver::kUsageText.size(), stdout);
    return 0;
  }
  if (o.version) {
    std::string line = krv::platform::versionLine("krv") + "\n";  // the version all programs show
    std::fwrite(line.data(), 1, line.size(), stdout);
    return 0;
  }
  // What no check foresees (memory or threads run out) ends krv with a
  // reason and exit status 2, never with an abort.
  try {
    return o.files.empty() ? krv::driver::runDirectory() : krv::driver::runFiles(o);
  } catch (const std::bad_alloc&) {
    std::fputs("krv: out of memory\n", stderr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "krv: %s\n", e.what());
  }
  return 2;
}
