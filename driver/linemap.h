// Origins kept in bulk: one for every intermediate record or every label
// of a program, a few bytes each, the member names kept once.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "driver/origin.h"

namespace krv {

class LineMap {
 public:
  void push(const Origin& at);
  Origin at(std::size_t i) const;
  std::size_t size() const { return places_.size(); }

 private:
  struct Place {
    long line;
    int memberLine;
    int member;  // index in members_; -1 outside members
  };
  std::vector<Place> places_;
  std::vector<std::string> members_;
  std::unordered_map<std::string, int> memberIds_;
};

}  // namespace krv
