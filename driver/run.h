// The two ways krv runs: on the current directory as the batch file runs
// the passes, or on FILEs named on the command line. Each returns the exit
// status: 0 without errors, 1 with source errors, 2 with a file failure.
#pragma once

#include "driver/options.h"

namespace krv::driver {

int runDirectory();
int runFiles(const Options& o);

}  // namespace krv::driver
