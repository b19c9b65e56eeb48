/*
 * Reads the FPU bit from CPUID leaf 1 on x86; on other targets, macros set by the compiler fix the
 * answer at build time.
 */
#include "platform/coprocessor.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace krv::platform {

bool hasCoprocessor() {
#if defined(__x86_64__) || defined(__i386__)
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
  return (edx & 1u) != 0;
#elif defined(__SOFTFP__) || defined(__riscv_float_abi_soft) || defined(__mips_soft_float)
  return false;
#else
  return true;
#endif
}

}  // namespace krv::platform
