// The machine as WHAT sees it on Linux, through the services of platform/.
#pragma once

#include "platform/drives.h"
#include "what/machine.h"

namespace krv::what {

class LinuxMachine : public Machine {
 public:
  LinuxMachine();
  platform::OsVersion osVersion() override;
  FileProbe probeFile(const std::string& name) override;
  std::optional<std::uint64_t> freeDiskBytes(std::optional<char> drive) override;
  std::uint64_t availableMemoryBytes() override;
  std::optional<unsigned char> printerStatus() override;
  int videoMode() override;
  void setVideoMode(int mode) override;
  bool hasCoprocessor() override;
  bool ansiAnswers(const std::function<void()>& sendRequest) override;
  CurrentPlace currentPlace() override;

 private:
  platform::DriveMap drives_;  // drive letters of this run (KRV_DRIVE_x settings)
};

}  // namespace krv::what
