#include "what/linuxmachine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ansi.h"
#include "platform/coprocessor.h"
#include "platform/disk.h"
#include "platform/memory.h"
#include "platform/printer.h"
#include "platform/terminal.h"
#include "platform/video.h"

namespace krv::what {

LinuxMachine::LinuxMachine() : drives_(platform::driveMapFromEnvironment()) {}

platform::OsVersion LinuxMachine::osVersion() {
  return platform::osVersion();
}

FileProbe LinuxMachine::probeFile(const std::string& name) {
  FileProbe probe;
  // Non-blocking, so that a named pipe without a writer cannot hold the run.
  int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    probe.outcome = errno == EACCES || errno == EPERM ? FileProbe::Outcome::kAccessDenied
                                                      : FileProbe::Outcome::kNotOpened;
    return probe;
  }
  struct stat st {};
  int r = ::fstat(fd, &st);
  ::close(fd);
  if (r != 0) return probe;
  if (S_ISDIR(st.st_mode)) {
    probe.outcome = FileProbe::Outcome::kAccessDenied;  // a directory cannot be read as a file
    return probe;
  }
  probe.outcome = FileProbe::Outcome::kOpened;
  probe.bytes = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
  return probe;
}

std::optional<std::uint64_t> LinuxMachine::freeDiskBytes(std::optional<char> drive) {
  if (!drive) return platform::freeDiskBytes(".");
  std::optional<std::string> dir = platform::driveDirectory(drives_, *drive);
  if (!dir) return std::nullopt;
  return platform::freeDiskBytes(*dir);
}

std::uint64_t LinuxMachine::availableMemoryBytes() {
  return platform::availableMemoryBytes();
}

std::optional<unsigned char> LinuxMachine::printerStatus() {
  return platform::firstPrinterStatus();
}

int LinuxMachine::videoMode() {
  return platform::textMode();
}

void LinuxMachine::setVideoMode(int mode) {
  // A terminal has its one text mode; what a mode change does that it can
  // do is clear the screen with normal colours and home the cursor.
  // Graphics modes it cannot show, so they change nothing.
  bool textMode = (mode >= 0 && mode <= 3) || mode == platform::kModeMonoText;
  if (!textMode || !platform::isTerminal(STDOUT_FILENO)) return;
  platform::writeAll(STDOUT_FILENO, "\x1b[0m\x1b[2J\x1b[H");
}

bool LinuxMachine::hasCoprocessor() {
  return platform::hasCoprocessor();
}

bool LinuxMachine::ansiAnswers(const std::function<void()>& sendRequest) {
  return platform::terminalAnswersStatusRequest(sendRequest);
}

CurrentPlace LinuxMachine::currentPlace() {
  platform::DrivePlace p = platform::drivePlace(drives_, platform::currentDirectory());
  return CurrentPlace{p.drive, p.directory};
}

}  // namespace krv::what
