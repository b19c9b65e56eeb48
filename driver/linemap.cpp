/*
 * Stores origins compactly and rebuilds them on request. LineMap turns a member name into a
 * number, so a Place means something only to the map that made it. OriginRuns borrows a LineMap
 * just for those names and folds successive places into runs, each a first place and a step.
 */
#include "driver/linemap.h"

#include <algorithm>

namespace krv::driver {

LineMap::Place LineMap::place(const Origin& at) {
  int member = -1;
  if (!at.member.empty()) {
    // The name added last is compared first, which saves a hash lookup while records keep coming
    // from one new member.
    if (!members_.empty() && members_.back() == at.member) {
      member = static_cast<int>(members_.size() - 1);
    } else {
      // The number offered is the size before the push, so a new name's number is its index in
      // members_.
      auto [it, fresh] = memberIds_.emplace(at.member, static_cast<int>(members_.size()));
      if (fresh) members_.push_back(at.member);
      member = it->second;
    }
  }
  return {at.line, at.memberLine, member};
}

Origin LineMap::origin(const Place& p) const {
  Origin o;
  o.line = p.line;
  o.memberLine = p.memberLine;
  if (p.member >= 0) o.member = members_[static_cast<std::size_t>(p.member)];
  return o;
}

void LineMap::push(const Origin& at) {
  places_.push_back(place(at));
}

Origin LineMap::at(std::size_t i) const {
  if (i >= places_.size()) return {};
  return origin(places_[i]);
}

LineMap::Place OriginRuns::advance(LineMap::Place p, Step step, std::size_t n) {
  if (step == Step::NextLine) p.line += static_cast<long>(n);
  if (step == Step::NextMemberLine) p.memberLine += static_cast<int>(n);
  return p;
}

namespace {

bool samePlace(const LineMap::Place& a, const LineMap::Place& b) {
  return a.line == b.line && a.memberLine == b.memberLine && a.member == b.member;
}

}  // namespace

void OriginRuns::push(const Origin& at) {
  LineMap::Place p = names_.place(at);
  if (!runs_.empty()) {
    Run& r = runs_.back();
    std::size_t n = count_ - r.start;
    if (n == 1) {
      for (Step step : {Step::Same, Step::NextLine, Step::NextMemberLine})
        if (samePlace(advance(r.first, step, 1), p)) {
          r.step = step;
          ++count_;
          return;
        }
    } else if (samePlace(advance(r.first, r.step, n), p)) {
      ++count_;
      return;
    }
  }
  runs_.push_back({count_, p, Step::Same});
  ++count_;
}

Origin OriginRuns::at(std::size_t i) const {
  if (i >= count_) return {};
  // Finds the first run starting past i; the one before it holds i. With runs starting at 0, 5 and
  // 9, i = 7 gives the run at 5, advanced by 2. Run 0 starts at 0, so there is one before.
  auto after = std::upper_bound(runs_.begin(), runs_.end(), i,
                                [](std::size_t k, const Run& r) { return k < r.start; });
  const Run& r = *(after - 1);
  return names_.origin(advance(r.first, r.step, i - r.start));
}

}  // namespace krv::driver
