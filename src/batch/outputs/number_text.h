// Numbers as the batch's outputs write them, appended to one buffer: the
// shortest text of a float, as std::to_chars gives it, for the CSV tables
// and the JSON, and a double with a few decimals, as printf's "%.*f" gives
// it, for the hydrograph's coordinates. Each has a fast path for the values
// those files mostly hold, beside the plain rule it must agree with; the
// tests compare the two.
#pragma once

#include <string>

namespace kajiyama::batch {

// The shortest text of `value` that reads back to it, as std::to_chars
// (value) writes it: the fewest characters, fixed form on a tie with the
// scientific one, the nearest such text:
//   0.1f -> "0.1"   123.4f -> "123.4"   5.0f -> "5"   -0.0f -> "-0"
//   1e6f -> "1e+06"   0.0001f -> "1e-04"   NaN -> "nan"
void appendShortest(std::string& out, float value);

// The plain rule appendShortest agrees with.
void appendShortestPlain(std::string& out, float value);

// `value` with `decimals` decimals (0 to 9), as printf's "%.*f" writes it:
// rounded once, to nearest with ties to even, a minus sign for every
// negative value, even one that rounds to zero:
//   12.25 (1) -> "12.2"   12.35 (1) -> "12.3" (12.35 lies below it)
//   -0.01 (1) -> "-0.0"   3.0 (0) -> "3"   1e300 (1) -> all 301 digits
void appendFixed(std::string& out, double value, int decimals);

// The plain rule appendFixed agrees with.
void appendFixedPlain(std::string& out, double value, int decimals);

}  // namespace kajiyama::batch
