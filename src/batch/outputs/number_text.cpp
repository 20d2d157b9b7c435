#include "batch/outputs/number_text.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "arithmetic/bit_cast.h"
#include "arithmetic/decimal_text.h"

namespace kajiyama::batch {

namespace {

constexpr uint64_t POWERS_OF_TEN[] = {
    1u,           10u,           100u,          1000u,      10000u,
    100000u,      1000000u,      10000000u,     100000000u, 1000000000u,
    10000000000u, 100000000000u, 1000000000000u};

// "00" to "99": two digits a step.
constexpr char DIGIT_PAIRS[] =
    "0001020304050607080910111213141516171819"
    "2021222324252627282930313233343536373839"
    "4041424344454647484950515253545556575859"
    "6061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The digits of x, with the point before the last `decimals` of them (and
// zeros in front of those where x has fewer digits), e.g. 1234 with 2
// decimals -> "12.34", 5 with 3 -> "0.005", 7 with 0 -> "7".
void appendDecimal(std::string& out, uint64_t x, int decimals) {
  // Right to left: the decimals, the point, the whole digits; a number of
  // at most 20 digits, 12 decimals and a zero in front of the point.
  char text[40];
  char* at = text + sizeof text;
  int left = decimals;
  for (; left >= 2; left -= 2) {
    at -= 2;
    std::memcpy(at, DIGIT_PAIRS + 2 * (x % 100), 2);
    x /= 100;
  }
  if (left == 1) {
    *--at = static_cast<char>('0' + x % 10);
    x /= 10;
  }
  if (decimals > 0) *--at = '.';
  while (x >= 100) {
    at -= 2;
    std::memcpy(at, DIGIT_PAIRS + 2 * (x % 100), 2);
    x /= 100;
  }
  if (x >= 10) {
    at -= 2;
    std::memcpy(at, DIGIT_PAIRS + 2 * x, 2);
  } else {
    *--at = static_cast<char>('0' + x);
  }
  out.append(at, text + sizeof text);
}

// The shortest text of a float of 10^-3 <= |value| < 10^5, whose fixed form
// is never longer than its scientific one, by its exact binary value
// m x 2^-s: for k = 0, 1, ... decimals, x = round(m x 10^k / 2^s) is the
// nearest text of k decimals, and it reads back when it lies within half
// the float's spacing (10^k / 2 in units of 2^-s / 10^k), the edge itself
// reading back when m is even (ties to even). The least k that reads back
// gives the fewest characters. False, with nothing appended, for any other
// value, for a power of two (whose spacing below is half that above it) and
// for a value exactly halfway between two texts of k decimals that both
// read back.
bool appendShortestFast(std::string& out, float value) {
  constexpr uint32_t LOW_BITS = 0x3A83126Fu;   // 1e-3f
  constexpr uint32_t HIGH_BITS = 0x47C35000u;  // 1e5f
  const uint32_t bits = bitCast<uint32_t>(value);
  const uint32_t magnitudeBits = bits & 0x7FFFFFFFu;
  if (magnitudeBits < LOW_BITS || magnitudeBits >= HIGH_BITS) return false;
  const uint64_t m = (magnitudeBits & 0x7FFFFFu) | 0x800000u;
  if (m == 0x800000u) return false;
  const int s = 150 - static_cast<int>(magnitudeBits >> 23);  // 7 to 33
  const uint64_t half = uint64_t{1} << (s - 1);
  const uint64_t rest = (uint64_t{1} << s) - 1;
  // The nearest text of k decimals as x, and whether it reads back: 1 if it
  // does, 0 if not, -1 if two texts of k decimals lie equally near and
  // both read back, which is left to the plain rule.
  const auto nearest = [&](int k, uint64_t& x) {
    const uint64_t scaled = m * POWERS_OF_TEN[k];
    const uint64_t below = scaled & rest;
    if (below == half) {
      // Half a step of 2^s away on either side: neither reads back when
      // the step is at least the spacing 10^k.
      return (uint64_t{1} << s) < POWERS_OF_TEN[k] ? -1 : 0;
    }
    x = (scaled >> s) + (below > half ? 1 : 0);
    const uint64_t candidate = x << s;
    const uint64_t distance =
        candidate > scaled ? candidate - scaled : scaled - candidate;
    const uint64_t twice = 2 * distance;
    return twice < POWERS_OF_TEN[k] ||
                   (twice == POWERS_OF_TEN[k] && (m & 1) == 0)
               ? 1
               : 0;
  };
  // 2^24 x 10^12 < 2^64, and 12 decimals hold the 9 significant digits
  // that always read back, at 10^-3.
  for (int k = 0; k <= 12; ++k) {
    uint64_t x = 0;
    const int reads = nearest(k, x);
    if (reads < 0) return false;
    if (reads > 0) {
      if (bits >> 31) out += '-';
      appendDecimal(out, x, k);
      return true;
    }
  }
  return false;
}

// `value` with 0 <= decimals <= 3 decimals, for |value| < 2^53, by its
// exact binary value m x 2^-s: x = m x 10^decimals / 2^s rounded to
// nearest, ties to even, in integers (m x 10^3 < 2^63). A value below
// 2^-11 has m x 10^3 / 2^s < 1/2, so it rounds to 0. False, with nothing
// appended, for any other value or count of decimals.
bool appendFixedFast(std::string& out, double value, int decimals) {
  if (decimals < 0 || decimals > 3) return false;
  const uint64_t bits = bitCast<uint64_t>(value);
  const uint64_t magnitudeBits = bits & 0x7FFFFFFFFFFFFFFFu;
  constexpr uint64_t TWO_TO_53_BITS = uint64_t{1075} << 52;
  if (magnitudeBits >= TWO_TO_53_BITS) return false;
  const int biased = static_cast<int>(magnitudeBits >> 52);
  const uint64_t scale = POWERS_OF_TEN[decimals];
  uint64_t x = 0;
  if (biased != 0) {
    const uint64_t m = (magnitudeBits & 0xFFFFFFFFFFFFFu) | (uint64_t{1} << 52);
    const uint64_t scaled = m * scale;
    const int s = 1075 - biased;  // 1 or more below 2^53
    if (s < 64) {
      const uint64_t below = scaled & ((uint64_t{1} << s) - 1);
      const uint64_t half = uint64_t{1} << (s - 1);
      x = scaled >> s;
      if (below > half || (below == half && (x & 1) != 0)) ++x;
    }
  }
  if (bits >> 63) out += '-';
  appendDecimal(out, x, decimals);
  return true;
}

}  // namespace

void appendShortestPlain(std::string& out, float value) {
  out += shortestText(value);
}

void appendShortest(std::string& out, float value) {
  if (!appendShortestFast(out, value)) appendShortestPlain(out, value);
}

void appendFixedPlain(std::string& out, double value, int decimals) {
  char text[32];
  const int length = std::snprintf(text, sizeof text, "%.*f", decimals, value);
  if (length >= 0 && static_cast<std::size_t>(length) < sizeof text) {
    out.append(text, static_cast<std::size_t>(length));
    return;
  }
  std::string longer(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  std::snprintf(longer.data(), longer.size() + 1, "%.*f", decimals, value);
  out += longer;
}

void appendFixed(std::string& out, double value, int decimals) {
  if (!appendFixedFast(out, value, decimals)) {
    appendFixedPlain(out, value, decimals);
  }
}

}  // namespace kajiyama::batch
