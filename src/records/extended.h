// The extended type every calculation runs in, and the one store that turns
// an extended value into single precision.
#pragma once

#include <limits>

namespace kajiyama {

// All arithmetic of a run is carried out in this type: a 64-bit significand,
// round to nearest, ties to even. On x86-64 with GCC or Clang that is the
// 80-bit `long double`; a platform without it needs a software type here.
using Extended = long double;

static_assert(std::numeric_limits<Extended>::radix == 2 &&
                  std::numeric_limits<Extended>::digits == 64 &&
                  std::numeric_limits<Extended>::max_exponent == 16384,
              "Extended must be the 80-bit format with a 64-bit significand");
static_assert(std::numeric_limits<float>::is_iec559,
              "float must be IEEE single precision");

}  // namespace kajiyama

#include "records/run_end.h"

namespace kajiyama {

// The value rounded to single precision where the run stores it. A fault
// stops the run here, before anything later is written:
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
  if (value != value) {
    records::floatingPointFailure(records::FloatingFault::kInvalid);
  }
  const Extended magnitude = value < 0 ? -value : value;
  if (magnitude == std::numeric_limits<Extended>::infinity()) {
    records::floatingPointFailure(records::FloatingFault::kDivideByZero);
  }
  if (magnitude >= OVERFLOW_THRESHOLD) {
    records::floatingPointFailure(records::FloatingFault::kOverflow);
  }
  return static_cast<float>(value);
}

}  // namespace kajiyama
