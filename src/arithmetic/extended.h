// The extended type every calculation of a run is carried out in.
#pragma once

#include <limits>

// Both kinds' operations are declared wherever the software type is, so
// that each value finds its own overloads and no long double reaches the
// software type's by a conversion.
#include "arithmetic/x87_extended.h"
#if KAJIYAMA_SOFT_EXTENDED || KAJIYAMA_CHECK_SOFT_EXTENDED
#include "arithmetic/soft_extended.h"
#endif

namespace kajiyama {

// A 64-bit significand, round to nearest, ties to even, the exponent range
// of the x87 80-bit format. Chosen when the build is configured
// (cmake/extended.cmake): the 80-bit `long double` where the compiler has
// it, else (or with KAJIYAMA_SOFT_EXTENDED=ON) the software type; nothing
// else names the choice. Operations beyond + - * / are squareRoot and the
// store to single (arithmetic/store_single.h).
#if KAJIYAMA_SOFT_EXTENDED
using Extended = SoftExtended;
#else
using Extended = long double;
static_assert(std::numeric_limits<Extended>::radix == 2 &&
                  std::numeric_limits<Extended>::digits == 64 &&
                  std::numeric_limits<Extended>::max_exponent == 16384,
              "Extended must be the 80-bit format with a 64-bit significand");
#endif
static_assert(std::numeric_limits<float>::is_iec559,
              "float must be IEEE single precision");

}  // namespace kajiyama
