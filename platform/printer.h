// Status of the first parallel printer, in the form the PC's printer
// service reports it.
//
// Status bits: 80h not busy, 40h acknowledge, 20h out of paper, 10h
// selected, 08h input/output error, 01h time-out.
#pragma once

#include <optional>

namespace krv::platform {

namespace printerbits {
constexpr unsigned char kNotBusy = 0x80;
constexpr unsigned char kAcknowledge = 0x40;
constexpr unsigned char kOutOfPaper = 0x20;
constexpr unsigned char kSelected = 0x10;
constexpr unsigned char kIoError = 0x08;
constexpr unsigned char kTimeOut = 0x01;
}  // namespace printerbits

// The PC status for a parallel port's status register as the kernel reads
// it: the register carries acknowledge and error as active-low lines, which
// the PC form turns round; its low three bits are unused.
unsigned char printerStatusFromPort(unsigned char portStatus);

// The status of the first parallel printer (/dev/lp0) through the kernel's
// printer status call; nothing when there is no such printer or it cannot
// be opened.
std::optional<unsigned char> firstPrinterStatus();

}  // namespace krv::platform
