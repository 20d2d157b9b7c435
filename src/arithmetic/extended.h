// The extended type every calculation of a run is carried out in.
#pragma once

#include <limits>

namespace kajiyama {

// A 64-bit significand, round to nearest, ties to even. On x86-64 with GCC
// or Clang that is the 80-bit `long double`; a platform without it needs a
// software type here, and nothing else names the choice.
using Extended = long double;

static_assert(std::numeric_limits<Extended>::radix == 2 &&
                  std::numeric_limits<Extended>::digits == 64 &&
                  std::numeric_limits<Extended>::max_exponent == 16384,
              "Extended must be the 80-bit format with a 64-bit significand");
static_assert(std::numeric_limits<float>::is_iec559,
              "float must be IEEE single precision");

}  // namespace kajiyama
