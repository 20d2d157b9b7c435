// The x87 80-bit `long double` as the extended type: the hardware's own
// operations, whose rounding is to nearest with ties to even at a 64-bit
// significand as long as the precision control stays at 64 bits (set at the
// start of a run, see arithmetic/precision_control.h). Declared everywhere,
// so that no long double ever reaches the software type's overloads by a
// conversion; used as the extended type only where it has the x87 format.
#pragma once

#include <cmath>
#include <limits>

namespace kajiyama {

inline bool isNaN(long double value) { return value != value; }
inline bool isInfinite(long double value) {
  return value == std::numeric_limits<long double>::infinity() ||
         value == -std::numeric_limits<long double>::infinity();
}
// The x87 square root instruction itself: the same correctly rounded root
// that sqrtl gives (and the same NaN for a negative operand), without
// loading the maths library into every run for it.
inline long double squareRoot(long double value) {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
  long double root;
  __asm__("fsqrt" : "=t"(root) : "0"(value));
  return root;
#else
  return std::sqrt(value);
#endif
}
// One rounding, from the 64-bit significand straight to single precision.
inline float toSingle(long double value) { return static_cast<float>(value); }

}  // namespace kajiyama
