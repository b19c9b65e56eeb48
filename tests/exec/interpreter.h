// Runs the calculation lines of an RPG II source (OUTPUT.DAT as krvlogic
// writes it) on a Machine: conditioning indicators with N and AN/OR lines,
// control-level columns, GOTO/TAG, subroutines, and the operations KRV
// writes or passes through. Anything else stops the run with an error, and
// a step limit ends a program that loops.
#pragma once

#include <string>
#include <vector>

#include "tests/exec/machine.h"

namespace krv::exec {

struct Conditioning {
  bool negated = false;
  std::string indicator;
};

// One calculation line with an operation, the conditioning lines before it
// folded in: it runs when the control level allows and any one of the
// OR groups has all its indicators as required.
struct CalcStep {
  int lineNumber = 0;  // 1-based line of the source
  std::string text;
  std::string level;  // columns 7-8 of the first line of the group
  std::vector<std::vector<Conditioning>> groups;
  std::string factor1, operation, factor2, result;
  int length = 0;
  bool hasLength = false, hasDecimals = false, halfAdjust = false;
  int decimals = 0;
  Resulting resulting;
};

struct RunResult {
  bool ok = true;
  bool stepLimit = false;
  std::string error;  // with the line it happened on
  long steps = 0;
};

class Interpreter {
 public:
  // Reads the lines; a line that cannot be read is kept as an error that the
  // run reports at once.
  explicit Interpreter(const std::vector<std::string>& lines);

  // Defines the fields the lines define, then runs from the first line until
  // the first subroutine or the end.
  RunResult run(Machine& machine, long stepLimit = 200000);

  const std::vector<CalcStep>& steps() const { return steps_; }

 private:
  std::vector<CalcStep> steps_;
  std::string loadError_;
  size_t mainEnd_ = 0;

  size_t findTarget(const std::string& label, size_t from) const;
  size_t findSubroutine(const std::string& name) const;
  size_t regionStart(size_t at) const;
  bool allowed(const CalcStep& s, const Machine& m) const;
  // Runs from `pc` until the end of the region (the main part's end, or the
  // ENDSR of a subroutine).
  void runRegion(Machine& m, size_t pc, size_t end, long& steps, long limit,
                 std::vector<std::string>& callStack);
  // Carries out the line at `pc`, whose conditions hold; returns the next.
  size_t execute(Machine& m, size_t pc, long& steps, long limit,
                 std::vector<std::string>& callStack);
};

}  // namespace krv::exec
