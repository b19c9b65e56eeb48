// Shared set-up for the phase-one tests: a ScanState whose RPGPGM.DAT
// records are collected in memory (without their trailing blanks) and
// whose member library is a set of keys, with the console in a scratch file.
#pragma once

#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "scan/processline.h"
#include "scan/scanstate.h"

namespace krv::testing {

// A line built from (column, text) pieces, as the column tables read.
struct Piece {
  int col;
  std::string_view text;
};
inline std::string columns(std::initializer_list<Piece> pieces) {
  std::string line;
  for (const Piece& p : pieces) {
    std::size_t at = static_cast<std::size_t>(p.col - 1);
    if (line.size() < at + p.text.size()) line.resize(at + p.text.size(), ' ');
    line.replace(at, p.text.size(), p.text);
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

class ScanHarness {
 public:
  ScanHarness()
      : console_(std::tmpfile()),
        screen_(fileno(console_)),
        state_(
            screen_, [this](const Record& rec) { out_.emplace_back(rec.trimmed()); },
            [this](std::string_view key, std::string&) {
              return members_.count(std::string(key)) > 0;
            }) {
    startRun(state_, "111423");
  }
  ~ScanHarness() { std::fclose(console_); }

  ScanState& state() { return state_; }
  void addMember(std::string_view name) {
    std::string key(name);
    key.resize(8, ' ');
    members_.insert(key + "0001");
  }
  // Runs each line as a SOURCE.DAT record and returns the records written.
  std::vector<std::string> run(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) processRecord(state_, Record(line));
    return out_;
  }
  std::string console() {
    screen_.flush();
    std::fflush(console_);
    std::string text;
    std::rewind(console_);
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, console_)) > 0) text.append(buf, n);
    return text;
  }

 private:
  std::FILE* console_;
  ScreenFile screen_;
  std::vector<std::string> out_;
  std::set<std::string> members_;
  ScanState state_;
};

}  // namespace krv::testing
