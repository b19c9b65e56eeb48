// The command tail of WHAT: which command, with which prompt and argument.
//
// The tail is read the way the PC reads a program's command tail: the
// command letter and the extended flag come from the first word (as the
// first file control block holds it, in upper case), while the prompt and
// the argument are read from fixed places of the tail itself, so that
// WHAT CYN means WHAT C YN.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace krv::what {

struct CommandLine {
  bool hasWord = false;                 // the tail holds a command word at all
  char letter = ' ';                    // first character of the command word, upper case
  bool extended = false;                // the command word's second character is E or e
  std::optional<std::string> prompt;    // text between apostrophes; nothing when none given
  std::optional<std::string> argument;  // the one word after command and prompt; nothing if none
  char driveLetter = ' ';  // first character of the second word's name (K), blank if none
};

// The tail as the PC hands it to a program: each argument of the Linux
// command line after one blank, so WHAT C "'Go on?'" YN and WHAT "C 'Go on?' YN"
// both give " C 'Go on?' YN". No arguments give an empty tail.
std::string commandTailFrom(int argc, const char* const* argv);

CommandLine parseCommandTail(std::string_view tail);

// A one-line picture of a parsed command line, for tests:
// letter, "E" when extended, prompt in <>, argument in [], drive letter.
std::string dump(const CommandLine& cl);

}  // namespace krv::what
