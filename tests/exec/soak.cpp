// Runs any number of random programs through both passes and checks them:
//   krv_exec_soak FIRST COUNT [BINDIR]   every seed from FIRST on
//   krv_exec_soak show SEED [BINDIR]     one seed's program and result, unreduced
// Failing seeds are reduced and printed; the exit status is 1 when any failed.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "tests/exec/generator.h"
#include "tests/exec/harness.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: krv_exec_soak FIRST COUNT [BINDIR] | show SEED [BINDIR]\n";
    return 2;
  }
  std::string bin = argc > 3 ? argv[3] : std::string(KRV_BINARY_DIR) + "/bin";
  krv::exec::GeneratorOptions options;
  if (std::string(argv[1]) == "show") {
    uint32_t seed = static_cast<uint32_t>(std::stoul(argv[2]));
    krv::exec::Program p = generateProgram(seed, options);
    krv::exec::Verdict v = check(p, bin);
    std::cout << (v.same ? "same\n" + listing(p) : v.kind + "\n" + v.report);
    return v.same ? 0 : 1;
  }
  uint32_t first = static_cast<uint32_t>(std::stoul(argv[1]));
  uint32_t count = static_cast<uint32_t>(std::stoul(argv[2]));
  int failed = 0;
  for (uint32_t seed = first; seed < first + count; ++seed) {
    krv::exec::Program p = generateProgram(seed, options);
    krv::exec::Verdict v = check(p, bin);
    if (v.same) continue;
    ++failed;
    krv::exec::Program small = reduce(p, bin);
    std::cout << "seed " << seed << " (" << v.kind << "), " << countStatements(small)
              << " statements:\n"
              << check(small, bin).report << "\n";
  }
  std::cout << count << " seeds from " << first << ", " << failed << " failed\n";
  return failed ? 1 : 0;
}
