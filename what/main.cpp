// WHAT: answers a batch script. It asks the user for a key or a line, or
// probes the machine, and gives the answer back as its exit code and as the
// variable KRV, which the WHAT shell function (tools/what.sh) brings into
// the calling script.
#include <cstring>

#include "platform/environment.h"
#include "platform/options.h"
#include "platform/terminal.h"
#include "what/commandline.h"
#include "what/help.h"
#include "what/linuxio.h"
#include "what/linuxmachine.h"
#include "what/run.h"

extern char** environ;

int main(int argc, char** argv) {
  krv::what::LinuxIo io;
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    krv::what::showHelp(io);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::string line = krv::platform::versionLine("WHAT") + "\n";
    krv::platform::writeAll(1, line);
    return 0;
  }
  krv::platform::MasterEnvironment env = krv::platform::receivedEnvironment(environ);
  krv::what::LinuxMachine machine;
  std::string tail = krv::what::commandTailFrom(argc, argv);
  krv::what::RunOutcome out = krv::what::runWhat(tail, io, machine, env);
  if (out.environmentChanged) krv::platform::handBackEntry(env, krv::what::kResultName);
  return out.exitCode;
}
