// Lines per second of krv's report of a program whose labels wrap: the
// label check sees TAGs and GOTOs as phase two writes them for a long
// program, every label defined again after 999 of its kind, and the report
// it makes (a second definition and its note, or a GOTO to a label defined
// twice, on most lines) is formatted to a sink that counts its bytes, on
// one thread and on several.
#include <benchmark/benchmark.h>

#include <string>

#include "driver/diagnostics.h"
#include "driver/labelcheck.h"
#include "tests/unit/driver_fixture.h"

namespace krv::driver {
namespace {

// The report of `lines` lines: a block's GOTO to its label, then its TAG.
Diagnostics report(long lines) {
  LabelCheck check;
  const char* kinds[] = {"#I", "#D", "#L"};
  for (long line = 1; line <= lines; line += 2) {
    long block = line / 2;
    std::string label = kinds[block % 3] + std::to_string(1000 + (block / 3) % 999);
    check.line(calc("", "GOTO", label), Origin{line, "", 0});
    check.line(calc(label, "TAG", ""), Origin{line + 1, "", 0});
  }
  Diagnostics d;
  check.report(d);
  d.sortByLine();
  return d;
}

void BM_Report(benchmark::State& state) {
  Diagnostics d = report(state.range(0));
  auto threads = static_cast<unsigned>(state.range(1));
  std::size_t bytes = 0;
  for (auto _ : state)
    d.format(
        "PROG.krv", [&bytes](std::string_view block) { bytes += block.size(); }, threads);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * d.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_Report)
    ->Args({500000, 0})
    ->Args({500000, 1})
    ->Args({500000, 8})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace krv::driver

BENCHMARK_MAIN();
