// The first-error rule: a statement line keeps only the first error found
// for it, whichever routine finds it. The pass owns one slot; the analyser,
// the line queue and the pass's own steps all record into it.
#pragma once

namespace krv::analyser {

struct ErrorSlot {
  bool errorSet = false;  // an error has been recorded for the current line
  int errorNumber = 0;    // its two-digit number; 0 while errorSet is off

  // Records n unless an error is already recorded for this line.
  void record(int n) {
    if (errorSet) return;
    errorSet = true;
    errorNumber = n;
  }
  // The caller clears the slot before each line.
  void clear() {
    errorSet = false;
    errorNumber = 0;
  }
};

}  // namespace krv::analyser
