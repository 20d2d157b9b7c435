// The software extended type against the x87 80-bit hardware, operation by
// operation: every result, its 64-bit significand, exponent and sign, and
// its store to single precision (value and fault) must be the same.
//
// Operands are drawn where the two could part: results that land on or next
// to a single-precision tie once rounded to 64 bits, subnormal singles, the
// store's overflow threshold 2^128 - 2^103, and additions whose exponents lie
// far apart (63 to 67 apart above all, where a 64-bit addition has to keep
// its sticky bits). Built where `long double` is the x87 format.
#include <gtest/gtest.h>

#if KAJIYAMA_CHECK_SOFT_EXTENDED

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

using Hard = long double;
using Soft = SoftExtended;

// ---------------------------------------------------------------- values

enum class Kind { kZero, kFinite, kInfinite, kNaN };

// A value of either type taken apart: finite = significand * 2^(exponent -
// 63) with the significand's top bit set. NaNs compare by kind only (a NaN
// always stops the run at the store, whatever its sign or payload).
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
    // An x87 denormal (never met by these operands) normalised.
    const int shift = std::countl_zero(significand);
    p.significand = significand << shift;
    p.exponent = (biased == 0 ? 1 : biased) - 16383 - shift;
  }
  return p;
}

Parts partsOfSoft(const Soft& value) {
  Parts p;
  p.negative = value.backend().sign();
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
    case SoftClass::kFinite: {
      const SoftParts s = partsOf(value);
      p.kind = Kind::kFinite;
      p.significand = s.significand;
      p.exponent = s.exponent;
      break;
    }
  }
  return p;
}

// An operand as both types; `significand` has its top bit set.
struct Operand {
  Hard hard;
  Soft soft;
};

Operand finiteOperand(bool negative, std::uint64_t significand, int exponent) {
  Hard hard = std::ldexp(static_cast<Hard>(significand), exponent - 63);
  Soft soft = static_cast<Soft>(significand);
  soft = boost::multiprecision::ldexp(soft, exponent - 63);
  if (negative) {
    hard = -hard;
    soft = -soft;
  }
  return {hard, soft};
}

Operand operandFromHard(Hard hard) {
  const Parts p = partsOfHard(hard);
  if (p.kind == Kind::kFinite) {
    return finiteOperand(p.negative, p.significand, p.exponent);
  }
  Soft soft = 0;
  if (p.kind == Kind::kInfinite) soft = std::numeric_limits<Soft>::infinity();
  if (p.kind == Kind::kNaN) soft = std::numeric_limits<Soft>::quiet_NaN();
  if (p.negative) soft = -soft;
  return {hard, soft};
}

Operand operandFromSingle(float single) {
  return {static_cast<Hard>(single), static_cast<Soft>(single)};
}

// ---------------------------------------------------------------- draws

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

// A finite single of any class, subnormals included.
float drawSingle(Random& random) {
  for (;;) {
    const float value =
        std::bit_cast<float>(static_cast<std::uint32_t>(random.next()));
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

// Two operands for `op`: half of the time chosen so the result lands near a
// drawn target (the first operand worked back from the target and the
// second), else drawn freely, with additions spread over exponent
// distances.
void drawPair(Random& random, Op op, Operand* a, Operand* b) {
  if (random.coin()) {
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
    const Parts pa = partsOfHard(a->hard);
    const int exponent =
        pa.kind == Kind::kFinite ? pa.exponent - drawDistance(random) : 0;
    *b = random.below(8) == 0
             ? *a  // x - x, x + x
             : finiteOperand(random.coin(), drawSignificand(random), exponent);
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
         std::bit_cast<std::uint32_t>(h.value) ==
             std::bit_cast<std::uint32_t>(s.value);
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
  switch (random.below(6)) {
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
      // An exact square of a single: the root is exact.
      const float root = std::fabs(drawSingle(random));
      a = operandFromHard(static_cast<Hard>(root) * static_cast<Hard>(root));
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
    default:
      a = finiteOperand(false, drawSignificand(random),
                        random.between(-300, 300));
  }
  // The program's x87 root (the instruction itself) against the software
  // root.
  compareResult(tally, "sqrt", a, nullptr, squareRoot(a.hard),
                squareRoot(a.soft));
}

void checkFromSingle(Random& random, Tally& tally) {
  // Every class of single, subnormals, infinities and NaNs included.
  const float single =
      std::bit_cast<float>(static_cast<std::uint32_t>(random.next()));
  const Operand a = operandFromSingle(single);
  ++tally.compared;
  const Parts h = partsOfHard(a.hard);
  const Parts s = partsOfSoft(a.soft);
  // A single converted and stored again is the same single.
  const bool roundTrip =
      std::isnan(single) || std::bit_cast<std::uint32_t>(toSingle(a.soft)) ==
                                std::bit_cast<std::uint32_t>(single);
  if (!(h == s) || !roundTrip) {
    tally.note("from single " + describe(h) + ": software " + describe(s));
  }
  if (random.below(64) == 0) {
    // Whole numbers, such as a year count.
    const int whole = random.between(-1000000, 1000000);
    ++tally.compared;
    if (!(partsOfHard(static_cast<Hard>(whole)) ==
          partsOfSoft(static_cast<Soft>(whole)))) {
      tally.note("from int " + std::to_string(whole));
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
      if (random.coin()) a = drawOperand(random, 120, 400);
      break;
    }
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
  switch (random.below(4)) {
    case 0:
      b = a;
      break;
    case 1: {
      // The next value up; not an x87 denormal (next to zero), which lies
      // below the software type's range and which no run reaches: every
      // value of a run is a few operations away from single values.
      const Hard next = std::nextafter(a.hard, HUGE_VALL);
      if (std::fabs(next) >= std::numeric_limits<Hard>::min()) {
        b = operandFromHard(next);
      }
      break;
    }
    case 2:
      if (random.below(16) == 0) {
        a = operandFromSingle(0.0f);
        b = operandFromSingle(-0.0f);
      }
      break;
    default:
      break;
  }
  ++tally.compared;
  const int hard = (a.hard < b.hard) | (a.hard == b.hard) << 1 |
                   (a.hard <= b.hard) << 2 | (a.hard > b.hard) << 3;
  const int soft = (a.soft < b.soft) | (a.soft == b.soft) << 1 |
                   (a.soft <= b.soft) << 2 | (a.soft > b.soft) << 3;
  if (hard != soft) {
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
    {"from single", checkFromSingle},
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
// decide (Boost 1.74 rounded the 65 case one unit off), and the tie rules of
// the store at the threshold and among the subnormals.
TEST(SoftExtendedCheck, AgreesOnHandPickedEdges) {
  setExtendedPrecision();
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
  };
  for (const Edge& e : EDGES) {
    const Operand a = operandFromHard(e.a);
    const Operand b = operandFromHard(e.b);
    for (Op op : {Op::kAdd, Op::kSubtract}) {
      const Hard hard = apply(op, a.hard, b.hard);
      const Soft soft = apply(op, a.soft, b.soft);
      EXPECT_EQ(describe(partsOfSoft(soft)), describe(partsOfHard(hard)))
          << e.what;
      EXPECT_TRUE(sameStore(hard, soft)) << e.what;
    }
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

#else

TEST(SoftExtendedCheck, NeedsX87AndBoost) {
  GTEST_SKIP() << "the check needs an x87 long double and Boost 1.81 or later";
}

#endif
