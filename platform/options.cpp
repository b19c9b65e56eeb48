/*
 * Sorts a program's command line into running, answering or refusing. The words after the
 * program's name go into an OptionAnswer, which settleOptions prints and turns into an exit code.
 * Building the answer writes nothing, so the decision is complete before any output appears.
 */
#include "platform/options.h"

#include <unistd.h>

#include "platform/terminal.h"

#ifndef KRV_VERSION
#define KRV_VERSION "unknown"
#endif

namespace krv::platform {

namespace {

std::string usageLine(const ProgramUsage& usage) {
  std::string line = "usage: ";
  line += usage.name;
  // The first character is read without a null check, so a program without a synopsis must give ""
  // here.
  if (usage.synopsis[0] != '\0') {
    line += ' ';
    line += usage.synopsis;
  }
  line += '\n';
  return line;
}

// --help and --version alone; nothing when the words are something else.
bool answerStandard(const std::vector<std::string>& args, const ProgramUsage& usage,
                    OptionAnswer& answer) {
  // A standard option with another word beside it is not answered here; "--help x" goes back to
  // the caller undecided.
  if (args.size() != 1) return false;
  if (args[0] == "--help") {
    answer.toStdout = usageLine(usage) + usage.summary;
  } else if (args[0] == "--version") {
    answer.toStdout = versionLine(usage.name) + '\n';
  } else {
    return false;
  }
  answer.run = false;
  answer.exitCode = 0;
  return true;
}

}  // namespace

std::string versionLine(const char* name) {
  // The literals are joined by the compiler, so KRV_VERSION has to be a quoted string.
  return std::string(name) + " (KRV) " KRV_VERSION;
}

OptionAnswer answerNoArguments(const std::vector<std::string>& args, const ProgramUsage& usage) {
  OptionAnswer answer;
  if (args.empty() || answerStandard(args, usage, answer)) return answer;
  answer.run = false;
  answer.exitCode = 2;
  answer.toStderr = std::string(usage.name) + ": takes no arguments (\"" + args[0] +
                    "\" given); see " + usage.name + " --help\n" + usageLine(usage);
  return answer;
}

OptionAnswer answerHelpVersion(const std::vector<std::string>& args, const ProgramUsage& usage) {
  OptionAnswer answer;
  // The result can be ignored: when it is false, the answer is untouched and still says run.
  answerStandard(args, usage, answer);
  return answer;
}

int settleOptions(const OptionAnswer& answer) {
  if (answer.run) return -1;
  writeAll(STDOUT_FILENO, answer.toStdout);
  writeAll(STDERR_FILENO, answer.toStderr);
  return answer.exitCode;
}

std::vector<std::string> argumentsOf(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return args;
}

int settleNoArguments(int argc, char** argv, const ProgramUsage& usage) {
  return settleOptions(answerNoArguments(argumentsOf(argc, argv), usage));
}

}  // namespace krv::platform
