// Random structured programs: every block family nested to depth, every
// condition form, conditions over several records, ANDDO, the exit words,
// LEVEL, free-form and fixed-column operations, subroutines with SAVE,
// macros with parameters from the source and from the library. Every loop
// has a way out that the program itself guarantees, so both runs end.
#pragma once

#include <cstdint>

#include "tests/exec/program.h"

namespace krv::exec {

struct GeneratorOptions {
  int maxDepth = 5;
  int maxStatements = 40;  // about this many statements in the main part
  // Forms whose translation is known to be wrong today and being mended;
  // off, they are never generated.
  //
  // A condition over several records that changes between tests that hold
  // when their indicator is on and tests that hold when it is off (NEOF,
  // CHAIN F, LOKUP NF, TESTB NON NOFF NMX), other than a comparison after
  // the latter: a skipped record leaves the indicator as the record before
  // set it, which the next record reads the other way round, and the
  // translation gives the wrong answer.
  bool mixedPolarity = false;
  // READ on a record that continues a condition: its SETOF line turns off
  // the indicator that its READ line is conditioned by, so after AND (or
  // after OR following a test that holds when its indicator is off) the
  // READ never runs.
  bool readContinued = false;
  // LEVEL USING with no control level: krvscan blanks the control level,
  // krvlogic keeps the one in force, so the lines of one block get two.
  bool levelUsingAlone = false;
  // A LOKUP condition in a DO that has USING: the LOKUP takes the DO's
  // counter as its index (Z-ADD 1 into it, array,counter).
  bool lokupInCountedDo = false;
};

Program generateProgram(uint32_t seed, const GeneratorOptions& options = {});

}  // namespace krv::exec
