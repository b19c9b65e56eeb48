// What WHAT asks of the machine. The program uses the Linux services of
// platform/ (linuxmachine.h); tests use a fake.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/osversion.h"

namespace krv::what {

struct FileProbe {
  enum class Outcome { kOpened, kAccessDenied, kNotOpened };
  Outcome outcome = Outcome::kNotOpened;  // how opening the file for reading went
  std::uint64_t bytes = 0;                // its size when opened
};

struct CurrentPlace {
  char drive = 'C';       // current drive letter
  std::string directory;  // current directory of that drive: "\" or "\DOS\UTIL"
};

class Machine {
 public:
  virtual ~Machine() = default;
  virtual platform::OsVersion osVersion() = 0;
  virtual FileProbe probeFile(const std::string& name) = 0;
  // Free bytes on a drive (a letter A-Z), or on the current drive for
  // nothing; nothing when the drive does not exist.
  virtual std::optional<std::uint64_t> freeDiskBytes(std::optional<char> drive) = 0;
  virtual std::uint64_t availableMemoryBytes() = 0;
  // The first printer's status in PC form; nothing when there is no printer.
  virtual std::optional<unsigned char> printerStatus() = 0;
  virtual int videoMode() = 0;
  virtual void setVideoMode(int mode) = 0;
  virtual bool hasCoprocessor() = 0;
  // Sends the ANSI status request through `sendRequest` and tells whether
  // the terminal answered.
  virtual bool ansiAnswers(const std::function<void()>& sendRequest) = 0;
  virtual CurrentPlace currentPlace() = 0;
};

}  // namespace krv::what
