// The copy member loaders: COPYIN.DAT into the member library COPYO.
//
// copyexs creates a new library and adds every stored line; copyex brings an
// existing library up to date in place, rewriting lines with the same key,
// adding new ones, and marking where a shorter member now ends ("$$$").
#pragma once

#include <string>

#include "copyex/members.h"
#include "recfile/haltprompt.h"
#include "recfile/keyedfile.h"
#include "recfile/screenfile.h"

namespace krv::copyex {

enum class LoadMode {
  kCreate,  // copyexs
  kUpdate,  // copyex
};

// One run of a loader over its files, from open to close.
int runLoader(LoadMode mode);
int runLoader(LoadMode mode, recfile::ScreenFile& screen, recfile::HaltPrompt& halt);

// The per-line work, kept apart from the files so it can be followed line by line.
struct Loader {
  LoadMode mode;
  recfile::KeyedFile& library;  // COPYO
  recfile::HaltPrompt& halt;
  recfile::ScreenFile* screen;  // progress of member names (copyexs only)
  std::string memberName;       // the current member, blank until the first header
  int lineCounter = 0;          // lines of the current member stored so far
  bool memberStarted = false;   // copyex: a header has been seen
  bool overflowShown = false;   // the current member's 10,000th line was reported
  long membersLoaded = 0;       // member headers taken, for the summary
  long linesStored = 0;         // member lines stored or rewritten, for the summary

  void takeLine(const InputLine& line);
  void finish();  // copyex: the end record after the last member

 private:
  void markEnd();
  void store(const InputLine& line);
  void check(int status);
};

}  // namespace krv::copyex
