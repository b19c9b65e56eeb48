#include "driver/linemap.h"

namespace krv {

LineMap::Place LineMap::place(const Origin& at) {
  int member = -1;
  if (!at.member.empty()) {
    if (!members_.empty() && members_.back() == at.member) {
      member = static_cast<int>(members_.size() - 1);
    } else {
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

}  // namespace krv
