#include "platform/terminal.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace krv::platform {

namespace {

// The settings to put back. This is process state by nature: a signal
// handler must be able to reach it, so it cannot live in an owned struct.
struct SavedTerminal {
  termios settings{};
  volatile sig_atomic_t saved = 0;
  int users = 0;
};
SavedTerminal& saved() {
  static SavedTerminal s;
  return s;
}

void onSignal(int sig) {
  restoreTerminal();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void installRestorers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::atexit(restoreTerminal);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV}) {
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
  }
}

}  // namespace

bool isTerminal(int fd) {
  return ::isatty(fd) == 1;
}

void restoreTerminal() {
  SavedTerminal& s = saved();
  if (s.saved) tcsetattr(STDIN_FILENO, TCSAFLUSH, &s.settings);
}

RawTerminal::RawTerminal() {
  if (!isTerminal(STDIN_FILENO)) return;
  SavedTerminal& s = saved();
  if (s.users == 0) {
    if (tcgetattr(STDIN_FILENO, &s.settings) != 0) return;
    s.saved = 1;
    installRestorers();
    termios raw = s.settings;
    raw.c_lflag &= static_cast<tcflag_t>(~(ECHO | ICANON | ISIG | IEXTEN));
    raw.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR | ISTRIP));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);
  }
  ++s.users;
  active_ = true;
}

RawTerminal::~RawTerminal() {
  if (!active_) return;
  SavedTerminal& s = saved();
  if (--s.users == 0) {
    restoreTerminal();
    s.saved = 0;
  }
}

void interruptForegroundJob() {
  restoreTerminal();
  pid_t job = tcgetpgrp(STDIN_FILENO);
  if (job > 0) ::kill(-job, SIGINT);
  std::signal(SIGINT, SIG_DFL);
  std::raise(SIGINT);
  _exit(128 + SIGINT);  // only when the interrupt is blocked
}

std::string cursorTo(int row, int col) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}

std::string clearRow(int row) {
  return cursorTo(row, 1) + "\x1b[2K";
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

TermSize terminalSize() {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
    return TermSize{ws.ws_row, ws.ws_col};
  return TermSize{25, 80};
}

}  // namespace krv::platform
