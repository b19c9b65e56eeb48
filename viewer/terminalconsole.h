// The viewer's console on a real terminal: standard output for the screen,
// standard input for typed lines and keys.
#pragma once

#include <optional>

#include "platform/keys.h"
#include "platform/textscreen.h"
#include "viewer/session.h"

namespace krv::viewer {

class TerminalConsole : public Console {
 public:
  TerminalConsole();
  int textMode() override { return mode_; }
  platform::TermSize size() override { return platform::terminalSize(); }
  void clearScreen() override;
  void print(std::string_view text) override;
  std::optional<std::string> readLine() override;
  Input read() override;
  void startScreen(int rows) override;
  void show(const platform::TextScreen& screen, bool redrawAll) override;
  void endScreen(int rows) override;

 private:
  int mode_;                                // text mode the screen is drawn in
  platform::ScreenPainter painter_;         // what the terminal shows
  std::optional<platform::Keyboard> keys_;  // raw keys while they are wanted; none: line mode
};

}  // namespace krv::viewer
