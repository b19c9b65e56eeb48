// The twelve commands of WHAT. Each forms a result string (the new value of
// KRV) and a result number (the exit code).
#pragma once

#include <cstdint>
#include <string>

#include "platform/environment.h"
#include "what/commandline.h"
#include "what/io.h"
#include "what/machine.h"

namespace krv::what {

struct Result {
  enum class Kind {
    kValue,    // text and number stand; KRV is set to the text
    kInvalid,  // "Invalid command": exit code 0, KRV untouched
    kBroken,   // Ctrl-C ended the run
  };
  Kind kind = Kind::kValue;  // what the run does with the result
  std::string text;          // the result string
  int number = 0;            // the result number, 0-255
};

// The exit code of a value: the value itself, or a tenth of it with the
// extended flag, at most 255.
int limitedNumber(std::uint64_t value, bool extended);

// The letters WHAT knows, in the order it looks them up.
constexpr std::string_view kCommandLetters = "CSVDMEKFP7AY";

Result getCharacter(const CommandLine& cl, Io& io);                                     // C
Result getString(const CommandLine& cl, Io& io);                                        // S
Result videoMode(const CommandLine& cl, Machine& m);                                    // V
Result dosVersion(const CommandLine& cl, Machine& m);                                   // D
Result freeMemory(const CommandLine& cl, Machine& m);                                   // M
Result environmentLeft(const CommandLine& cl, const platform::MasterEnvironment& env);  // E
Result freeDisk(const CommandLine& cl, Machine& m);                                     // K
Result fileSize(const CommandLine& cl, Machine& m);                                     // F
Result printerReady(Machine& m);                                                        // P
Result coprocessor(Machine& m);                                                         // 7
Result ansiDriver(Io& io, Machine& m);                                                  // A
Result currentDirectory(const CommandLine& cl, Machine& m);                             // Y

// Runs the command that the letter names; kInvalid for an unknown letter.
Result runCommand(const CommandLine& cl, Io& io, Machine& m,
                  const platform::MasterEnvironment& env);

}  // namespace krv::what
