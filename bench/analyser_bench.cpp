// Statements per second through the statement analyser and the operation
// line builder, over a mix of typical statement lines; the queued lines are
// flushed to a line writer that only counts them.
#include <benchmark/benchmark.h>

#include <vector>

#include "analyser/analyser.h"

namespace krv::analyser {
namespace {

const char* const kStatements[] = {
    "IF A EQ B",
    "ADD A B C",
    "MOVE CUSTNO KEY 6",
    "SETON 50 51",
    "DO WHILE 50",
    "READ INFILE EOF-41",
    "ELSEIF CODE NE 'X'",
    "ENDIF",
    "Z-ADD 0 TOTAL 7.2",
    "KEY CHAIN MASTER NF",
    "A ADD B C 5.2H P-50",
    "IF AMOUNT GT LIMIT . OVER THE LIMIT",
    "DO 10 TIMES",
    "MOVEL 'ABC''DEF' NAME",
    "EXITLOOP",
    "ENDDO",
    "EXCPT DETAIL",
    "MULT RATE HOURS PAY 9.2H",
    "SRCH LOKUP ARR USING IX",
    "SELECT CODE TO LIMIT",
};

void BM_AnalyseAndBuild(benchmark::State& state) {
  std::vector<StmtLine> lines;
  for (const char* text : kStatements) {
    StmtLine line;
    line.put(5, '+');
    line.put(6, 'C');
    line.write(8, text);
    lines.push_back(line);
  }
  ErrorSlot errors;
  long written = 0;
  LineQueue queue(errors, [&written](CalcLine&) { ++written; });
  Analysis stmt;
  BuildResult built;
  Analyser a(errors, queue, stmt, built);
  OperationInput op;  // the work indicator both passes start with
  for (auto _ : state) {
    for (const StmtLine& line : lines) {
      errors.clear();
      stmt.continuesNext = false;
      analyseStatement(a, {.line = line});
      op.opStart = stmt.blockVerb ? stmt.opStart : 1;
      op.verbCode.set(1, 2, stmt.blockVerb ? stmt.verbInfo.get(2, 3) : "");
      built.condFlags = 0;
      buildOperationLine(a, op);
      flushQueue(queue, built.calcLine);
    }
    benchmark::DoNotOptimize(written);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(lines.size()));
}
BENCHMARK(BM_AnalyseAndBuild);

}  // namespace
}  // namespace krv::analyser

BENCHMARK_MAIN();
