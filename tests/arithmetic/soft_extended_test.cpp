// The software extended type against the x87 80-bit hardware, operation by
// operation: every result, its 64-bit significand, exponent and sign, and
// its store to single precision (value and fault) must be the same.
//
// Operands are drawn where the two could part: results that land on or next
// to a single-precision tie once rounded to 64 bits, subnormal singles, the
// store's overflow threshold 2^128 - 2^103, additions whose exponents lie
// far apart (63 to 67 apart above all, where a 64-bit addition has to keep
// its sticky bits), nearly cancelling differences, products that are exact
// 64-bit ties, exact quotients and roots, and results at both ends of the
// extended range: past the largest value and among the denormals. Built
// where `long double` is the x87 format.
//
// The software type's own pieces, its wide products and quotients, are
// checked against the compiler's 128-bit integers wherever there are both.
#include <gtest/gtest.h>

#if KAJIYAMA_SOFT_EXTENDED || KAJIYAMA_CHECK_SOFT_EXTENDED

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "arithmetic/precision_control.h"
#include "arithmetic/soft_extended.h"
#include "arithmetic/store_single.h"
#include "arithmetic/x87_extended.h"

namespace kajiyama {
namespace {

// splitmix64: small, fast and the same on every machine.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // 0 .. bound - 1
  int below(int bound) {
    return static_cast<int>(next() % static_cast<std::uint64_t>(bound));
  }
  int between(int low, int high) { return low + below(high - low + 1); }
  bool coin() { return (next() & 1) != 0; }

 private:
  std::uint64_t state_;
};

constexpr std::uint64_t TOP_BIT = std::uint64_t{1} << 63;

// ------------------------------------------------- the type's own pieces

#if defined(__SIZEOF_INT128__)

__extension__ typedef unsigned __int128 U128;

U128 wide(soft::Wide w) { return (static_cast<U128>(w.high) << 64) | w.low; }

// Factors of every size: whole, a few bits, all ones, powers of two.
std::uint64_t drawFactor(Random& random) {
  switch (random.below(5)) {
    case 0:
      return ~std::uint64_t{0} >> random.below(64);
    case 1:
      return std::uint64_t{1} << random.below(64);
    case 2:
      return random.next() >> random.below(64);
    default:
      return random.next();
  }
}

TEST(SoftExtendedPieces, ProductByHalvesIsTheWideProduct) {
  Random random(11);
  for (int i = 0; i < 1000000; ++i) {
    const std::uint64_t a = drawFactor(random), b = drawFactor(random);
    const U128 expected = static_cast<U128>(a) * b;
    ASSERT_TRUE(wide(soft::multiplyByHalves(a, b)) == expected)
        << std::hex << a << " * " << b;
    ASSERT_TRUE(wide(soft::multiplyWide(a, b)) == expected)
        << std::hex << a << " * " << b;
  }
}

TEST(SoftExtendedPieces, WideQuotientAndRemainderAreExact) {
  Random random(12);
  for (int i = 0; i < 1000000; ++i) {
    const std::uint64_t divisor = TOP_BIT | drawFactor(random);
    // Any high half below the divisor, often just below it, where the
    // first digit's estimate is furthest off.
    std::uint64_t high = drawFactor(random) % divisor;
    if (random.below(4) == 0) high = divisor - 1 - (random.next() & 0xff);
    const std::uint64_t low = drawFactor(random);
    const U128 dividend = (static_cast<U128>(high) << 64) | low;
    std::uint64_t remainder = 0;
    const std::uint64_t quotient =
        soft::divideWide(high, low, divisor, &remainder);
    ASSERT_TRUE(quotient == dividend / divisor &&
                remainder == dividend % divisor)
        << std::hex << high << ":" << low << " / " << divisor;
  }
}

#endif

// What the software type gives at the edges on its own, on every machine
// that builds it: signed zeros, infinities and NaNs as IEEE 754 has them,
// the largest value and the denormals of the x87 format.
TEST(SoftExtendedEdges, ZerosInfinitiesAndNaNs) {
  using S = SoftExtended;
  const S zero = 0.0f, negativeZero = -0.0f, one = 1.0f, two = 2.0f;
  const S infinity = S::infinity(), nan = S::quietNaN();
  const auto is = [](const S& value, SoftClass kind, bool negative) {
    return classify(value) == kind &&
           (kind == SoftClass::kNaN || partsOf(value).negative == negative);
  };
  EXPECT_TRUE(is(one - one, SoftClass::kZero, false));
  EXPECT_TRUE(is(-one + one, SoftClass::kZero, false));
  EXPECT_TRUE(is(negativeZero + negativeZero, SoftClass::kZero, true));
  EXPECT_TRUE(is(negativeZero - zero, SoftClass::kZero, true));
  EXPECT_TRUE(is(zero + negativeZero, SoftClass::kZero, false));
  EXPECT_TRUE(is(negativeZero * two, SoftClass::kZero, true));
  EXPECT_TRUE(is(zero / -two, SoftClass::kZero, true));
  EXPECT_TRUE(is(one / zero, SoftClass::kInfinite, false));
  EXPECT_TRUE(is(one / negativeZero, SoftClass::kInfinite, true));
  EXPECT_TRUE(is(zero / zero, SoftClass::kNaN, false));
  EXPECT_TRUE(is(infinity - infinity, SoftClass::kNaN, false));
  EXPECT_TRUE(is(infinity * zero, SoftClass::kNaN, false));
  EXPECT_TRUE(is(infinity / infinity, SoftClass::kNaN, false));
  EXPECT_TRUE(is(two / infinity, SoftClass::kZero, false));
  EXPECT_TRUE(is(infinity + infinity, SoftClass::kInfinite, false));
  EXPECT_TRUE(is(nan + one, SoftClass::kNaN, false));
  EXPECT_TRUE(is(squareRoot(negativeZero), SoftClass::kZero, true));
  EXPECT_TRUE(is(squareRoot(-one), SoftClass::kNaN, false));
  EXPECT_TRUE(is(squareRoot(-infinity), SoftClass::kNaN, false));
  EXPECT_TRUE(is(squareRoot(infinity), SoftClass::kInfinite, false));
  EXPECT_FALSE(nan == nan);
  EXPECT_TRUE(nan != nan);
  EXPECT_FALSE(nan < one || nan >= one);
  EXPECT_TRUE(zero == negativeZero && !(negativeZero < zero));
  EXPECT_TRUE(-infinity < -two && two < infinity && one <= one);

  const S largest = std::numeric_limits<S>::max();
  EXPECT_TRUE(is(largest + largest, SoftClass::kInfinite, false));
  EXPECT_TRUE(is(-largest * two, SoftClass::kInfinite, true));
  // Half a unit of the largest value's last place rounds to even: up, past
  // the range.
  const S halfUnit = S::fromParts(false, TOP_BIT, soft::MAX_EXPONENT - 64);
  EXPECT_TRUE(is(largest + halfUnit, SoftClass::kInfinite, false));
  EXPECT_TRUE(largest + S::fromParts(false, TOP_BIT, soft::MAX_EXPONENT - 65) ==
              largest);

  // The smallest normal value halved is a denormal, exactly; the smallest
  // denormal halved is a tie, which goes to the even zero, and its sign
  // stays.
  const S smallest = std::numeric_limits<S>::min();
  const S least = std::numeric_limits<S>::denorm_min();
  const SoftParts half = partsOf(smallest / two);
  EXPECT_EQ(half.significand, TOP_BIT);
  EXPECT_EQ(half.exponent, soft::MIN_EXPONENT - 1);
  EXPECT_TRUE((smallest / two) * two == smallest);
  EXPECT_EQ(partsOf(least).exponent, soft::MIN_EXPONENT - 63);
  EXPECT_TRUE(is(least / two, SoftClass::kZero, false));
  EXPECT_TRUE(is(-least / two, SoftClass::kZero, true));
  EXPECT_TRUE(least * S{1.5f} == least + least);  // 1.5 units: 2
  EXPECT_EQ(partsOf(smallest - least).significand, ~std::uint64_t{0} << 1);
  EXPECT_EQ(partsOf(smallest - least).exponent, soft::MIN_EXPONENT - 1);
  // 2^-16444, a denormal, has an exact root.
  EXPECT_TRUE(squareRoot(least + least) == S::fromParts(false, TOP_BIT, -8222));
}

// Conversions on every machine: singles of every class and ints, exactly.
TEST(SoftExtendedEdges, SinglesAndIntsConvertExactly) {
  Random random(13);
  for (int i = 0; i < 1000000; ++i) {
    const float single =
        bitCast<float>(static_cast<std::uint32_t>(random.next()));
    const float back = toSingle(SoftExtended{single});
    if (std::isnan(single)) {
      ASSERT_TRUE(std::isnan(back));
    } else {
      ASSERT_EQ(bitCast<std::uint32_t>(back), bitCast<std::uint32_t>(single))
          << single;
    }
  }
  for (const int whole : {1, -1, 31, 12, 86400, std::numeric_limits<int>::max(),
                          std::numeric_limits<int>::min()}) {
    const SoftParts parts = partsOf(SoftExtended{whole});
    const std::uint64_t magnitude =
        whole < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(whole)
                  : static_cast<std::uint64_t>(whole);
    EXPECT_EQ(parts.negative, whole < 0);
    EXPECT_EQ(parts.significand >> (63 - parts.exponent), magnitude) << whole;
    EXPECT_EQ(parts.significand & TOP_BIT, TOP_BIT);
  }
  EXPECT_EQ(classify(SoftExtended{0}), SoftClass::kZero);
}

}  // namespace
}  // namespace kajiyama

#endif

#if KAJIYAMA_CHECK_SOFT_EXTENDED

namespace kajiyama {
namespace {

using Hard = long double;
using Soft = SoftExtended;

// ---------------------------------------------------------------- values

enum class Kind { kZero, kFinite, kInfinite, kNaN };

// A value of either type taken apart: finite = significand * 2^(exponent -
// 63) with the significand's top bit set (an x87 denormal normalised).
// NaNs compare by kind only (a NaN always stops the run at the store,
// whatever its sign or payload).
struct Parts {
  Kind kind = Kind::kZero;
  bool negative = false;
  std::uint64_t significand = 0;
  int exponent = 0;

  bool operator==(const Parts& other) const {
    if (kind != other.kind) return false;
    if (kind == Kind::kNaN) return true;
    if (negative != other.negative) return false;
    return kind != Kind::kFinite ||
           (significand == other.significand && exponent == other.exponent);
  }
};

std::string describe(const Parts& p) {
  std::ostringstream out;
  switch (p.kind) {
    case Kind::kZero:
      out << (p.negative ? "-0" : "+0");
      break;
    case Kind::kInfinite:
      out << (p.negative ? "-inf" : "+inf");
      break;
    case Kind::kNaN:
      out << "nan";
      break;
    case Kind::kFinite:
      out << (p.negative ? "-" : "+") << "0x" << std::hex << p.significand
          << std::dec << "*2^" << (p.exponent - 63);
      break;
  }
  return out.str();
}

Parts partsOfHard(Hard value) {
  unsigned char bytes[sizeof(Hard)] = {};
  std::memcpy(bytes, &value, sizeof value);
  std::uint64_t significand = 0;
  std::memcpy(&significand, bytes, 8);
  std::uint16_t top = 0;
  std::memcpy(&top, bytes + 8, 2);
  Parts p;
  p.negative = (top & 0x8000) != 0;
  const int biased = top & 0x7fff;
  if (biased == 0x7fff) {
    p.kind = (significand << 1) == 0 ? Kind::kInfinite : Kind::kNaN;
  } else if (significand == 0) {
    p.kind = Kind::kZero;
  } else {
    p.kind = Kind::kFinite;
    const int shift = std::countl_zero(significand);
    p.significand = significand << shift;
    p.exponent = (biased == 0 ? 1 : biased) - 16383 - shift;
  }
  return p;
}

Parts partsOfSoft(const Soft& value) {
  const SoftParts s = partsOf(value);
  Parts p;
  p.negative = s.negative;
  switch (classify(value)) {
    case SoftClass::kZero:
      p.kind = Kind::kZero;
      break;
    case SoftClass::kInfinite:
      p.kind = Kind::kInfinite;
      break;
    case SoftClass::kNaN:
      p.kind = Kind::kNaN;
      break;
    case SoftClass::kFinite:
      p.kind = Kind::kFinite;
      p.significand = s.significand;
      p.exponent = s.exponent;
      break;
  }
  return p;
}

Soft softOf(const Parts& p) {
  switch (p.kind) {
    case Kind::kZero:
      return Soft::zero(p.negative);
    case Kind::kInfinite:
      return Soft::infinity(p.negative);
    case Kind::kNaN:
      return Soft::quietNaN();
    case Kind::kFinite:
      break;
  }
  return Soft::fromParts(p.negative, p.significand, p.exponent);
}

// An operand as both types.
struct Operand {
  Hard hard;
  Soft soft;
};

Operand operandFromHard(Hard hard) { return {hard, softOf(partsOfHard(hard))}; }

// `significand` has its top bit set; an exponent below -16382 makes an x87
// denormal, whose bits below its last are cut off.
Operand finiteOperand(bool negative, std::uint64_t significand, int exponent) {
  exponent = std::clamp(exponent, soft::MIN_EXPONENT - 63, soft::MAX_EXPONENT);
  if (exponent < soft::MIN_EXPONENT) {
    const int cut = soft::MIN_EXPONENT - exponent;
    significand = (significand >> cut) << cut;
  }
  Hard hard = std::ldexp(static_cast<Hard>(significand), exponent - 63);
  return operandFromHard(negative ? -hard : hard);
}

Operand operandFromSingle(float single) {
  return {static_cast<Hard>(single), Soft{single}};
}

// ---------------------------------------------------------------- draws

// A 64-bit significand, often of a shape that stresses rounding: all ones,
// a lone top bit, single-precision values, a half-way bit.
std::uint64_t drawSignificand(Random& random) {
  const std::uint64_t bits = random.next();
  switch (random.below(8)) {
    case 0:
      return ~std::uint64_t{0} << random.below(40);
    case 1:
      return TOP_BIT | (bits & random.below(2));
    case 2:
      return (TOP_BIT | bits) & ~((std::uint64_t{1} << 40) - 1);
    case 3:
      return ((TOP_BIT | bits) & ~((std::uint64_t{1} << 40) - 1)) |
             (std::uint64_t{1} << 39);
    default:
      return TOP_BIT | bits;
  }
}

// A significand of at most `bits` significant bits, odd at its end.
std::uint64_t drawShort(Random& random, int bits) {
  return TOP_BIT | ((random.next() >> 1) & ~(~std::uint64_t{0} >> bits)) |
         (std::uint64_t{1} << (64 - bits));
}

// A finite single of any class, subnormals included.
float drawSingle(Random& random) {
  for (;;) {
    const float value =
        bitCast<float>(static_cast<std::uint32_t>(random.next()));
    if (std::isfinite(value)) return value;
  }
}

// Where a result should land: on or next to a single-precision tie (the
// 64-bit value exactly half-way between two singles), among the normal
// singles, among the subnormal singles, or at the store's overflow
// threshold.
Hard drawTarget(Random& random) {
  int exponent;
  const int where = random.below(20);
  std::uint64_t kept = random.next() | (std::uint64_t{1} << 63);
  if (where < 12) {
    exponent = random.between(-126, 127);
  } else if (where < 17) {
    exponent = random.between(-150, -127);
  } else {
    exponent = 127;
    kept = ~std::uint64_t{0};  // 2^128 - 2^103: largest single + half ulp
  }
  // Bits the single keeps at this exponent; the tie bit below them.
  int dropped = 40;
  if (exponent < -126) dropped += -126 - exponent;
  dropped = std::min(dropped, 64);
  const std::uint64_t tieBit = std::uint64_t{1} << (dropped - 1);
  std::uint64_t significand =
      dropped == 64 ? tieBit : ((kept >> dropped) << dropped) | tieBit;
  significand |= TOP_BIT;
  Hard target = std::ldexp(static_cast<Hard>(significand), exponent - 63);
  // A few 64-bit units either side of the tie.
  for (int step = random.between(-3, 3); step != 0; step += step < 0 ? 1 : -1) {
    target = std::nextafter(target, step < 0 ? -HUGE_VALL : HUGE_VALL);
  }
  return random.coin() ? -target : target;
}

Operand drawOperand(Random& random, int lowExponent, int highExponent) {
  if (random.below(4) == 0) return operandFromSingle(drawSingle(random));
  return finiteOperand(random.coin(), drawSignificand(random),
                       random.between(lowExponent, highExponent));
}

// An exponent distance for additions: mostly where the smaller operand
// falls off the end of the larger one's 64 bits.
int drawDistance(Random& random) {
  switch (random.below(4)) {
    case 0:
      return random.between(62, 67);
    case 1:
      return random.between(0, 130);
    case 2:
      return random.between(20, 45);
    default:
      return random.between(-3, 3);
  }
}

Operand nudged(Random& random, Hard value) {
  const int step = random.between(-1, 1);
  if (step != 0) {
    value = std::nextafter(value, step < 0 ? -HUGE_VALL : HUGE_VALL);
  }
  return operandFromHard(value);
}

enum class Op { kAdd, kSubtract, kMultiply, kDivide };

// The same operation in either type: the hardware's and the software's.
template <typename Value>
Value apply(Op op, const Value& a, const Value& b) {
  switch (op) {
    case Op::kAdd:
      return a + b;
    case Op::kSubtract:
      return a - b;
    case Op::kMultiply:
      return a * b;
    case Op::kDivide:
      return a / b;
  }
  return Value(0);
}

// The exponent of a value's top bit, or 0.
int exponentOf(const Operand& a) {
  const Parts p = partsOfHard(a.hard);
  return p.kind == Kind::kFinite ? p.exponent : 0;
}

// Two operands whose result lies at an end of the extended range: past the
// largest value, just below it, among the denormals or below them.
void drawAtRangeEnd(Random& random, Op op, Operand* a, Operand* b) {
  const bool top = random.coin();
  // Where the result's exponent should come out.
  const int aim = top ? soft::MAX_EXPONENT - random.between(-2, 2)
                      : soft::MIN_EXPONENT - random.between(-2, 70);
  switch (op) {
    case Op::kAdd:
    case Op::kSubtract: {
      // Two values near the aim, or a denormal and any nearby value.
      *a = finiteOperand(random.coin(), drawSignificand(random),
                         aim - random.between(0, 2));
      *b = finiteOperand(random.coin(), drawSignificand(random),
                         exponentOf(*a) - drawDistance(random));
      break;
    }
    case Op::kMultiply: {
      const int first =
          random.between(std::max(soft::MIN_EXPONENT - 63, aim - 16383),
                         std::min(soft::MAX_EXPONENT, aim + 16445));
      *a = finiteOperand(random.coin(), drawSignificand(random), first);
      *b = finiteOperand(random.coin(), drawSignificand(random), aim - first);
      break;
    }
    case Op::kDivide: {
      const int first = random.between(aim < 0 ? -16445 : 0,
                                       aim < 0 ? 0 : soft::MAX_EXPONENT);
      *a = finiteOperand(random.coin(), drawSignificand(random), first);
      *b = finiteOperand(random.coin(), drawSignificand(random), first - aim);
      break;
    }
  }
  if (random.coin()) std::swap(*a, *b);
  if (op == Op::kDivide && b->hard == 0) *b = operandFromSingle(3.0f);
}

// Two operands for `op`: half of the time chosen so the result lands near a
// drawn target (the first operand worked back from the target and the
// second), else drawn freely, with additions spread over exponent
// distances; some at the range's ends, some built to cancel or to be
// exact.
void drawPair(Random& random, Op op, Operand* a, Operand* b) {
  const int how = random.below(16);
  if (how == 0) {
    drawAtRangeEnd(random, op, a, b);
    return;
  }
  if (how == 1) {
    if (op == Op::kAdd || op == Op::kSubtract) {
      // Nearly cancelling: the same exponent or one apart, the low bits
      // changed.
      *a = drawOperand(random, -300, 300);
      Parts p = partsOfHard(a->hard);
      if (p.kind != Kind::kFinite) p = partsOfHard(1.0L);
      const int changed = random.between(1, 64);
      p.significand ^= random.next() >> (64 - changed);
      p.significand |= TOP_BIT;
      p.exponent -= random.below(2);
      p.negative = p.negative != (op == Op::kAdd);
      *b = operandFromHard(
          std::ldexp(static_cast<Hard>(p.significand), p.exponent - 63) *
          (p.negative ? -1 : 1));
    } else if (op == Op::kMultiply) {
      // A product of 64 or 65 bits: exact, or exactly half-way between two
      // 64-bit values.
      const int bits = random.between(2, 63);
      *a = finiteOperand(random.coin(), drawShort(random, bits),
                         random.between(-200, 200));
      *b = finiteOperand(random.coin(), drawShort(random, 65 - bits),
                         random.between(-200, 200));
    } else {
      // An exact quotient: a is b times a short quotient.
      const int bits = random.between(1, 63);
      *b = finiteOperand(random.coin(), drawShort(random, bits),
                         random.between(-200, 200));
      const Operand q =
          finiteOperand(random.coin(), drawShort(random, 64 - bits),
                        random.between(-200, 200));
      *a = operandFromHard(b->hard * q.hard);
    }
    return;
  }
  if (how < 9) {
    const Hard target = drawTarget(random);
    const Parts t = partsOfHard(target);
    if (op == Op::kAdd || op == Op::kSubtract) {
      *b = random.below(3) == 0
               ? operandFromSingle(drawSingle(random))
               : finiteOperand(random.coin(), drawSignificand(random),
                               t.exponent - drawDistance(random));
    } else {
      *b = random.below(3) == 0 ? operandFromSingle(drawSingle(random))
                                : drawOperand(random, -40, 40);
    }
    if (b->hard == 0) *b = operandFromSingle(1.5f);
    switch (op) {
      case Op::kAdd:
        *a = nudged(random, target - b->hard);
        break;
      case Op::kSubtract:
        *a = nudged(random, target + b->hard);
        break;
      case Op::kMultiply:
        *a = nudged(random, target / b->hard);
        break;
      case Op::kDivide:
        *a = nudged(random, target * b->hard);
        break;
    }
    return;
  }
  *a = drawOperand(random, -200, 200);
  if (op == Op::kAdd || op == Op::kSubtract) {
    *b = random.below(8) == 0
             ? *a  // x - x, x + x
             : finiteOperand(random.coin(), drawSignificand(random),
                             exponentOf(*a) - drawDistance(random));
    if (random.coin()) std::swap(*a, *b);
  } else if (op == Op::kDivide && random.below(500) == 0) {
    // Division by zero: an infinity, or a NaN for 0 / 0.
    *b = operandFromSingle(random.coin() ? 0.0f : -0.0f);
    if (random.coin()) *a = operandFromSingle(0.0f);
  } else {
    *b = drawOperand(random, -200, 200);
  }
}

// ---------------------------------------------------------------- checks

struct Tally {
  std::uint64_t compared = 0;
  std::uint64_t differences = 0;
  std::string first;

  void note(std::string what) {
    if (differences++ == 0) first = std::move(what);
  }
  void add(const Tally& other) {
    compared += other.compared;
    if (differences == 0 && other.differences != 0) first = other.first;
    differences += other.differences;
  }
};

// The store of a result to single precision, as the run does it.
bool sameStore(const Hard& hard, const Soft& soft) {
  const RoundedSingle h = roundToSingle(hard);
  const RoundedSingle s = roundToSingle(soft);
  return h.faulted == s.faulted && (!h.faulted || h.fault == s.fault) &&
         bitCast<std::uint32_t>(h.value) == bitCast<std::uint32_t>(s.value);
}

void compareResult(Tally& tally, const char* what, const Operand& a,
                   const Operand* b, const Hard& hard, const Soft& soft) {
  ++tally.compared;
  const Parts h = partsOfHard(hard);
  const Parts s = partsOfSoft(soft);
  if (h == s && sameStore(hard, soft)) return;
  std::string text = std::string(what) + " " + describe(partsOfHard(a.hard));
  if (b != nullptr) text += ", " + describe(partsOfHard(b->hard));
  text += ": x87 " + describe(h) + ", software " + describe(s);
  tally.note(std::move(text));
}

using Check = void (*)(Random&, Tally&);

template <Op OP>
void checkBinary(Random& random, Tally& tally) {
  static constexpr const char* NAMES[] = {"add", "subtract", "multiply",
                                          "divide"};
  Operand a{}, b{};
  drawPair(random, OP, &a, &b);
  compareResult(tally, NAMES[static_cast<int>(OP)], a, &b,
                apply(OP, a.hard, b.hard), apply(OP, a.soft, b.soft));
}

void checkSquareRoot(Random& random, Tally& tally) {
  Operand a{};
  switch (random.below(8)) {
    case 0:
    case 1: {
      // Near a tie: worked back from the target's square.
      const Hard target = std::fabs(drawTarget(random));
      a = nudged(random, target * target);
      break;
    }
    case 2:
      a = operandFromSingle(std::fabs(drawSingle(random)));
      break;
    case 3: {
      // An exact square: of a single, or of a 32-bit significand.
      if (random.coin()) {
        const float root = std::fabs(drawSingle(random));
        a = operandFromHard(static_cast<Hard>(root) * static_cast<Hard>(root));
      } else {
        const Operand root = finiteOperand(false, drawShort(random, 32),
                                           random.between(-8000, 8000));
        a = operandFromHard(root.hard * root.hard);
      }
      break;
    }
    case 4:
      if (random.below(50) == 0) {
        // Zero keeps its sign; a negative value has no root.
        a = operandFromSingle(random.coin() ? -0.0f : -drawSingle(random));
        if (a.hard > 0) a = {-a.hard, -a.soft};
        break;
      }
      [[fallthrough]];
    case 5:
      // Anywhere in the range, the denormals included.
      a = finiteOperand(false, drawSignificand(random),
                        random.between(-16445, 16383));
      break;
    default:
      a = finiteOperand(false, drawSignificand(random),
                        random.between(-300, 300));
  }
  // The program's x87 root (the instruction itself) against the software
  // root.
  compareResult(tally, "sqrt", a, nullptr, squareRoot(a.hard),
                squareRoot(a.soft));
}

void checkConversions(Random& random, Tally& tally) {
  // Every class of single, subnormals, infinities and NaNs included.
  const float single =
      bitCast<float>(static_cast<std::uint32_t>(random.next()));
  const Operand a = operandFromSingle(single);
  ++tally.compared;
  const Parts h = partsOfHard(a.hard);
  const Parts s = partsOfSoft(a.soft);
  // A single converted and stored again is the same single.
  const bool roundTrip =
      std::isnan(single) || bitCast<std::uint32_t>(toSingle(a.soft)) ==
                                bitCast<std::uint32_t>(single);
  if (!(h == s) || !roundTrip) {
    tally.note("from single " + describe(h) + ": software " + describe(s));
  }
  if (random.below(16) == 0) {
    // Whole numbers, such as a year count.
    const int whole = random.coin() ? random.between(-1000000, 1000000)
                                    : static_cast<int>(random.next());
    ++tally.compared;
    if (!(partsOfHard(static_cast<Hard>(whole)) ==
          partsOfSoft(static_cast<Soft>(whole)))) {
      tally.note("from int " + std::to_string(whole));
    }
  }
  if (random.below(4) == 0) {
    // A long double, as the tests' constants: every x87 value is exact.
    const Operand any = finiteOperand(random.coin(), drawSignificand(random),
                                      random.between(-16445, 16383));
    ++tally.compared;
    if (!(partsOfHard(any.hard) == partsOfSoft(Soft{any.hard}))) {
      tally.note("from long double " + describe(partsOfHard(any.hard)));
    }
  }
}

void checkStore(Random& random, Tally& tally) {
  Operand a{};
  switch (random.below(8)) {
    case 0:
      a = drawOperand(random, -170, 140);
      break;
    case 1: {
      // Faults: 0 / 0, x / 0, and values past the threshold.
      const Operand zero = operandFromSingle(random.coin() ? 0.0f : -0.0f);
      const Operand x = random.coin() ? zero : drawOperand(random, -20, 20);
      a = {x.hard / zero.hard, x.soft / zero.soft};
      if (random.coin()) a = drawOperand(random, 120, 16383);
      break;
    }
    case 2:
      // Far below the singles: zero.
      a = drawOperand(random, -16445, -150);
      break;
    default:
      a = operandFromHard(drawTarget(random));
  }
  ++tally.compared;
  if (!(partsOfHard(a.hard) == partsOfSoft(a.soft)) ||
      !sameStore(a.hard, a.soft)) {
    const RoundedSingle h = roundToSingle(a.hard);
    const RoundedSingle s = roundToSingle(a.soft);
    std::ostringstream text;
    const auto fault = [](const RoundedSingle& r) {
      return r.faulted ? static_cast<int>(r.fault) : -1;
    };
    text << "store " << describe(partsOfHard(a.hard)) << ": x87 " << h.value
         << " fault " << fault(h) << ", software " << s.value << " fault "
         << fault(s);
    tally.note(text.str());
  }
}

void checkComparison(Random& random, Tally& tally) {
  Operand a{}, b{};
  drawPair(random, Op::kSubtract, &a, &b);
  switch (random.below(5)) {
    case 0:
      b = a;
      break;
    case 1:
      // The next value up, denormals and zero's neighbours included.
      b = operandFromHard(std::nextafter(a.hard, HUGE_VALL));
      break;
    case 2:
      if (random.below(16) == 0) {
        a = operandFromSingle(0.0f);
        b = operandFromSingle(-0.0f);
      } else if (random.below(16) == 0) {
        a = operandFromHard(std::numeric_limits<Hard>::infinity());
        if (random.coin()) b = operandFromHard(-a.hard);
      } else if (random.below(16) == 0) {
        b = operandFromHard(std::numeric_limits<Hard>::quiet_NaN());
      }
      break;
    default:
      break;
  }
  ++tally.compared;
  const auto relations = [](const auto& x, const auto& y) {
    return (x < y) | (x == y) << 1 | (x <= y) << 2 | (x > y) << 3 |
           (x >= y) << 4 | (x != y) << 5;
  };
  if (relations(a.hard, b.hard) != relations(a.soft, b.soft)) {
    tally.note("compare " + describe(partsOfHard(a.hard)) + ", " +
               describe(partsOfHard(b.hard)));
  }
}

// `count` draws of `check`, spread over the machine's threads; the same
// draws whatever the thread count.
Tally sweep(Check check, std::uint64_t seed, std::uint64_t count) {
  constexpr std::uint64_t CHUNK = 1 << 16;
  const std::uint64_t chunks = (count + CHUNK - 1) / CHUNK;
  const unsigned threads = std::max(
      1u, std::min(std::thread::hardware_concurrency(),
                   static_cast<unsigned>(std::min<std::uint64_t>(chunks, 64))));
  std::vector<Tally> tallies(threads);
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      // Each thread has its own x87 control word; the runs set theirs.
      setExtendedPrecision();
      for (std::uint64_t chunk = t; chunk < chunks; chunk += threads) {
        Random random(seed * 0x100000001b3ULL + chunk);
        const std::uint64_t end = std::min(count, (chunk + 1) * CHUNK);
        for (std::uint64_t i = chunk * CHUNK; i < end; ++i) {
          check(random, tallies[t]);
        }
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  Tally total;
  for (const Tally& tally : tallies) total.add(tally);
  return total;
}

struct CheckCase {
  const char* name;
  Check check;
};

constexpr CheckCase CHECKS[] = {
    {"add", checkBinary<Op::kAdd>},
    {"subtract", checkBinary<Op::kSubtract>},
    {"multiply", checkBinary<Op::kMultiply>},
    {"divide", checkBinary<Op::kDivide>},
    {"sqrt", checkSquareRoot},
    {"conversions", checkConversions},
    {"store to single", checkStore},
    {"compare", checkComparison},
};

void sweepAll(std::uint64_t seed, std::uint64_t count) {
  for (const CheckCase& c : CHECKS) {
    const Tally tally = sweep(c.check, seed, count);
    EXPECT_EQ(tally.differences, 0u)
        << c.name << ": " << tally.differences << " of " << tally.compared
        << " differ, first: " << tally.first;
    EXPECT_GE(tally.compared, count) << c.name;
    std::cout << "[ compared ] " << c.name << ": " << tally.compared
              << " operations, " << tally.differences << " differences\n";
  }
}

TEST(SoftExtendedCheck, AgreesWithX87OnAMillionOperationsOfEachKind) {
  sweepAll(1, 1000000);
}

// 10^8 operations of each kind: minutes on all cores. Runs only with
// KAJIYAMA_LONG_SWEEPS=1 (ctest -L long_sweep in a build configured with
// -DKAJIYAMA_LONG_SWEEPS=ON sets it).
TEST(SoftExtendedCheck, LongSweepAgreesWithX87OnHundredMillionOfEachKind) {
  if (std::getenv("KAJIYAMA_LONG_SWEEPS") == nullptr) {
    GTEST_SKIP() << "a sweep of minutes: set KAJIYAMA_LONG_SWEEPS=1 to run it";
  }
  sweepAll(2, 100000000);
}

// The x87 root the program takes is the instruction itself, in place of
// the maths library's sqrtl: the same correctly rounded root, the same NaN
// for a negative operand, the sign of a zero kept.
TEST(SoftExtendedCheck, X87RootIsTheLibrarysRoot) {
  setExtendedPrecision();
  const long double cases[] = {0.0L,
                               -0.0L,
                               1.0L,
                               2.0L,
                               0.5L,
                               1e-4950L,
                               3.3621e-4932L,
                               1.1897e4932L,
                               12345.678L,
                               std::numeric_limits<long double>::infinity(),
                               -1.0L,
                               -std::numeric_limits<long double>::infinity(),
                               std::numeric_limits<long double>::quiet_NaN()};
  for (const long double value : cases) {
    const long double ours = squareRoot(value);
    const long double library = std::sqrt(value);
    if (std::isnan(library)) {
      EXPECT_TRUE(std::isnan(ours)) << static_cast<double>(value);
    } else {
      EXPECT_EQ(std::memcmp(&ours, &library, 10), 0)
          << static_cast<double>(value);
    }
  }
}

// Cases met by hand: the exponent distances where an addition's sticky bits
// decide (an earlier software type rounded the 65 case one unit off), the
// tie rules of the store at the threshold and among the subnormals, and
// the ends of the extended range.
TEST(SoftExtendedCheck, AgreesOnHandPickedEdges) {
  setExtendedPrecision();
  const Hard LARGEST = std::numeric_limits<Hard>::max();
  const Hard SMALLEST = std::numeric_limits<Hard>::min();
  const Hard LEAST = std::numeric_limits<Hard>::denorm_min();
  struct Edge {
    const char* what;
    Hard a;
    Hard b;
  };
  const Edge EDGES[] = {
      {"distance 64", 1.0L, 0x1.0000000000000002p-64L},
      {"distance 65", 1.0L, 0x1.0000000000000002p-65L},
      {"distance 65, tie", 1.0L, 0x1p-64L},
      {"distance 66", 1.0L, 0x1.fffffffffffffffep-66L},
      {"distance 65, below", -1.0L, 0x1.0000000000000002p-65L},
      {"sum of three stations", 65536.0L + 0x1p-8L, 0x1p-49L},
      {"just over", 65536.0L + 0x1p-8L, 0x1.0000000000000002p-49L},
      {"just under", 65536.0L + 0x1p-8L, -0x1.0000000000000002p-50L},
      {"largest and its half unit", LARGEST, 0x1p16319L},
      {"largest twice", LARGEST, LARGEST},
      {"smallest normal and least denormal", SMALLEST, LEAST},
      {"two denormals", 3 * LEAST, 5 * LEAST},
      {"smallest normal, half", SMALLEST, 0.5L},
  };
  for (const Edge& e : EDGES) {
    const Operand a = operandFromHard(e.a);
    const Operand b = operandFromHard(e.b);
    for (Op op : {Op::kAdd, Op::kSubtract, Op::kMultiply, Op::kDivide}) {
      const Hard hard = apply(op, a.hard, b.hard);
      const Soft soft = apply(op, a.soft, b.soft);
      EXPECT_EQ(describe(partsOfSoft(soft)), describe(partsOfHard(hard)))
          << e.what << ", operation " << static_cast<int>(op);
      EXPECT_TRUE(sameStore(hard, soft)) << e.what;
    }
  }
  // Roots at the significand's ends, the largest value's among them, whose
  // first estimate would step past 2^64.
  for (const Hard value : {LARGEST, LARGEST / 2, SMALLEST, LEAST, 3 * LEAST,
                           0x1.fffffffffffffffep0L, 0x1.fffffffffffffffep1L,
                           1.0L, 2.0L, 0x1.0000000000000002p0L}) {
    const Operand a = operandFromHard(value);
    EXPECT_EQ(describe(partsOfSoft(squareRoot(a.soft))),
              describe(partsOfHard(squareRoot(a.hard))))
        << describe(partsOfHard(value));
  }
  const Hard STORES[] = {
      0x1.ffffffp127L,             // the threshold: overflow
      0x1.fffffefffffffffep127L,   // just below: the largest single
      0x1p-150L,                   // half the smallest subnormal: zero
      0x1.0000000000000002p-150L,  // just above: the smallest subnormal
      0x1.8p-149L,                 // 1.5 units: 2 units (ties to even)
      0x1.4p-148L,                 // 2.5 units: 2 units
      -0x1.fffffep-127L,           // a subnormal kept exactly
  };
  for (const Hard value : STORES) {
    const Operand a = operandFromHard(value);
    EXPECT_TRUE(sameStore(a.hard, a.soft)) << describe(partsOfHard(value));
  }
  EXPECT_TRUE(roundToSingle(Soft{0x1.ffffffp127L}).faulted);
  EXPECT_EQ(roundToSingle(Soft{0x1.ffffffp127L}).fault,
            FloatingFault::kOverflow);
  EXPECT_EQ(roundToSingle(Soft{0x1.8p-149L}).value, 0x1p-148f);
}

}  // namespace
}  // namespace kajiyama

#endif

#if !KAJIYAMA_CHECK_SOFT_EXTENDED

TEST(SoftExtendedCheck, NeedsX87) {
  GTEST_SKIP() << "the check against the hardware needs an x87 long double";
}

#endif
