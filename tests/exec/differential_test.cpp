// Random structured programs translated by both passes and run: the
// translation must compute what the program means. A failing seed is
// reduced to a small program, which the failure message shows.
#include <gtest/gtest.h>

#include "tests/exec/generator.h"
#include "tests/exec/harness.h"

namespace krv::exec {
namespace {

const std::string kBin = std::string(KRV_BINARY_DIR) + "/bin";

// The seeds are run in shards so that the suite runs them side by side.
class Differential : public ::testing::TestWithParam<int> {};

TEST_P(Differential, TranslationComputesWhatTheProgramMeans) {
  const int perShard = 40;
  for (int i = 0; i < perShard; ++i) {
    uint32_t seed = static_cast<uint32_t>(GetParam() * perShard + i + 1);
    Program p = generateProgram(seed);
    Verdict v = check(p, kBin);
    if (v.same) continue;
    Program small = reduce(p, kBin);
    ADD_FAILURE() << "seed " << seed << " (" << v.kind << "), reduced from " << countStatements(p)
                  << " to " << countStatements(small) << " statements:\n"
                  << check(small, kBin).report;
    return;
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, Differential, ::testing::Range(0, 8));

}  // namespace
}  // namespace krv::exec
