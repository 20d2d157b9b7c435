// The software extended type: a 64-bit significand, round to nearest with
// ties to even, and the exponent range of the x87 80-bit format, for
// machines whose `long double` is something else. Values are built from
// single values, added, subtracted, multiplied, divided, square-rooted,
// compared and rounded to single precision, and nothing more.
#pragma once

#include <boost/multiprecision/cpp_bin_float.hpp>
#include <cmath>
#include <cstdint>
#include <limits>

namespace kajiyama {

using SoftExtended = boost::multiprecision::number<
    boost::multiprecision::backends::cpp_bin_float<
        64, boost::multiprecision::backends::digit_base_2, void, std::int16_t,
        -16382, 16383>,
    boost::multiprecision::et_off>;

static_assert(std::numeric_limits<SoftExtended>::digits == 64,
              "the software type keeps a 64-bit significand");

// The parts of a finite nonzero value: value = significand * 2^(exponent -
// 63), the significand's top bit set.
struct SoftParts {
  bool negative;
  std::uint64_t significand;
  int exponent;
};

enum class SoftClass { kZero, kFinite, kInfinite, kNaN };

inline SoftClass classify(const SoftExtended& value) {
  using Backend = SoftExtended::backend_type;
  switch (value.backend().exponent()) {
    case Backend::exponent_zero:
      return SoftClass::kZero;
    case Backend::exponent_infinity:
      return SoftClass::kInfinite;
    case Backend::exponent_nan:
      return SoftClass::kNaN;
    default:
      return SoftClass::kFinite;
  }
}

inline SoftParts partsOf(const SoftExtended& value) {
  const auto& backend = value.backend();
  const auto& bits = backend.bits();
  constexpr unsigned LIMB_BITS =
      sizeof(bits.limbs()[0]) * std::numeric_limits<unsigned char>::digits;
  std::uint64_t significand = 0;
  for (unsigned limb = 0; limb < bits.size(); ++limb) {
    significand |= static_cast<std::uint64_t>(bits.limbs()[limb])
                   << (limb * LIMB_BITS);
  }
  return {backend.sign(), significand, backend.exponent()};
}

inline bool isNaN(const SoftExtended& value) {
  return classify(value) == SoftClass::kNaN;
}
inline bool isInfinite(const SoftExtended& value) {
  return classify(value) == SoftClass::kInfinite;
}

inline SoftExtended squareRoot(const SoftExtended& value) {
  return boost::multiprecision::sqrt(value);
}

// The value rounded to single precision once, to nearest with ties to even,
// subnormal singles included: the 64-bit significand is cut to the bits the
// single keeps at the value's exponent and rounded there, so no value is
// rounded twice on its way.
inline float toSingle(const SoftExtended& value) {
  const SoftClass kind = classify(value);
  const bool negative = value.backend().sign();
  float magnitude = 0.0f;
  if (kind == SoftClass::kNaN) return std::numeric_limits<float>::quiet_NaN();
  if (kind == SoftClass::kInfinite) {
    magnitude = std::numeric_limits<float>::infinity();
  } else if (kind == SoftClass::kFinite) {
    const SoftParts parts = partsOf(value);
    constexpr int SINGLE_DIGITS = std::numeric_limits<float>::digits;  // 24
    constexpr int SINGLE_MIN_EXPONENT =
        std::numeric_limits<float>::min_exponent - 1;  // -126
    // Bits of the 64-bit significand that the single can't keep.
    int dropped = 64 - SINGLE_DIGITS;
    if (parts.exponent < SINGLE_MIN_EXPONENT) {
      dropped += SINGLE_MIN_EXPONENT - parts.exponent;
    }
    if (dropped <= 64) {
      const std::uint64_t kept =
          dropped == 64 ? 0 : parts.significand >> dropped;
      const std::uint64_t rest =
          dropped == 64
              ? parts.significand
              : parts.significand & ((std::uint64_t{1} << dropped) - 1);
      const std::uint64_t half = std::uint64_t{1} << (dropped - 1);
      std::uint64_t rounded = kept;
      if (rest > half || (rest == half && (kept & 1) != 0)) ++rounded;
      // At most 2^24, so exact as a single; the scaling is exact as well,
      // or reaches infinity where the rounded value is beyond the range.
      magnitude = std::ldexp(static_cast<float>(rounded),
                             parts.exponent - 63 + dropped);
    }
    // Below half the smallest subnormal single: zero.
  }
  return negative ? -magnitude : magnitude;
}

}  // namespace kajiyama
