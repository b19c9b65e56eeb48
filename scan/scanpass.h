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

namespace krv::scan {

struct ScanPass {
  recfile::ScreenFile& screen;  // SCREEN.DAT, the console
  recfile::HaltPrompt& halt;
  recfile::LineFile source;   // SOURCE.DAT, drives the run
  recfile::KeyedFile macros;  // MACROS, the member library
  recfile::LineFile rpgpgm;   // RPGPGM.DAT, the intermediate program
  ScanState state;            // everything the pass keeps between records

  ScanPass(recfile::ScreenFile& s, recfile::HaltPrompt& h);

  // Opens the four files in their order, each registered for closing.
  void openFiles(recfile::RunFiles& files);
};

// The date of the run as MMDDYY.
std::string runDateText();

// Every record that `next` gives, in order, then the end of the run. An
// answer 1 at a halt abandons the record's work and goes on with the next.
void runSource(ScanState& s, std::function<bool(recfile::Record&)> next);
// The same steps for the program's record loop.
recfile::RecordSteps sourceSteps(ScanState& s, std::function<bool(recfile::Record&)> next);

// The whole program: opens, runs, closes; always 0. `setUp` sees the pass
// before its files are opened (krv wires its line map there).
int runScan();
int runScan(recfile::ScreenFile& screen, recfile::HaltPrompt& halt,
            const std::function<void(ScanPass&)>& setUp = {});

}  // namespace krv::scan
