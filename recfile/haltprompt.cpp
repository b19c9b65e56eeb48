#include "recfile/haltprompt.h"

#include <cerrno>
#include <string>

#include "platform/keys.h"
#include "platform/terminal.h"
#include "recfile/columns.h"

namespace krv::recfile {

namespace {

constexpr int kPromptRow = 24;
constexpr int kAnswerRow = 25;
constexpr int kTextColumn = 11;

constexpr std::string_view kAnswerText[] = {
    "0 - CONTINUE   ",
    "1 - SKIP   ",
    "2 - CONTROLLED ABORT  ",
    "3 - ABORT   ",
};

bool offered(AnswerSet set, int digit) {
  switch (set) {
    case AnswerSet::kAll:
      return digit >= 0 && digit <= 3;
    case AnswerSet::kSkipOrEnd:
      return digit >= 1 && digit <= 3;
    case AnswerSet::kEnd:
      return digit >= 2 && digit <= 3;
  }
  return false;
}

// Keys are read one press at a time; a special key (a whole escape
// sequence on a terminal) is one press and is not an offered digit.
std::optional<unsigned char> keyboardByte() {
  platform::Keyboard keyboard;
  std::optional<platform::Key> key = keyboard.read();
  if (!key) return std::nullopt;
  return key->special() ? static_cast<unsigned char>(0) : key->ascii;
}

}  // namespace

HaltPrompt::HaltPrompt(ScreenFile& screen) : screen_(screen), keys_(keyboardByte) {}

std::string HaltPrompt::haltRow(int haltNumber, std::string_view fileName) {
  std::string row = haltNumber <= 99 ? "HALT EXIT #: " + digitField(haltNumber, 2)
                                     : "HALT (DBC) #: " + digitField(haltNumber, 4);
  row += "    FILE NAME:  ";
  row += fileName;
  return row;
}

std::string HaltPrompt::answerRow(AnswerSet answers) {
  std::string row;
  for (int digit = 0; digit <= 3; ++digit)
    if (offered(answers, digit)) row += kAnswerText[digit];
  return row;
}

HaltPrompt HaltPrompt::failing(ScreenFile& screen, FailureHandler onFailure) {
  HaltPrompt halt(screen, KeySource{});
  halt.onFailure_ = std::move(onFailure);
  return halt;
}

int HaltPrompt::show(int haltNumber, std::string_view fileName, AnswerSet answers) {
  if (onFailure_) {
    int systemError = errno;  // before anything else can change it
    onFailure_(haltNumber, fileName, systemError);
    return 2;
  }
  // On a terminal the rows are placed at the bottom of the screen; in a log
  // file or pipe they are written as two plain lines.
  const bool placed = screen_.isTerminal();
  if (placed) {
    screen_.writeRaw(platform::clearRow(kPromptRow) + platform::clearRow(kAnswerRow) +
                     platform::cursorTo(kPromptRow, kTextColumn));
  }
  screen_.writeRaw(haltRow(haltNumber, fileName));
  screen_.writeRaw(placed ? platform::cursorTo(kAnswerRow, kTextColumn) : "\r\n");
  screen_.writeRaw(answerRow(answers));
  screen_.flush();

  int answer = 2;  // no key left: end the run as answer 2 does
  while (std::optional<unsigned char> key = keys_()) {
    int digit = *key - '0';
    if (offered(answers, digit)) {
      screen_.writeRaw(std::string(1, static_cast<char>(*key)));
      answer = digit;
      break;
    }
    screen_.writeRaw(std::string(1, platform::kBell));
    screen_.flush();
  }

  if (placed) {
    screen_.writeRaw(platform::clearRow(kPromptRow) + platform::clearRow(kAnswerRow) +
                     platform::cursorTo(kAnswerRow, 1));
  } else {
    screen_.writeRaw("\r\n");
  }
  screen_.flush();
  return answer;
}

void HaltPrompt::endOrSkip(int answer) {
  if (answer == 1) throw SkipRecord{};
  throw EndRun{};
}

}  // namespace krv::recfile
