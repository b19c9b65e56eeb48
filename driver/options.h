// krv's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace krv::driver {

struct Options {
  std::vector<std::string> files;      // no FILE: the current directory as the batch file runs it
  std::optional<std::string> output;   // -o
  std::optional<std::string> library;  // -L
  int jobs = 0;                        // -j; 0: the number of processors
  bool keepIntermediate = false;       // -k
  bool help = false;
  bool version = false;
};

// Fills `o` from the arguments after the program name; "" or the usage error.
std::string parseOptions(const std::vector<std::string>& args, Options& o);

// The output of a FILE without -o: beside it, its extension replaced by .out.
std::string outputNameFor(const std::string& source);
// The kept intermediate beside an output: its extension replaced by .rpgpgm.
std::string intermediateNameFor(const std::string& output);

}  // namespace krv::driver
