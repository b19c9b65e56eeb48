// Records per second through phase two's record loop, files left out: a
// structured program of every family, as phase one passes it on, is held
// in memory and run through the pass again and again; the lines it writes
// go to a sink that only counts their bytes, the console to /dev/null.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "logic/logicpass.h"

namespace krv::logic {
namespace {

// One program unit, its blocks closed; calculation lines stand between
// the statements, about two of every three records.
const char* const kUnit[] = {
    "    +C IF FIELDA EQ FIELDB",
    "     C           FIELDA    ADD  FIELDB    TOTAL  92",
    "     C  N50      KEY       CHAINMASTER               60",
    "    +C LOOP",
    "     C* running totals",
    "     C           TOTAL     MULT 1.05      TOTAL     H",
    "    +C DO UNTIL COUNT GE 50",
    "     C                     MOVE 'ABC'     CODE    3",
    "0015-C           COUNT     ADD  1         COUNT",
    "    +C ENDDO",
    "    +C EXITIF COUNT GT 99",
    "     C                     Z-ADD0         N          50",
    "    +C ENDLOOP",
    "    +C ELSEIF COUNT GT 10",
    "     C           COUNT     COMP 100                  515253",
    "    +C SELECT",
    "    +C CASE CODE EQ 'A'",
    "     C           FIELDA    ADD  FIELDB    TOTAL  92",
    "    +C CASE CODE EQ 'B' OR",
    "    +C CODE EQ 'C'",
    "     C                     MOVE 'ABC'     CODE    3",
    "    +C CASE DEFAULT",
    "     C           TOTAL     MULT 1.05      TOTAL     H",
    "    +C ENDSEL",
    "    +C DO 10 TIMES",
    "     C  N50      KEY       CHAINMASTER               60",
    "    +C ENDDO",
    "    +C ELSE",
    "     C                     Z-ADD0         N          50",
    "    +C ENDIF",
};

void BM_LogicRecords(benchmark::State& state) {
  std::vector<recfile::Record> records;
  for (int i = 0; i < 1000; ++i)
    for (const char* line : kUnit) records.emplace_back(line);
  int devNull = ::open("/dev/null", O_WRONLY);
  long bytes = 0;
  for (auto _ : state) {
    recfile::ScreenFile screen(devNull);
    LogicPass pass(screen, [&bytes](std::string_view line) { bytes += line.size(); });
    std::size_t next = 0;
    runRecords(pass, [&](recfile::Record& r) {
      if (next == records.size()) return false;
      r = records[next++];
      return true;
    });
    screen.flush();
  }
  benchmark::DoNotOptimize(bytes);
  ::close(devNull);
  state.SetItemsProcessed(state.iterations() * static_cast<long>(records.size()));
}
BENCHMARK(BM_LogicRecords);

}  // namespace
}  // namespace krv::logic

BENCHMARK_MAIN();
