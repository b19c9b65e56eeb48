// One random program end to end: its library loaded with copyexs, both
// passes run as the real programs in a scratch directory, OUTPUT.DAT run
// by the interpreter, and the result compared with the program's direct
// meaning: every field and indicator the program owns and the EXCPT trace.
#pragma once

#include <string>
#include <vector>

#include "tests/exec/program.h"

namespace krv::exec {

struct Translation {
  bool ok = false;
  std::string problem;              // a program that failed, or an error a pass reported
  std::vector<std::string> output;  // OUTPUT.DAT lines
  std::vector<std::string> rpgpgm;  // RPGPGM.DAT lines
};

// Runs copyexs, krvscan and krvlogic from `binDir` on the program.
Translation translate(const Program& p, const std::string& binDir);

struct Verdict {
  bool same = false;
  // How it failed: "translation" (a pass failed or reported an error),
  // "meaning" (the direct run stopped: a fault of the generator), "limit"
  // (a run did not finish), "run" (the translation's run stopped on a
  // line), "differs" (the results differ).
  std::string kind;
  std::string report;  // what differs, with the program and its translation
};

// Translates, runs both ways and compares.
Verdict check(const Program& p, const std::string& binDir);

// Removes statements while the program still fails, and returns the
// smallest failing program found.
Program reduce(const Program& p, const std::string& binDir);

// The program's files as text, for a report.
std::string listing(const Program& p);

}  // namespace krv::exec
