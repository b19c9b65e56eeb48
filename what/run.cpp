#include "what/run.h"

#include "what/commandline.h"
#include "what/commands.h"

namespace krv::what {

namespace {

void message(Io& io, std::string_view text) {
  io.write(text);
  io.write(kBell);
  io.write(kLineEnd);
}

// WHAT with no command word waits for one key, shown as it is typed.
void waitForKey(Io& io) {
  io.openKeyboard();
  std::optional<platform::Key> key = io.readKey();
  if (!key || key->special()) return;
  if (key->ascii == kCtrlC && io.keyboardIsTerminal()) {
    io.breakRun();
    return;
  }
  char c = static_cast<char>(key->ascii);
  io.write(std::string_view(&c, 1));
}

}  // namespace

bool passResult(platform::MasterEnvironment& env, std::string_view text, bool quiet, Io& io,
                bool& changed) {
  // The calling shell learns KRV's state either way, so a KRV it kept
  // unexported, or the answer of an earlier run, cannot pass for a result
  // that did not fit.
  changed = true;
  platform::removeEntry(env, kResultName);
  if (!platform::usedLength(env)) {
    // A block without its end takes no new entry: KRV is unset.
    if (!quiet) message(io, kOutOfSpace);
    return false;
  }
  if (platform::appendEntry(env, kResultName, text)) return true;
  if (!quiet) message(io, kOutOfSpace);
  return false;
}

RunOutcome runWhat(std::string_view tail, Io& io, Machine& m, platform::MasterEnvironment& env) {
  RunOutcome out;
  if (m.osVersion().major == 0) {
    message(io, kOldVersion);
    return out;
  }
  CommandLine cl = parseCommandTail(tail);
  if (!cl.hasWord) {
    waitForKey(io);
    return out;
  }
  Result r = runCommand(cl, io, m, env);
  switch (r.kind) {
    case Result::Kind::kInvalid:
      message(io, kInvalidCommand);
      return out;
    case Result::Kind::kBroken:
      out.exitCode = 0;
      return out;
    case Result::Kind::kValue:
      break;
  }
  passResult(env, r.text, cl.letter == 'E', io, out.environmentChanged);
  out.exitCode = r.number;
  return out;
}

}  // namespace krv::what
