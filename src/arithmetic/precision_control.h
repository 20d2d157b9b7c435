// The x87 precision control, where the x87 unit carries the extended type:
// 64-bit significands and round to nearest, set at the start of every run
// rather than trusted to the start-up code of the system (Windows starts
// threads at 53 bits on some systems). A no-op elsewhere.
#pragma once

#include <cstdint>

namespace kajiyama {

inline void setExtendedPrecision() {
#if (defined(__x86_64__) || defined(__i386__)) && \
    (defined(__GNUC__) || defined(__clang__))
  std::uint16_t control = 0;
  __asm__ __volatile__("fnstcw %0" : "=m"(control));
  // Bits 8-9 precision control (11: 64 bits), bits 10-11 rounding control
  // (00: to nearest). The exception masks stay as they are.
  control = static_cast<std::uint16_t>((control & ~0x0f00u) | 0x0300u);
  __asm__ __volatile__("fldcw %0" : : "m"(control));
#endif
}

}  // namespace kajiyama
