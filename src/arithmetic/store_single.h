// The one store that turns an extended value into single precision, and the
// floating-point faults it detects.
#pragma once

#include <cmath>

#include "arithmetic/extended.h"

namespace kajiyama {

enum class FloatingFault { kInvalid, kDivideByZero, kOverflow };

// Raised by a store that meets a fault. The run turns it into its failure
// message and exit status; the arithmetic knows nothing of either.
struct FloatingPointFault {
  FloatingFault kind;
};

// A value rounded to single precision, or the fault that keeps it from
// being stored.
struct RoundedSingle {
  float value;
  bool faulted;
  FloatingFault fault;
};

// The faults, for either kind of extended value (the check of the software
// type against x87 uses both):
//   - invalid (0/0): the extended value is a NaN;
//   - divide by 0: the value is infinite (every operand of the run is a
//     finite single value and no chain of its operations reaches the
//     extended range's end, so an infinity can only come from a division by
//     zero);
//   - overflow: the value rounds beyond the largest single, that is its
//     magnitude is at least 2^128 - 2^103, halfway between the largest single
//     and 2^128 (the tie goes to the even 2^128).
// The rounding is one rounding, from the 64-bit significand straight to
// single precision, subnormal singles included.
//
// A NaN rounds to a NaN, an infinity to an infinity, and a finite value to
// an infinity only when it overflows: the rounded value alone tells whether
// there is a fault, and which one is asked only then.
template <class Value>
RoundedSingle roundToSingle(const Value& value) {
  const float single = toSingle(value);
  if (std::isfinite(single)) [[likely]] {
    return {single, false, FloatingFault::kInvalid};
  }
  if (isNaN(value)) return {0.0f, true, FloatingFault::kInvalid};
  if (isInfinite(value)) return {0.0f, true, FloatingFault::kDivideByZero};
  return {0.0f, true, FloatingFault::kOverflow};
}

// The value rounded to single precision where the run stores it. A fault
// raises FloatingPointFault before anything is stored.
inline float storeSingle(const Extended& value) {
  const RoundedSingle rounded = roundToSingle(value);
  if (rounded.faulted) throw FloatingPointFault{rounded.fault};
  return rounded.value;
}

}  // namespace kajiyama
