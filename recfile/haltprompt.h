// The halt prompt: the two-line operator prompt on rows 24 and 25 that a
// failing file operation shows, with its halt number, the file's logical
// name and the answers offered.
//
//   0 - CONTINUE   the failing operation goes on as its halt says
//   1 - SKIP       the current input record is abandoned
//   2, 3           the run ends, every file closed in order
//
// Answers 1, 2 and 3 do not return to the failing operation: the caller
// throws SkipRecord or EndRun (endOrSkip), which the program's main loop
// catches. When no key is left on standard input the answer is 2.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "recfile/screenfile.h"

namespace krv::recfile {

enum class AnswerSet {
  kAll,        // 0, 1, 2, 3
  kSkipOrEnd,  // 1, 2, 3
  kEnd,        // 2, 3
};

// Thrown for answer 1: the program goes on with its next input record.
struct SkipRecord {};
// Thrown for answers 2 and 3: the program closes every file and ends.
struct EndRun {};

class HaltPrompt {
 public:
  // The next answer byte, or nothing when the input has ended.
  using KeySource = std::function<std::optional<unsigned char>()>;
  // Told of a failure instead of asking: the halt number, the file's name
  // and the system's error number (errno) as the failing call left it.
  using FailureHandler =
      std::function<void(int haltNumber, std::string_view fileName, int systemError)>;

  // Keys from standard input (the keyboard in raw mode, else its bytes).
  explicit HaltPrompt(ScreenFile& screen);
  HaltPrompt(ScreenFile& screen, KeySource keys) : screen_(screen), keys_(std::move(keys)) {}
  // A prompt that never asks: every failure goes to the handler and ends
  // the run as answer 2 does; nothing is shown.
  static HaltPrompt failing(ScreenFile& screen, FailureHandler onFailure);

  // Shows the prompt and returns the answer digit (0-3).
  int show(int haltNumber, std::string_view fileName, AnswerSet answers);

  // Acts on answer 1, 2 or 3 by leaving the failing operation.
  [[noreturn]] static void endOrSkip(int answer);

  // The two rows as they read: "HALT EXIT #: 81    FILE NAME:  SOURCE.DAT",
  // and the offered answers one after the other.
  static std::string haltRow(int haltNumber, std::string_view fileName);
  static std::string answerRow(AnswerSet answers);

 private:
  ScreenFile& screen_;
  KeySource keys_;
  FailureHandler onFailure_;  // set: fail at once instead of asking
};

}  // namespace krv::recfile
