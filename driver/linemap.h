// Origins kept in bulk: one for every intermediate record or every label
// of a program, a few bytes each, the member names kept once.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "driver/origin.h"

namespace krv::driver {

class LineMap {
 public:
  // An origin in 16 bytes, its member kept by number.
  struct Place {
    long line = 0;
    int memberLine = 0;
    int member = -1;  // index in the map's member names; -1 outside members
  };

  void push(const Origin& at);
  Origin at(std::size_t i) const;
  std::size_t size() const { return places_.size(); }

  // An origin as a Place of this map, and back, without keeping it in order.
  Place place(const Origin& at);
  Origin origin(const Place& p) const;
  // The member's name of a Place of this map; empty outside members.
  std::string_view memberOf(const Place& p) const {
    return p.member < 0 ? std::string_view() : members_[static_cast<std::size_t>(p.member)];
  }

 private:
  std::vector<Place> places_;
  std::vector<std::string> members_;
  std::unordered_map<std::string, int> memberIds_;
};

// The origins of a whole intermediate file, for reading it back: records
// that follow each other through the source (line after line, or line
// after line of one member, or several records of one line) are kept as
// one run, so a program without errors needs a few runs, not a place for
// every record.
class OriginRuns {
 public:
  void push(const Origin& at);
  Origin at(std::size_t i) const;  // {} past the end
  std::size_t size() const { return count_; }

 private:
  enum class Step { Same, NextLine, NextMemberLine };
  struct Run {
    std::size_t start;  // index of its first record
    LineMap::Place first;
    Step step;
  };
  static LineMap::Place advance(LineMap::Place p, Step step, std::size_t n);

  LineMap names_;  // the member names
  std::vector<Run> runs_;
  std::size_t count_ = 0;
};

}  // namespace krv::driver
