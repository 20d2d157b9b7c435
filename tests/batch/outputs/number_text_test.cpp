// The numbers of the batch's outputs: each fast path against the plain
// rule it must agree with, and the examples of the header.
#include "batch/outputs/number_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace kajiyama::batch {
namespace {

std::string shortest(float value) {
  std::string out;
  appendShortest(out, value);
  return out;
}
std::string shortestPlain(float value) {
  std::string out;
  appendShortestPlain(out, value);
  return out;
}
std::string fixed(double value, int decimals) {
  std::string out;
  appendFixed(out, value, decimals);
  return out;
}
std::string fixedPlain(double value, int decimals) {
  std::string out;
  appendFixedPlain(out, value, decimals);
  return out;
}

// xorshift64*, the same sequence on every platform.
class Sequence {
 public:
  explicit Sequence(uint64_t seed) : state_(seed) {}
  uint64_t next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1DULL;
  }

 private:
  uint64_t state_;
};

TEST(NumberText, ShortestExamples) {
  const std::pair<float, std::string_view> cases[] = {
      {0.1f, "0.1"},
      {123.4f, "123.4"},
      {5.0f, "5"},
      {-0.0f, "-0"},
      {0.0f, "0"},
      {1e6f, "1e+06"},
      {0.0001f, "1e-04"},
      {0.001f, "0.001"},
      {99999.99f, "99999.99"},
      {90000.0f, "90000"},
      {100000.0f, "1e+05"},  // a tie goes to fixed
      {-1234.5f, "-1234.5"},
      {0.3f, "0.3"},
      {1.5f, "1.5"},
      {0.5f, "0.5"},
      {2.0f, "2"},
      {16777216.0f, "16777216"},
      {1.1754944e-38f, "1.1754944e-38"},  // the least normal float
      {std::numeric_limits<float>::infinity(), "inf"},
      {std::numeric_limits<float>::quiet_NaN(), "nan"},
  };
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(shortest(value), text) << text;
  }
}

TEST(NumberText, FixedExamples) {
  const struct {
    double value;
    int decimals;
    std::string_view text;
  } cases[] = {
      {12.25, 1, "12.2"},     // a tie goes to the even digit
      {12.75, 1, "12.8"},     // and so does this one
      {12.35, 1, "12.3"},     // 12.35 lies below 12.35
      {-0.01, 1, "-0.0"},     // a negative value keeps its sign
      {-0.0, 1, "-0.0"},      // and so does a negative zero
      {3.0, 0, "3"},          // no point without decimals
      {2.5, 0, "2"},          // ties to even
      {0.0005, 3, "0.001"},   // 0.0005 lies above 0.0005
      {4.9e-324, 2, "0.00"},  // the least subnormal
      {9007199254740991.0, 1, "9007199254740991.0"},  // 2^53 - 1
      {9007199254740992.0, 1, "9007199254740992.0"},  // 2^53: the plain rule
      {1e22, 1, "10000000000000000000000.0"},         // a power of ten, exact
      {0.123456789, 5, "0.12346"},  // more decimals than the fast path's
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fixed(c.value, c.decimals), c.text) << c.text;
  }
}

// Floats of the fast path's range and beyond it, of either sign: a stride
// through the bits, and the neighbours of every power of ten and of the
// halves between texts of few decimals, where the rounding turns.
TEST(NumberText, ShortestFastPathAgreesWithThePlainRule) {
  std::vector<float> values;
  for (uint32_t bits = 0; bits < 0x7F800000u; bits += 4999) {
    values.push_back(std::bit_cast<float>(bits));
  }
  for (double power = 1e-4; power < 1e6; power *= 10) {
    for (int units = 1; units < 2000; ++units) {
      values.push_back(static_cast<float>(power * units / 20.0));
    }
  }
  for (const float base : std::vector<float>(values)) {
    values.push_back(std::nextafter(base, 0.0f));
    values.push_back(std::nextafter(base, 1e30f));
  }
  for (const float value : values) {
    for (const float signed_ : {value, -value}) {
      ASSERT_EQ(shortest(signed_), shortestPlain(signed_))
          << "bits 0x" << std::hex << std::bit_cast<uint32_t>(signed_);
    }
  }
}

// Doubles of the fast path's range and beyond, for each count of decimals
// it serves: random bits, random values of chart coordinates, and exact
// halves of the last decimal with their neighbours.
TEST(NumberText, FixedFastPathAgreesWithThePlainRule) {
  Sequence sequence(0xF1ED5EEDULL);
  for (int i = 0; i < 100000; ++i) {
    const uint64_t random = sequence.next();
    double value;
    switch (i % 4) {
      case 0:  // any sign, 53 bits and a power of two from 2^-70 to 2^70
        value = std::ldexp(static_cast<double>(random >> 11),
                           static_cast<int>(random % 141) - 70 - 53);
        if (random & 1) value = -value;
        break;
      case 1:  // coordinates of a chart
        value = static_cast<double>(random >> 11) * 0x1p-53 * 2000.0 - 500.0;
        break;
      case 2:  // an exact half of the last decimal of 1 to 3 decimals
        value = static_cast<double>(random % 2000000) /
                (2.0 * std::pow(10.0, static_cast<double>(random >> 62 & 3)));
        break;
      default:  // around 2^53, where the fast path ends
        value = 0x1p53 +
                static_cast<double>(static_cast<int64_t>(random % 64) - 32);
        break;
    }
    for (const double v :
         {value, std::nextafter(value, 0.0), std::nextafter(value, 1e308)}) {
      for (int decimals = 0; decimals <= 4; ++decimals) {
        ASSERT_EQ(fixed(v, decimals), fixedPlain(v, decimals))
            << "bits 0x" << std::hex << std::bit_cast<uint64_t>(v) << std::dec
            << ", " << decimals << " decimals";
      }
    }
  }
}

// Every float of either sign. Takes minutes on all cores, so it runs only
// with KAJIYAMA_LONG_SWEEPS=1 set.
TEST(NumberText, LongSweepShortestAgreesOnEveryFloat) {
  if (std::getenv("KAJIYAMA_LONG_SWEEPS") == nullptr) {
    GTEST_SKIP() << "a sweep of minutes: set KAJIYAMA_LONG_SWEEPS=1 to run it";
  }
  const unsigned threadCount =
      std::max(1u, std::thread::hardware_concurrency());
  std::vector<uint64_t> mismatches(threadCount, 0);
  std::vector<uint32_t> firstMismatch(threadCount, 0);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < threadCount; ++t) {
    threads.emplace_back([&, t] {
      std::string fast;
      std::string plain;
      for (uint64_t bits = t; bits <= 0xFFFFFFFFu; bits += threadCount) {
        const float value = std::bit_cast<float>(static_cast<uint32_t>(bits));
        fast.clear();
        plain.clear();
        appendShortest(fast, value);
        appendShortestPlain(plain, value);
        if (fast != plain && mismatches[t]++ == 0) {
          firstMismatch[t] = static_cast<uint32_t>(bits);
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (unsigned t = 0; t < threadCount; ++t) {
    EXPECT_EQ(mismatches[t], 0u)
        << "first at bits 0x" << std::hex << firstMismatch[t];
  }
}

}  // namespace
}  // namespace kajiyama::batch
