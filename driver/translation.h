// What krv keeps of one program while its two passes run in this process:
// the errors each pass reports, placed at the user's line through the line
// map, the notes on open blocks, and the labels of the translated lines for
// the label check at the end.
//
// The passes may run at the same time on two threads: what phase one
// reports is kept apart from what phase two reports, and the two are put
// together, in the order one pass after the other gives, once both are done.
#pragma once

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "driver/blocktrack.h"
#include "driver/diagnostics.h"
#include "driver/labelcheck.h"
#include "driver/origin.h"
#include "driver/outputfile.h"
#include "logic/logicpass.h"
#include "scan/scanstate.h"

namespace krv::driver {

class Translation {
 public:
  // Where the line phase one is working on came from.
  static Origin originOf(const scan::ScanState& s);
  // The same into `at`, which keeps the memory of its member name.
  static void placeAt(const scan::ScanState& s, Origin& at);

  // Phase one's errors, kept apart until both passes are done.
  void watchScan(scan::ScanState& s);
  // Phase two's errors and labels: `current` is where the record being
  // handled came from. The lines still go on to the pass's own sink. With
  // `checkLabels` false the lines are not looked at here: the caller hands
  // them to labels() itself.
  void watchLogic(logic::LogicPass& p, std::function<Origin()> current, bool checkLabels = true);
  LabelCheck& labels() { return labels_; }
  // Phase one's errors put before phase two's, without the analyser errors
  // phase two found again; for a run in which phase two did not run.
  void mergePasses();
  // mergePasses, the label check over the translated lines, then the errors
  // in line order.
  void finish();

  Diagnostics diags;  // phase two's errors and every file failure

 private:
  static std::string placeKey(const Origin& at, int number);

  struct Repeat {
    std::size_t item;  // phase two's error: its index in diags
    std::string key;   // its placeKey
  };

  BlockTracker blocks_;
  Diagnostics scanDiags_;                     // phase one's errors
  std::unordered_set<std::string> analysed_;  // the analyser's errors phase one reported
  std::vector<Repeat> maybeRepeated_;         // phase two's analyser errors
  LabelCheck labels_;
};

// A file-mode translation: one source file to one output file.
struct FileJob {
  std::string source;        // as named on the command line
  std::string output;        // where the translation goes
  std::string intermediate;  // where the intermediate goes when kept; empty: not kept
  std::string library;       // the library pair to read; empty: no members
  std::string libraryName;   // the library as messages name it
};

struct FileResult {
  Diagnostics diags;
  bool failed = false;     // a file failure: nothing was written
  bool stopped = false;    // a stop signal came first: nothing was written
  ReleasedFiles replaced;  // the files the output replaced, being freed
};

// Reads the source, runs both passes, checks the labels and writes the
// output whole (and the intermediate when asked). The output streams into
// its new file as phase two writes it.
FileResult translateFile(const FileJob& job);

}  // namespace krv::driver
