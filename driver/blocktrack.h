// Where each open block of phase two began, so that an error about a block
// left open, or about a statement that finds the wrong block, can point at
// the line where that block was opened. It follows the pass's block stack
// after every record without touching it.
#pragma once

#include <array>
#include <functional>

#include "driver/diagnostics.h"
#include "logic/logicpass.h"

namespace krv::driver {

class BlockTracker {
 public:
  // The record that came from `at` has been handled. Only an open puts a
  // block on the stack: a record that opened none left the blocks below
  // the level as they were, and `at` is not asked for.
  void recordDone(const logic::LogicPass& p, const std::function<Origin()>& at) {
    if (p.blocks.opened == opened_) {
      level_ = p.blocks.level;
      return;
    }
    opened_ = p.blocks.opened;
    noteOpened(p, at);
  }
  // The notes that go with phase two's error `number` (two digits), from
  // the blocks open before the record in error.
  void addNotes(int number, Diagnostics& d) const;

 private:
  void noteOpened(const logic::LogicPass& p, const std::function<Origin()>& at);

  struct OpenBlock {
    Origin at;
    Columns<2> prefix;
    int labelBase = 0;
  };
  std::array<OpenBlock, logic::BlockState::kLevels + 1> open_;
  int level_ = 1;
  long opened_ = 0;  // the pass's count of blocks opened, as last seen
};

}  // namespace krv::driver
