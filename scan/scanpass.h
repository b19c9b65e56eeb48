// krvscan, phase one: SOURCE.DAT and the member library MACROS in,
// RPGPGM.DAT and the console out. One pass, record by record.
#pragma once

#include <functional>
#include <string>

#include "recfile/haltprompt.h"
#include "recfile/keyedfile.h"
#include "recfile/linefile.h"
#include "recfile/programrun.h"
#include "recfile/runfiles.h"
#include "recfile/screenfile.h"
#include "scan/scanstate.h"

namespace krv {

struct ScanPass {
  ScreenFile& screen;  // SCREEN.DAT, the console
  HaltPrompt& halt;
  LineFile source;   // SOURCE.DAT, drives the run
  KeyedFile macros;  // MACROS, the member library
  LineFile rpgpgm;   // RPGPGM.DAT, the intermediate program
  ScanState state;   // everything the pass keeps between records

  ScanPass(ScreenFile& s, HaltPrompt& h);

  // Opens the four files in their order, each registered for closing.
  void openFiles(RunFiles& files);
};

// The date of the run as MMDDYY.
std::string runDateText();

// Every record that `next` gives, in order, then the end of the run. An
// answer 1 at a halt abandons the record's work and goes on with the next.
void runSource(ScanState& s, std::function<bool(Record&)> next);
// The same steps for the program's record loop.
RecordSteps sourceSteps(ScanState& s, std::function<bool(Record&)> next);

// The whole program: opens, runs, closes; always 0. `setUp` sees the pass
// before its files are opened (krv wires its line map there).
int runScan();
int runScan(ScreenFile& screen, HaltPrompt& halt, const std::function<void(ScanPass&)>& setUp = {});

}  // namespace krv
