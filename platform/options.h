// The command-line conventions every KRV program shares: --help and
// --version, and a usage error for words a program does not take.
//
// The translators and loaders work on fixed file names and take no
// arguments; a word given to them is a mistake (a file name, an option of
// another tool), and running on would overwrite the fixed output files. So
// the words are looked at before any file is opened.
#pragma once

#include <string>
#include <vector>

namespace krv::platform {

struct ProgramUsage {
  const char* name;      // the program's name as the user types it
  const char* synopsis;  // what follows the name on the usage line
  const char* summary;   // what --help shows after the usage line, lines ended by \n
};

struct OptionAnswer {
  bool run = true;       // false: the program ends at once with exitCode
  int exitCode = 0;      // 0 for --help and --version, 2 for a usage error
  std::string toStdout;  // help or version text
  std::string toStderr;  // the usage error
};

// The version line: "NAME (KRV) VERSION".
std::string versionLine(const char* name);

// For a program that takes no arguments: none given runs it; --help or
// --version alone answers on standard output; anything else is a usage error.
OptionAnswer answerNoArguments(const std::vector<std::string>& args, const ProgramUsage& usage);

// For a program whose arguments are its own (viewer's file name, WHAT's
// command): --help or --version alone answers, everything else runs.
OptionAnswer answerHelpVersion(const std::vector<std::string>& args, const ProgramUsage& usage);

// Writes the answer's texts; returns the exit code, or -1 when the program
// is to run.
int settleOptions(const OptionAnswer& answer);

// The arguments after the program's name.
std::vector<std::string> argumentsOf(int argc, char** argv);

// The whole check of a program that takes no arguments, at the top of its
// main: -1 when it is to run, else the exit code it ends with.
int settleNoArguments(int argc, char** argv, const ProgramUsage& usage);

}  // namespace krv::platform
