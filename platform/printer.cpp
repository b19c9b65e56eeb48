#include "platform/printer.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace krv::platform {

unsigned char printerStatusFromPort(unsigned char portStatus) {
  return static_cast<unsigned char>((portStatus & 0xF8) ^
                                    (printerbits::kAcknowledge | printerbits::kIoError));
}

std::optional<unsigned char> firstPrinterStatus() {
  // Non-blocking, so that a printer that is off or out of paper cannot hold
  // the open.
  int fd = ::open("/dev/lp0", O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  int status = 0;
  int r = ::ioctl(fd, LPGETSTATUS, &status);
  ::close(fd);
  if (r != 0) return std::nullopt;
  return printerStatusFromPort(static_cast<unsigned char>(status));
}

}  // namespace krv::platform
