// The files of a run, closed once, in the order they were opened, whether
// the run ends normally or through answer 2 or 3 of the halt prompt.
#pragma once

#include <functional>
#include <vector>

#include "recfile/haltprompt.h"

namespace krv::recfile {

class RunFiles {
 public:
  // Registers the closing step of a file just opened.
  void opened(std::function<void()> close) { closers_.push_back(std::move(close)); }

  // Closes every registered file in order. A halt while one is closed (a
  // write refused at the last flush) does not keep the others open.
  void closeAll() {
    for (auto& close : closers_) {
      try {
        close();
      } catch (const SkipRecord&) {
      } catch (const EndRun&) {
      }
    }
    closers_.clear();
  }

 private:
  std::vector<std::function<void()>> closers_;
};

}  // namespace krv::recfile
