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
};

Program generateProgram(uint32_t seed, const GeneratorOptions& options = {});

}  // namespace krv::exec
