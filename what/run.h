// One run of WHAT: the version check, the command, and the result passed
// back into the master environment and the exit code.
#pragma once

#include <string_view>

#include "platform/environment.h"
#include "what/io.h"
#include "what/machine.h"

namespace krv::what {

constexpr std::string_view kResultName = "KRV";
constexpr std::string_view kOldVersion = "Must have DOS Version 2.0 or higher";
constexpr std::string_view kInvalidCommand = "Invalid command";
constexpr std::string_view kOutOfSpace = "Out of environment space";

struct RunOutcome {
  int exitCode = 0;                 // the result number
  bool environmentChanged = false;  // KRV was set or removed in the master environment
};

// Runs the command of `tail` and passes its result into `env`.
RunOutcome runWhat(std::string_view tail, Io& io, Machine& m, platform::MasterEnvironment& env);

// Puts a result string into the master environment as KRV: the old entry
// goes, the new one is added when it fits. False (and the message, unless
// `quiet`) when it does not fit.
bool passResult(platform::MasterEnvironment& env, std::string_view text, bool quiet, Io& io,
                bool& changed);

}  // namespace krv::what
