// Whether the processor does floating point in hardware (the PC's numeric
// coprocessor).
#pragma once

namespace krv::platform {

// On x86 the processor's own report (its identification's FPU bit); on
// other processors true when programs are built for hardware floating point.
bool hasCoprocessor();

}  // namespace krv::platform
