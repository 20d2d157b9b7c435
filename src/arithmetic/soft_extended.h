// The software extended type: the x87 80-bit format's values and its
// arithmetic in ordinary integer operations, for machines whose `long
// double` is something else. A sign, a 64-bit significand with its top bit
// explicit and an exponent; every operation rounds once, to nearest with
// ties to even, at 64 bits, as the x87 unit does at its 64-bit precision
// control: denormals below 2^-16382 with the x87 format's last bit,
// 2^-16445, an infinity where a result rounds beyond the largest value,
// and infinities and NaNs as IEEE 754 gives them.
//
// Values are built from single values and ints, added, subtracted,
// multiplied, divided (also in place), square-rooted, compared and rounded
// to single precision, and nothing more. A long double is taken only
// explicitly (for constants written in tests), so that on a machine with
// both types no long double reaches these operations by a conversion.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "arithmetic/bit_cast.h"

namespace kajiyama {

// The parts of a finite nonzero value: value = significand * 2^(exponent -
// 63), the significand's top bit set. A denormal has an exponent below
// -16382 and as many low bits clear as it lies below.
struct SoftParts {
  bool negative;
  std::uint64_t significand;
  int exponent;
};

enum class SoftClass : std::uint8_t { kFinite, kZero, kInfinite, kNaN };

namespace soft {

// The exponent of the top bit of the smallest and of the largest normal
// value, and the weight of the last bit of a denormal.
constexpr int MIN_EXPONENT = -16382;
constexpr int MAX_EXPONENT = 16383;
constexpr int DENORMAL_EXPONENT = MIN_EXPONENT - 63;
constexpr std::uint64_t TOP_BIT = std::uint64_t{1} << 63;
constexpr std::uint64_t LOW_HALF = 0xffffffffu;

// A 128-bit unsigned number as its two 64-bit halves.
struct Wide {
  std::uint64_t high;
  std::uint64_t low;
};

// a * b from four 32-bit products.
constexpr Wide multiplyByHalves(std::uint64_t a, std::uint64_t b) noexcept {
  const std::uint64_t a0 = a & LOW_HALF, a1 = a >> 32;
  const std::uint64_t b0 = b & LOW_HALF, b1 = b >> 32;
  const std::uint64_t p00 = a0 * b0, p01 = a0 * b1;
  const std::uint64_t p10 = a1 * b0, p11 = a1 * b1;
  // Below 3 * 2^32: the carries into the high half.
  const std::uint64_t middle =
      (p00 >> 32) + (p01 & LOW_HALF) + (p10 & LOW_HALF);
  return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32),
          (middle << 32) | (p00 & LOW_HALF)};
}

// a * b: one instruction where the machine has a 64 x 64 -> 128-bit
// multiplication; WebAssembly has none, and its compiler makes a call of
// a 128-bit product, slower than the halves.
inline Wide multiplyWide(std::uint64_t a, std::uint64_t b) noexcept {
#if defined(__SIZEOF_INT128__) && !defined(__wasm__)
  __extension__ using Product = unsigned __int128;
  const Product product = static_cast<Product>(a) * b;
  return {static_cast<std::uint64_t>(product >> 64),
          static_cast<std::uint64_t>(product)};
#else
  return multiplyByHalves(a, b);
#endif
}

// (high * 2^64 + low) / divisor and its remainder, for high < divisor and
// the divisor's top bit set (so that the quotient has 64 bits): long
// division in two 32-bit digits, each estimated from the divisor's top
// digit and corrected at most twice.
constexpr std::uint64_t divideWide(std::uint64_t high, std::uint64_t low,
                                   std::uint64_t divisor,
                                   std::uint64_t* remainder) noexcept {
  constexpr std::uint64_t DIGIT = std::uint64_t{1} << 32;
  const std::uint64_t d1 = divisor >> 32, d0 = divisor & LOW_HALF;
  const std::uint64_t n1 = low >> 32, n0 = low & LOW_HALF;
  std::uint64_t q1 = high / d1;
  std::uint64_t partial = high - q1 * d1;
  while (q1 >= DIGIT || q1 * d0 > ((partial << 32) | n1)) {
    --q1;
    partial += d1;
    if (partial >= DIGIT) break;
  }
  // The first remainder, below the divisor: exact modulo 2^64.
  const std::uint64_t middle = (high << 32) + n1 - q1 * divisor;
  std::uint64_t q0 = middle / d1;
  partial = middle - q0 * d1;
  while (q0 >= DIGIT || q0 * d0 > ((partial << 32) | n0)) {
    --q0;
    partial += d1;
    if (partial >= DIGIT) break;
  }
  *remainder = (middle << 32) + n0 - q0 * divisor;
  return (q1 << 32) | q0;
}

// The bits of a remainder below a result's last bit, where only their
// relation to a half of that bit counts: above, at or below half, or none.
constexpr std::uint64_t ABOVE_HALF = TOP_BIT | 1;
constexpr std::uint64_t AT_HALF = TOP_BIT;
constexpr std::uint64_t BELOW_HALF = 1;

// `bits` shifted right by `distance` (at least 1), as the bits below a
// significand's last bit: the bits shifted out are kept as the lowest bit,
// which is all a rounding further up needs of them.
constexpr std::uint64_t shiftedOut(std::uint64_t bits, int distance) noexcept {
  if (distance >= 64) return bits != 0 ? 1 : 0;
  return (bits >> distance) | ((bits << (64 - distance)) != 0 ? 1 : 0);
}

}  // namespace soft

class SoftExtended {
 public:
  // +0.
  constexpr SoftExtended() = default;

  // A single value, exactly: subnormals, infinities and NaNs included.
  // Implicit, as a float's conversion to long double is.
  SoftExtended(float value) noexcept {
    const std::uint32_t bits = bitCast<std::uint32_t>(value);
    negative_ = (bits >> 31) != 0;
    const int biased = static_cast<int>((bits >> 23) & 0xff);
    const std::uint64_t fraction = bits & 0x7fffff;
    if (biased != 0 && biased != 0xff) [[likely]] {
      kind_ = SoftClass::kFinite;
      significand_ = (fraction | 0x800000) << 40;
      exponent_ = biased - 127;
    } else if (biased == 0xff) {
      kind_ = fraction == 0 ? SoftClass::kInfinite : SoftClass::kNaN;
    } else if (fraction != 0) {
      // A subnormal single: fraction * 2^-149.
      const int shift = std::countl_zero(fraction);
      kind_ = SoftClass::kFinite;
      significand_ = fraction << shift;
      exponent_ = -149 + 63 - shift;
    }
  }

  // An int, exactly; implicit as well.
  SoftExtended(int value) noexcept {
    if (value == 0) return;
    negative_ = value < 0;
    const std::uint64_t magnitude =
        negative_ ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                  : static_cast<std::uint64_t>(value);
    const int shift = std::countl_zero(magnitude);
    kind_ = SoftClass::kFinite;
    significand_ = magnitude << shift;
    exponent_ = 63 - shift;
  }

  // A long double rounded once to nearest (exact where it has at most 64
  // significant bits, as every constant of the tests has).
  explicit SoftExtended(long double value) noexcept {
    negative_ = std::signbit(value);
    if (std::isnan(value)) {
      kind_ = SoftClass::kNaN;
      return;
    }
    if (std::isinf(value)) {
      kind_ = SoftClass::kInfinite;
      return;
    }
    if (value == 0) return;
    int exponent = 0;
    // In [0.5, 1): 32 bits at a time, each scaling and subtraction exact.
    long double fraction = std::frexp(std::fabs(value), &exponent);
    std::uint64_t significand = 0;
    for (int digit = 0; digit < 2; ++digit) {
      fraction *= 4294967296.0L;
      const auto whole = static_cast<std::uint64_t>(fraction);
      fraction -= static_cast<long double>(whole);
      significand = (significand << 32) | whole;
    }
    std::uint64_t rest = 0;
    if (fraction > 0.5L) rest = soft::ABOVE_HALF;
    if (fraction == 0.5L) rest = soft::AT_HALF;
    if (fraction > 0 && fraction < 0.5L) rest = soft::BELOW_HALF;
    *this = rounded(negative_, exponent - 1, significand, rest);
  }

  // The finite value significand * 2^(exponent - 63), the significand's top
  // bit set, rounded into the range: an infinity above it, a denormal
  // rounded to its last bit below it.
  static SoftExtended fromParts(bool negative, std::uint64_t significand,
                                int exponent) noexcept {
    return rounded(negative, exponent, significand, 0);
  }
  static constexpr SoftExtended infinity(bool negative = false) noexcept {
    return special(SoftClass::kInfinite, negative);
  }
  static constexpr SoftExtended quietNaN() noexcept {
    return special(SoftClass::kNaN, false);
  }
  static constexpr SoftExtended zero(bool negative = false) noexcept {
    return special(SoftClass::kZero, negative);
  }

  friend SoftClass classify(const SoftExtended& value) noexcept {
    return value.kind_;
  }
  friend SoftParts partsOf(const SoftExtended& value) noexcept {
    return {value.negative_, value.significand_, value.exponent_};
  }

  friend SoftExtended operator-(SoftExtended value) noexcept {
    value.negative_ = !value.negative_;
    return value;
  }

  friend SoftExtended operator+(const SoftExtended& a,
                                const SoftExtended& b) noexcept {
    return sum(a, b, b.negative_);
  }
  friend SoftExtended operator-(const SoftExtended& a,
                                const SoftExtended& b) noexcept {
    return sum(a, b, !b.negative_);
  }

  friend SoftExtended operator*(const SoftExtended& a,
                                const SoftExtended& b) noexcept {
    const bool negative = a.negative_ != b.negative_;
    if (a.kind_ != SoftClass::kFinite || b.kind_ != SoftClass::kFinite)
        [[unlikely]] {
      return specialProduct(a.kind_, b.kind_, negative);
    }
    const soft::Wide product =
        soft::multiplyWide(a.significand_, b.significand_);
    const int exponent = a.exponent_ + b.exponent_;
    // The product of two significands in [2^63, 2^64) is at least 2^126.
    if ((product.high & soft::TOP_BIT) != 0) {
      return rounded(negative, exponent + 1, product.high, product.low);
    }
    return rounded(negative, exponent,
                   (product.high << 1) | (product.low >> 63), product.low << 1);
  }

  friend SoftExtended operator/(const SoftExtended& a,
                                const SoftExtended& b) noexcept {
    const bool negative = a.negative_ != b.negative_;
    if (a.kind_ != SoftClass::kFinite || b.kind_ != SoftClass::kFinite)
        [[unlikely]] {
      return specialQuotient(a.kind_, b.kind_, negative);
    }
    // A dividend below the divisor's significand, so that the quotient has
    // exactly 64 bits: a's significand times 2^64, or times 2^63 where it
    // is not below b's.
    std::uint64_t high = a.significand_, low = 0;
    int exponent = a.exponent_ - b.exponent_ - 1;
    if (a.significand_ >= b.significand_) {
      high = a.significand_ >> 1;
      low = a.significand_ << 63;
      exponent += 1;
    }
    std::uint64_t remainder = 0;
    const std::uint64_t quotient =
        soft::divideWide(high, low, b.significand_, &remainder);
    return rounded(negative, exponent, quotient,
                   restOf(remainder, b.significand_));
  }

  SoftExtended& operator+=(const SoftExtended& other) noexcept {
    return *this = *this + other;
  }
  SoftExtended& operator-=(const SoftExtended& other) noexcept {
    return *this = *this - other;
  }
  SoftExtended& operator*=(const SoftExtended& other) noexcept {
    return *this = *this * other;
  }
  SoftExtended& operator/=(const SoftExtended& other) noexcept {
    return *this = *this / other;
  }

  // The correctly rounded square root: NaN below zero, -0 for -0.
  friend SoftExtended squareRoot(const SoftExtended& value) noexcept {
    if (value.kind_ != SoftClass::kFinite || value.negative_) [[unlikely]] {
      if (value.kind_ == SoftClass::kZero) return value;
      if (value.kind_ == SoftClass::kInfinite && !value.negative_) return value;
      return quietNaN();
    }
    return rootOf(value.significand_, value.exponent_);
  }

  friend bool operator==(const SoftExtended& a,
                         const SoftExtended& b) noexcept {
    return compare(a, b) == Order::kEqual;
  }
  friend bool operator!=(const SoftExtended& a,
                         const SoftExtended& b) noexcept {
    return compare(a, b) != Order::kEqual;
  }
  friend bool operator<(const SoftExtended& a, const SoftExtended& b) noexcept {
    return compare(a, b) == Order::kLess;
  }
  friend bool operator>(const SoftExtended& a, const SoftExtended& b) noexcept {
    return compare(a, b) == Order::kGreater;
  }
  friend bool operator<=(const SoftExtended& a,
                         const SoftExtended& b) noexcept {
    const Order order = compare(a, b);
    return order == Order::kLess || order == Order::kEqual;
  }
  friend bool operator>=(const SoftExtended& a,
                         const SoftExtended& b) noexcept {
    const Order order = compare(a, b);
    return order == Order::kGreater || order == Order::kEqual;
  }

 private:
  constexpr SoftExtended(bool negative, std::uint64_t significand,
                         int exponent) noexcept
      : significand_(significand),
        exponent_(exponent),
        negative_(negative),
        kind_(SoftClass::kFinite) {}

  static constexpr SoftExtended special(SoftClass kind,
                                        bool negative) noexcept {
    SoftExtended value;
    value.kind_ = kind;
    value.negative_ = negative;
    return value;
  }

  // The bits below a quotient's last bit, from its remainder.
  static constexpr std::uint64_t restOf(std::uint64_t remainder,
                                        std::uint64_t divisor) noexcept {
    if (remainder == 0) return 0;
    const std::uint64_t toDivisor = divisor - remainder;
    if (remainder > toDivisor) return soft::ABOVE_HALF;
    return remainder == toDivisor ? soft::AT_HALF : soft::BELOW_HALF;
  }

  // (significand + rest / 2^64) * 2^(exponent - 63), the significand's top
  // bit set, rounded to nearest with ties to even at 64 bits; `rest` is
  // exact, or has its lowest bit set for bits lost further down.
  static SoftExtended rounded(bool negative, int exponent,
                              std::uint64_t significand,
                              std::uint64_t rest) noexcept {
    if (exponent < soft::MIN_EXPONENT) [[unlikely]] {
      return roundedDenormal(negative, exponent, significand, rest);
    }
    if (rest > soft::TOP_BIT || (rest == soft::TOP_BIT && (significand & 1))) {
      if (++significand == 0) {
        significand = soft::TOP_BIT;
        ++exponent;
      }
    }
    if (exponent > soft::MAX_EXPONENT) [[unlikely]]
      return infinity(negative);
    return {negative, significand, exponent};
  }

  // The same value below the normal range, rounded to the last bit of a
  // denormal, 2^-16445: zero with its sign where it rounds to nothing.
  static SoftExtended roundedDenormal(bool negative, int exponent,
                                      std::uint64_t significand,
                                      std::uint64_t rest) noexcept {
    const int shift = soft::MIN_EXPONENT - exponent;
    // The kept bits, and below them the half bit on top of the others.
    std::uint64_t kept = 0;
    std::uint64_t below = soft::BELOW_HALF;
    if (shift < 64) {
      kept = significand >> shift;
      below = (significand << (64 - shift)) | (rest != 0 ? 1 : 0);
    } else if (shift == 64) {
      below = significand | (rest != 0 ? 1 : 0);
    }
    if (below > soft::TOP_BIT || (below == soft::TOP_BIT && (kept & 1))) {
      ++kept;
    }
    if (kept == 0) return zero(negative);
    const int normalize = std::countl_zero(kept);
    return {negative, kept << normalize, soft::MIN_EXPONENT - normalize};
  }

  static SoftExtended sum(const SoftExtended& a, const SoftExtended& b,
                          bool bNegative) noexcept {
    if (a.kind_ != SoftClass::kFinite || b.kind_ != SoftClass::kFinite)
        [[unlikely]] {
      return specialSum(a, b, bNegative);
    }
    // |x| >= |y|.
    bool xNegative = a.negative_, yNegative = bNegative;
    std::uint64_t x = a.significand_, y = b.significand_;
    int xExponent = a.exponent_, yExponent = b.exponent_;
    if (xExponent < yExponent || (xExponent == yExponent && x < y)) {
      std::swap(xNegative, yNegative);
      std::swap(x, y);
      std::swap(xExponent, yExponent);
    }
    const int distance = xExponent - yExponent;
    if (xNegative == yNegative)
      return magnitudeSum(xNegative, xExponent, x, y, distance);
    return magnitudeDifference(xNegative, xExponent, x, y, distance);
  }

  // x + y, x >= y * 2^distance.
  static SoftExtended magnitudeSum(bool negative, int exponent, std::uint64_t x,
                                   std::uint64_t y, int distance) noexcept {
    if (distance >= 64) {
      // y lies wholly below x's last bit.
      const std::uint64_t rest =
          distance == 64 ? y : soft::shiftedOut(y, distance - 64);
      return rounded(negative, exponent, x, rest);
    }
    const std::uint64_t shifted = distance == 0 ? y : y >> distance;
    const std::uint64_t rest = distance == 0 ? 0 : y << (64 - distance);
    const std::uint64_t total = x + shifted;
    if (total >= x) return rounded(negative, exponent, total, rest);
    // A carry out of the top bit: one place right.
    return rounded(negative, exponent + 1, soft::TOP_BIT | (total >> 1),
                   (total << 63) | soft::shiftedOut(rest, 1));
  }

  // x - y, x >= y * 2^distance, for x and y of opposite signs.
  static SoftExtended magnitudeDifference(bool negative, int exponent,
                                          std::uint64_t x, std::uint64_t y,
                                          int distance) noexcept {
    std::uint64_t high = 0, low = 0;
    if (distance == 0) {
      high = x - y;
      // x - x is +0 when rounding to nearest.
      if (high == 0) return zero(false);
    } else if (distance < 64) {
      // Exact in 128 bits.
      const std::uint64_t yLow = y << (64 - distance);
      low = std::uint64_t{0} - yLow;
      high = x - (y >> distance) - (yLow != 0 ? 1 : 0);
    } else {
      // y below x's last bit: the bits lost below the lowest kept bit of
      // the difference can't move it past a rounding boundary.
      const std::uint64_t yLow =
          distance == 64 ? y : soft::shiftedOut(y, distance - 64);
      low = std::uint64_t{0} - yLow;
      high = x - 1;
    }
    if ((high & soft::TOP_BIT) != 0)
      return rounded(negative, exponent, high, low);
    if (high == 0) {
      // Only where distance is 1 and the two nearly cancel.
      const int shift = std::countl_zero(low);
      return rounded(negative, exponent - 64 - shift, low << shift, 0);
    }
    const int shift = std::countl_zero(high);
    return rounded(negative, exponent - shift,
                   (high << shift) | (low >> (64 - shift)), low << shift);
  }

  static SoftExtended rootOf(std::uint64_t significand, int exponent) noexcept {
    // sqrt(significand * 2^(exponent - 63)) = sqrt(m) * 2^((exponent >> 1) -
    // 63), with m = significand * 2^63 or * 2^64, in [2^126, 2^128), so that
    // the root has 64 bits.
    std::uint64_t high = significand >> 1, low = significand << 63;
    if ((exponent & 1) != 0) {
      high = significand;
      low = 0;
    }
    // The root of the top 64 bits, digit by digit, is within 2^32 + 1 below
    // the root of m; one step of Newton's method in integers brings it
    // within a unit or two, and the exact square settles the last units.
    std::uint64_t rest = high, topRoot = 0;
    for (std::uint64_t bit = std::uint64_t{1} << 62; bit != 0; bit >>= 2) {
      if (rest >= topRoot + bit) {
        rest -= topRoot + bit;
        topRoot = (topRoot >> 1) + bit;
      } else {
        topRoot >>= 1;
      }
    }
    std::uint64_t root = topRoot << 32;
    soft::Wide square = soft::multiplyWide(root, root);
    std::uint64_t remainder = 0;
    // m - root^2 (root^2 <= m) over root, at most 2^34: half of it added,
    // short of 2^64 (m = 2^128 - 2^64 would reach it).
    const std::uint64_t step =
        soft::divideWide(high - square.high - (low < square.low ? 1 : 0),
                         low - square.low, root, &remainder);
    root = (step >> 1) > ~root ? ~std::uint64_t{0} : root + (step >> 1);
    // root * root <= m < (root + 1)^2.
    for (;;) {
      square = soft::multiplyWide(root, root);
      if (square.high > high || (square.high == high && square.low > low)) {
        --root;
        continue;
      }
      // m - root^2, at most a few times 2^65, against 2 root + 1.
      const std::uint64_t borrow = low < square.low ? 1 : 0;
      const std::uint64_t restHigh = high - square.high - borrow;
      const std::uint64_t restLow = low - square.low;
      const std::uint64_t twiceHigh = root >> 63, twiceLow = root << 1;
      if (restHigh > twiceHigh ||
          (restHigh == twiceHigh && restLow > twiceLow)) {
        ++root;
        continue;
      }
      // Rounds up where m - root^2 > root: sqrt(m) > root + 1/2 (no root
      // of an integer lies exactly halfway).
      int resultExponent = exponent >> 1;
      if (restHigh != 0 || restLow > root) {
        if (++root == 0) {
          root = soft::TOP_BIT;
          ++resultExponent;
        }
      }
      return {false, root, resultExponent};
    }
  }

  enum class Order { kLess, kEqual, kGreater, kUnordered };

  static Order compare(const SoftExtended& a, const SoftExtended& b) noexcept {
    if (a.kind_ == SoftClass::kNaN || b.kind_ == SoftClass::kNaN) {
      return Order::kUnordered;
    }
    const bool aZero = a.kind_ == SoftClass::kZero;
    const bool bZero = b.kind_ == SoftClass::kZero;
    if (aZero && bZero) return Order::kEqual;
    // -1, 0 or 1: below zero, zero, above.
    const int aSign = aZero ? 0 : (a.negative_ ? -1 : 1);
    const int bSign = bZero ? 0 : (b.negative_ ? -1 : 1);
    if (aSign != bSign) return aSign < bSign ? Order::kLess : Order::kGreater;
    // The same sign, neither zero: by magnitude.
    int magnitude = 0;
    const bool aInfinite = a.kind_ == SoftClass::kInfinite;
    const bool bInfinite = b.kind_ == SoftClass::kInfinite;
    if (aInfinite || bInfinite) {
      magnitude = aInfinite == bInfinite ? 0 : (aInfinite ? 1 : -1);
    } else if (a.exponent_ != b.exponent_) {
      magnitude = a.exponent_ < b.exponent_ ? -1 : 1;
    } else if (a.significand_ != b.significand_) {
      magnitude = a.significand_ < b.significand_ ? -1 : 1;
    }
    if (aSign < 0) magnitude = -magnitude;
    if (magnitude == 0) return Order::kEqual;
    return magnitude < 0 ? Order::kLess : Order::kGreater;
  }

  // Sums, products and quotients with a zero, an infinity or a NaN.
  static SoftExtended specialSum(const SoftExtended& a, const SoftExtended& b,
                                 bool bNegative) noexcept {
    if (a.kind_ == SoftClass::kNaN || b.kind_ == SoftClass::kNaN) {
      return quietNaN();
    }
    if (a.kind_ == SoftClass::kInfinite) {
      if (b.kind_ == SoftClass::kInfinite && a.negative_ != bNegative) {
        return quietNaN();
      }
      return a;
    }
    if (b.kind_ == SoftClass::kInfinite) return infinity(bNegative);
    if (b.kind_ == SoftClass::kZero) {
      // -0 + -0 is -0; +0 + -0 is +0.
      if (a.kind_ == SoftClass::kZero) return zero(a.negative_ && bNegative);
      return a;
    }
    SoftExtended result = b;
    result.negative_ = bNegative;
    return result;
  }

  static SoftExtended specialProduct(SoftClass a, SoftClass b,
                                     bool negative) noexcept {
    if (a == SoftClass::kNaN || b == SoftClass::kNaN) return quietNaN();
    const bool zero = a == SoftClass::kZero || b == SoftClass::kZero;
    const bool infinite =
        a == SoftClass::kInfinite || b == SoftClass::kInfinite;
    if (zero && infinite) return quietNaN();
    return special(infinite ? SoftClass::kInfinite : SoftClass::kZero,
                   negative);
  }

  static SoftExtended specialQuotient(SoftClass a, SoftClass b,
                                      bool negative) noexcept {
    if (a == SoftClass::kNaN || b == SoftClass::kNaN) return quietNaN();
    if (a == b) return quietNaN();  // 0 / 0, inf / inf
    if (a == SoftClass::kInfinite || b == SoftClass::kZero) {
      return infinity(negative);
    }
    return zero(negative);  // 0 / x, x / inf
  }

  std::uint64_t significand_ = 0;
  std::int32_t exponent_ = 0;
  bool negative_ = false;
  SoftClass kind_ = SoftClass::kZero;
};

// Found by qualified names as well as by the arguments' type.
SoftClass classify(const SoftExtended& value) noexcept;
SoftParts partsOf(const SoftExtended& value) noexcept;
SoftExtended squareRoot(const SoftExtended& value) noexcept;

inline bool isNaN(const SoftExtended& value) noexcept {
  return classify(value) == SoftClass::kNaN;
}
inline bool isInfinite(const SoftExtended& value) noexcept {
  return classify(value) == SoftClass::kInfinite;
}

// The value rounded to single precision once, to nearest with ties to even,
// subnormal singles included: the 64-bit significand is cut to the bits the
// single keeps at the value's exponent and rounded there, so no value is
// rounded twice on its way.
inline float toSingle(const SoftExtended& value) noexcept {
  const SoftParts parts = partsOf(value);
  const std::uint32_t sign = parts.negative ? 0x80000000u : 0;
  constexpr std::uint32_t INFINITE = 0x7f800000u;
  switch (classify(value)) {
    case SoftClass::kFinite:
      break;
    case SoftClass::kZero:
      return bitCast<float>(sign);
    case SoftClass::kInfinite:
      return bitCast<float>(sign | INFINITE);
    case SoftClass::kNaN:
      return std::numeric_limits<float>::quiet_NaN();
  }
  if (parts.exponent > 127) return bitCast<float>(sign | INFINITE);
  // Bits of the 64-bit significand that the single can't keep: 40, and
  // more for a subnormal single.
  int dropped = 40;
  if (parts.exponent < -126) {
    dropped += -126 - parts.exponent;
    // Below half the smallest subnormal single: zero.
    if (dropped > 64) return bitCast<float>(sign);
  }
  const std::uint64_t kept = dropped == 64 ? 0 : parts.significand >> dropped;
  const std::uint64_t rest =
      dropped == 64 ? parts.significand
                    : parts.significand & ((std::uint64_t{1} << dropped) - 1);
  const std::uint64_t half = std::uint64_t{1} << (dropped - 1);
  const std::uint64_t rounded =
      kept + ((rest > half || (rest == half && (kept & 1) != 0)) ? 1 : 0);
  // A normal single: the biased exponent less one above the kept bits,
  // whose top bit (or carry) adds the one back; a rounding past the
  // largest single reaches the infinity's bits. A subnormal one: its bits.
  const std::uint32_t bits =
      parts.exponent >= -126
          ? (static_cast<std::uint32_t>(parts.exponent + 126) << 23) +
                static_cast<std::uint32_t>(rounded)
          : static_cast<std::uint32_t>(rounded);
  return bitCast<float>(sign | bits);
}

}  // namespace kajiyama

template <>
class std::numeric_limits<kajiyama::SoftExtended> {
 public:
  static constexpr bool is_specialized = true;
  static constexpr bool is_signed = true;
  static constexpr bool is_integer = false;
  static constexpr bool is_exact = false;
  static constexpr bool has_infinity = true;
  static constexpr bool has_quiet_NaN = true;
  static constexpr bool has_signaling_NaN = false;
  static constexpr std::float_denorm_style has_denorm = std::denorm_present;
  static constexpr std::float_round_style round_style = std::round_to_nearest;
  static constexpr int radix = 2;
  static constexpr int digits = 64;
  static constexpr int min_exponent = kajiyama::soft::MIN_EXPONENT + 1;
  static constexpr int max_exponent = kajiyama::soft::MAX_EXPONENT + 1;

  static kajiyama::SoftExtended min() noexcept {
    return kajiyama::SoftExtended::fromParts(false, kajiyama::soft::TOP_BIT,
                                             kajiyama::soft::MIN_EXPONENT);
  }
  static kajiyama::SoftExtended max() noexcept {
    return kajiyama::SoftExtended::fromParts(false, ~std::uint64_t{0},
                                             kajiyama::soft::MAX_EXPONENT);
  }
  static kajiyama::SoftExtended lowest() noexcept { return -max(); }
  static kajiyama::SoftExtended denorm_min() noexcept {
    return kajiyama::SoftExtended::fromParts(false, kajiyama::soft::TOP_BIT,
                                             kajiyama::soft::DENORMAL_EXPONENT);
  }
  static kajiyama::SoftExtended epsilon() noexcept {
    return kajiyama::SoftExtended::fromParts(false, kajiyama::soft::TOP_BIT,
                                             -63);
  }
  static constexpr kajiyama::SoftExtended infinity() noexcept {
    return kajiyama::SoftExtended::infinity();
  }
  static constexpr kajiyama::SoftExtended quiet_NaN() noexcept {
    return kajiyama::SoftExtended::quietNaN();
  }
};
