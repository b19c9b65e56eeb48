// krvscan, phase one: SOURCE.DAT and the member library MACROS in,
// RPGPGM.DAT and the console out. One pass, record by record.
#pragma once

#include "analyser/calcline.h"
#include "recfile/haltprompt.h"
#include "recfile/keyedfile.h"
#include "recfile/linefile.h"
#include "recfile/runfiles.h"
#include "recfile/screenfile.h"
#include "scan/intermediate.h"

namespace krv {

// The kind of a SOURCE.DAT record, from positions 1-2.
enum class RecordKind {
  Control,    // "//"
  DataStart,  // "**": the first one opens the compile-time data section
  Spec,       // anything else: a specification or statement line
};
RecordKind recordKind(const StmtLine& line);

struct ScanPass {
  ScreenFile& screen;  // SCREEN.DAT, the console
  HaltPrompt& halt;
  LineFile source;   // SOURCE.DAT, drives the run
  KeyedFile macros;  // MACROS, the member library
  LineFile rpgpgm;   // RPGPGM.DAT, the intermediate program
  RunFiles files;    // closed in the order opened

  StmtLine stmtLine;                   // the line being processed
  RecordKind kind = RecordKind::Spec;  // kind of the SOURCE.DAT record being processed
  int lineNumber = 0;                  // SOURCE.DAT record number, modulo 10000
  int memberSeq = 0;                   // member record last read or stored
  bool firstRecordDone = false;        // the banner has been written
  bool dataSection = false;            // set by the first "**" record, to the end
  bool expanding = false;              // lines are taken from a member

  ScanPass(ScreenFile& s, HaltPrompt& h)
      : screen(s), halt(h), source("SOURCE.DAT", h), rpgpgm("RPGPGM.DAT", h) {}

  void openFiles();
  void run();  // every record, then the end of the run
  void processLine();
  void writeSource(const StmtLine& line);
  RecordContext context() const;
};

// The whole program: opens, runs, closes; always 0.
int runScan();

}  // namespace krv
