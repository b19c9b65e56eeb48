// Fakes for the WHAT tests: a console fed from a fixed byte string and a
// machine whose answers the test sets.
#pragma once

#include <string>

#include "what/io.h"
#include "what/machine.h"

namespace krv::what::testing {

// Keys and raw bytes come from one string through one position, so a command may mix both kinds of
// reading and still gets the bytes in order.
class FakeIo : public Io {
 public:
  // The decoder calls back into this object, so a FakeIo has to stay where it was built. The
  // callback ignores its argument and never waits.
  explicit FakeIo(std::string input, bool terminal = false)
      : input_(std::move(input)), terminal_(terminal), decoder_([this](int) { return next(); }) {}
  void write(std::string_view bytes) override { out.append(bytes); }
  void openKeyboard() override { opened = true; }
  std::optional<platform::Key> readKey() override { return decoder_.read(); }
  std::optional<unsigned char> readByte() override { return next(); }
  bool keyboardIsTerminal() override { return terminal_; }
  void breakRun() override { broken = true; }

  std::string out;      // everything written
  bool opened = false;  // the keyboard was got ready
  bool broken = false;  // Ctrl-C broke the run off
  std::size_t left() const { return input_.size() - pos_; }

 private:
  // The end of the string is reported again on each further call. The cast keeps bytes above 127
  // positive, as in UTF-8 input.
  std::optional<unsigned char> next() {
    if (pos_ >= input_.size()) return std::nullopt;
    return static_cast<unsigned char>(input_[pos_++]);
  }
  std::string input_;
  std::size_t pos_ = 0;
  bool terminal_;
  platform::KeyDecoder decoder_;
};

// Public fields either preset an answer or record a request.
class FakeMachine : public Machine {
 public:
  platform::OsVersion version{3, 30};
  FileProbe file;
  std::string fileAsked;
  std::optional<std::uint64_t> disk = 1500000;
  // Starts as a letter so that a request without a drive can be told from no request.
  std::optional<char> driveAsked = 'x';
  std::uint64_t memory = 0;
  std::optional<unsigned char> printer;
  int mode = 7;
  int modeSet = -1;
  bool fpu = true;
  bool ansi = false;
  CurrentPlace place{'C', "\\"};

  platform::OsVersion osVersion() override { return version; }
  FileProbe probeFile(const std::string& name) override {
    fileAsked = name;
    return file;
  }
  std::optional<std::uint64_t> freeDiskBytes(std::optional<char> drive) override {
    driveAsked = drive;
    return disk;
  }
  std::uint64_t availableMemoryBytes() override { return memory; }
  std::optional<unsigned char> printerStatus() override { return printer; }
  int videoMode() override { return mode; }
  // Only records the request; videoMode goes on giving the preset mode.
  void setVideoMode(int m) override { modeSet = m; }
  bool hasCoprocessor() override { return fpu; }
  bool ansiAnswers(const std::function<void()>& sendRequest) override {
    // Sending first puts the request into the console's output, where tests compare it.
    sendRequest();
    return ansi;
  }
  CurrentPlace currentPlace() override { return place; }
};

}  // namespace krv::what::testing
