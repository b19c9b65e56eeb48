/*
 * Switches standard input to raw mode and back, builds display sequences and reports size changes.
 * One process-wide record holds the original settings and the restore output; RawTerminal, the
 * exit hook and the signal handlers all restore through it. Size changes travel separately: the
 * SIGWINCH handler writes to a pipe that waitForInputOrResize polls beside standard input, which
 * works only after watchResize has made the pipe.
 */
#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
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
  // Counts the active RawTerminal objects: the first one changes the mode, the last one to go puts
  // it back.
  int users = 0;
  char output[kRestoreOutputMax] = {};     // restore output, sent once
  volatile sig_atomic_t outputLength = 0;  // bytes of it still to send; 0: none
};
SavedTerminal& saved() {
  static SavedTerminal s;
  return s;
}

void onSignal(int sig) {
  restoreTerminal();
  // The signal is blocked while its handler runs, so the raised one strikes when onSignal returns.
  // The process then dies of that signal, and its parent sees the true cause.
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void installRestorers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::atexit(restoreTerminal);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGPIPE}) {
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
  if (s.saved) tcsetattr(STDIN_FILENO, TCSADRAIN, &s.settings);
  std::size_t n = static_cast<std::size_t>(s.outputLength);
  // Cleared before the sending, so that a later call, such as the exit hook after the last
  // RawTerminal, does not send the bytes again.
  s.outputLength = 0;
  const char* p = s.output;
  while (n > 0) {
    ssize_t w = ::write(STDOUT_FILENO, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
}

void setRestoreOutput(std::string_view bytes) {
  SavedTerminal& s = saved();
  // The length is 0 while the buffer changes and is set last, so a signal in between sends nothing
  // rather than a half-written text.
  s.outputLength = 0;
  std::size_t n = std::min(bytes.size(), kRestoreOutputMax);
  bytes.copy(s.output, n);
  if (n > 0) installRestorers();
  s.outputLength = static_cast<sig_atomic_t>(n);
}

RawTerminal::RawTerminal() {
  if (!isTerminal(STDIN_FILENO)) return;
  SavedTerminal& s = saved();
  if (s.users == 0) {
    if (tcgetattr(STDIN_FILENO, &s.settings) != 0) return;
    s.saved = 1;
    installRestorers();
    termios raw = s.settings;
    // Without ISIG, Ctrl-C arrives as an ordinary byte; without ICRNL below, the Enter key's
    // carriage return is not turned into a line feed.
    raw.c_lflag &= static_cast<tcflag_t>(~(ECHO | ICANON | ISIG | IEXTEN));
    raw.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR | ISTRIP));
    // A read waits for at least one byte, with no time limit.
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSADRAIN, &raw);
  }
  ++s.users;
  active_ = true;
}

RawTerminal::~RawTerminal() {
  if (!active_) return;
  SavedTerminal& s = saved();
  if (--s.users == 0) {
    restoreTerminal();
    // From here on a restore leaves the settings alone, so changes made after raw mode ended are
    // not undone.
    s.saved = 0;
  }
}

void interruptForegroundJob() {
  restoreTerminal();
  pid_t job = tcgetpgrp(STDIN_FILENO);
  // A negative number addresses the whole process group.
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

namespace {

// A size change is noted by a byte in this pipe, so that a wait for keys can
// wake on it without a race between looking at a flag and starting to wait.
struct ResizePipe {
  int readEnd = -1;
  int writeEnd = -1;
};
ResizePipe& resizePipe() {
  static ResizePipe p;
  return p;
}

void onResize(int) {
  // The handler can run between a failed call and the check of its errno, so the value is put
  // back.
  int savedErrno = errno;
  char c = 1;
  ssize_t ignored = ::write(resizePipe().writeEnd, &c, 1);  // a full pipe already tells
  (void)ignored;
  errno = savedErrno;
}

}  // namespace

void watchResize() {
  ResizePipe& p = resizePipe();
  if (p.readEnd >= 0) return;
  int fds[2];
  if (::pipe(fds) != 0) return;
  for (int fd : fds) {
    // A full pipe then cannot block the handler, and the reads in takeResize end once the pipe is
    // empty.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  // Both ends are stored before the handler is installed, as onResize writes to writeEnd
  // unchecked.
  p.readEnd = fds[0];
  p.writeEnd = fds[1];
  struct sigaction sa {};
  sa.sa_handler = onResize;
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGWINCH, &sa, nullptr);
}

bool takeResize() {
  ResizePipe& p = resizePipe();
  if (p.readEnd < 0) return false;
  bool any = false;
  char buf[64];
  for (;;) {
    // Empties the pipe, so several changes since the last call count as one.
    ssize_t n = ::read(p.readEnd, buf, sizeof buf);
    if (n > 0) {
      any = true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return any;
  }
}

Wake waitForInputOrResize(int waitMs) {
  ResizePipe& p = resizePipe();
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {p.readEnd, POLLIN, 0}};
  nfds_t count = p.readEnd >= 0 ? 2 : 1;
  for (;;) {
    int r = ::poll(fds, count, waitMs);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return Wake::kInput;  // let the read report the failure
    if (r == 0) return Wake::kTimeout;
    // A resize goes before a key when both are ready; the key's byte stays unread for the next
    // wait.
    if (count == 2 && fds[1].revents != 0 && takeResize()) return Wake::kResize;
    if (fds[0].revents != 0) return Wake::kInput;
  }
}

}  // namespace krv::platform
