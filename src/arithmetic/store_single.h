// The one store that turns an extended value into single precision, and the
// floating-point faults it detects.
#pragma once

#include <limits>

#include "arithmetic/extended.h"

namespace kajiyama {

enum class FloatingFault { kInvalid, kDivideByZero, kOverflow };

// Raised by a store that meets a fault. The run turns it into its failure
// message and exit status; the arithmetic knows nothing of either.
struct FloatingPointFault {
  FloatingFault kind;
};

// The value rounded to single precision where the run stores it. A fault
// raises FloatingPointFault before anything is stored:
//   - invalid (0/0): the extended value is a NaN;
//   - divide by 0: the value is infinite (every operand of the run is a
//     finite single value and no chain of its operations reaches the
//     extended range's end, so an infinity can only come from a division by
//     zero);
//   - overflow: the value rounds beyond the largest single, that is its
//     magnitude is at least 2^128 - 2^103, halfway between the largest single
//     and 2^128 (the tie goes to the even 2^128).
inline float storeSingle(Extended value) {
  constexpr Extended OVERFLOW_THRESHOLD = 0x1.ffffffp127L;
  if (value != value) throw FloatingPointFault{FloatingFault::kInvalid};
  const Extended magnitude = value < 0 ? -value : value;
  if (magnitude == std::numeric_limits<Extended>::infinity()) {
    throw FloatingPointFault{FloatingFault::kDivideByZero};
  }
  if (magnitude >= OVERFLOW_THRESHOLD) {
    throw FloatingPointFault{FloatingFault::kOverflow};
  }
  return static_cast<float>(value);
}

}  // namespace kajiyama
