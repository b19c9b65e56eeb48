// Shared set-up for the phase-one tests: a ScanState whose RPGPGM.DAT
// records are collected in memory (without their trailing blanks) and
// whose member library is a map of records by key, with the console in a
// scratch file.
#pragma once

#include <cstdio>
#include <map>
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
            screen_, [this](std::string_view record) { out_.emplace_back(record); },
            [this](std::string_view key, std::string& record) {
              auto it = members_.find(std::string(key));
              if (it == members_.end()) return false;
              record = it->second;
              return true;
            },
            [this](std::string_view record, bool) {
              members_[std::string(record.substr(80, 12))] = std::string(record);
            }) {
    scan::startRun(state_, "111423");
  }
  ~ScanHarness() { std::fclose(console_); }

  scan::ScanState& state() { return state_; }
  // A member whose record 0001 is blank.
  void addMember(std::string_view name) { addRecord(name, 1, ""); }
  // Record `number` of a member: the line in 1-80, then the key.
  void addRecord(std::string_view name, int number, std::string_view line) {
    std::string key(name);
    key.resize(8, ' ');
    key += digitField(static_cast<unsigned long>(number), 4);
    std::string record(line.substr(0, 80));
    record.resize(80, ' ');
    record += key;
    record.resize(96, ' ');
    members_[key] = record;
  }
  // The members' records by key (96 characters each).
  const std::map<std::string, std::string>& library() const { return members_; }
  // Runs each line as a SOURCE.DAT record and returns the records written.
  std::vector<std::string> run(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) scan::processRecord(state_, recfile::Record(line));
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
  recfile::ScreenFile screen_;
  std::vector<std::string> out_;
  std::map<std::string, std::string> members_;
  scan::ScanState state_;
};

}  // namespace krv::testing
