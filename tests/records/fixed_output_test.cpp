#include "records/fixed_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace kajiyama::records {
namespace {

std::string field(float value, int width, int decimals) {
  std::string out;
  appendFixedField(out, value, width, decimals);
  return out;
}

std::string fieldByDigits(float value, int width, int decimals) {
  std::string out;
  appendFixedFieldByDigits(out, value, width, decimals);
  return out;
}

struct FieldCase {
  float value;
  int width;
  int decimals;
  const char* expected;
};

// Each case is checked on both the fast and the step-by-step form.
const FieldCase FIELD_CASES[] = {
    // The report's F9.2 and F7.2 fields.
    {0.0f, 9, 2, "      .00"},
    {0.0f, 7, 2, "    .00"},
    {0x1p-1f, 9, 2, "      .50"},  // 0.5: no zero in front of the point
    {0x1p-1f, 7, 2, "    .50"},
    {-0x1.33dca6p-15f, 9, 2,
     "      .00"},  // -0.0000367: below the last decimal
    {-0x1.33dca6p-15f, 7, 2, "    .00"},
    {-0x1.0624dep-8f, 9, 2, "      .00"},  // -0.004 rounds to zero: no sign
    {-0x1.0624dep-8f, 7, 2, "    .00"},
    {0x1.0624dep-8f, 9, 2, "      .00"},   // 0.004
    {-0x1.89374cp-8f, 9, 2, "     -.01"},  // -0.006
    {-0x1.89374cp-8f, 7, 2, "   -.01"},
    {12.5f, 9, 2, "    12.50"},
    {12.5f, 7, 2, "  12.50"},
    {0x1.3fdf3cp+3f, 9, 2, "    10.00"},  // 9.996: carry through the nines
    {0x1.3fdf3cp+3f, 7, 2, "  10.00"},
    {0x1.869ffep+16f, 9, 2, " 99999.99"},  // 99999.99 is 99999.9921875
    {0x1.869ffep+16f, 7, 2, "*******"},
    {0x1.e240c8p+16f, 9, 2, "123456.80"},  // 123456.78125: 8th digit prints 0
    {0x1.e240c8p+16f, 7, 2, "*******"},
    {1234567.0f, 9, 2, "*********"},  // 1234567.00 is 10 bytes
    {1234567.0f, 7, 2, "*******"},
    {-0x1.81cd5cp+13f, 9, 2, "-12345.67"},  // -12345.669921875
    {-0x1.81cd5cp+13f, 7, 2, "*******"},
    {10000.0f, 7, 2, "*******"},      // 10000.00 is 8 bytes
    {999999.99f, 9, 2, "*********"},  // stored as 1000000
    // Halfway values round away from zero; just below half rounds down.
    {0x1p-3f, 9, 2, "      .13"},         // 0.125 exactly
    {-0x1.8p-2f, 9, 2, "     -.38"},      // -0.375 exactly
    {0x1.566666p+1f, 9, 2, "     2.67"},  // 2.675 is 2.67499995...
    {0x1p-7f, 8, 6, " .007813"},          // 0.0078125 exactly, 6 decimals
    {-0.0f, 9, 2, "      .00"},           // negative zero has no sign
    // No decimals: "0." only for a value that prints as zero.
    {0.0f, 3, 0, " 0."},
    {0x1.99999ap-2f, 3, 0, " 0."},  // 0.4
    {0x1p-1f, 3, 0, " 1."},         // 0.5 rounds up to a new digit
    {1.0f, 3, 0, " 1."},
    {-0x1.99999ap-2f, 3, 0, " 0."},  // -0.4 rounds to zero: no sign
    {-0x1p-1f, 3, 0, "-1."},
    {-0x1.47ae14p-5f, 3, 0, " 0."},  // -0.04: below the last decimal
    {9999999.0f, 8, 0, "9999999."},
    // A carry that adds a digit, then may not fit.
    {0x1.387ff6p+13f, 8, 2, "10000.00"},  // 9999.9951171875
    {0x1.387ff6p+13f, 7, 2, "*******"},
    {0x1.869ffep+16f, 10, 3, " 99999.990"},  // 8th digit prints 0
    {0x1.e847fep+19f, 9, 2, "999999.90"},    // 999999.9375: 8th digit dropped
    {99999997952.0f, 15, 2, "100000000000.00"},  // 9999999|7952 carries
    {99999997952.0f, 14, 2, "**************"},   // and no longer fits
    // More than 7 decimals and values far from 1.
    {0x1.f9add2p-4f, 10, 7, "  .1234568"},  // 0.12345678359...
    {0x1.f9add2p-4f, 10, 8, " .12345680"},
    {0x1p-149f, 9, 2, "      .00"},  // the smallest denormal
    {-0x1p-149f, 9, 7, " .0000000"},
    {FLT_MAX, 42, 2, "340282300000000000000000000000000000000.00"},
    {-FLT_MAX, 9, 2, "*********"},
    {1.0f, 1, 0, "*"},
};

TEST(FixedFieldTest, CasesGiveTheirWholeField) {
  for (const FieldCase& c : FIELD_CASES) {
    SCOPED_TRACE(testing::Message() << std::hexfloat << c.value << " F"
                                    << c.width << "." << c.decimals);
    EXPECT_EQ(field(c.value, c.width, c.decimals), c.expected);
    EXPECT_EQ(fieldByDigits(c.value, c.width, c.decimals), c.expected);
  }
}

// The in-room form writes the same field and touches nothing in front of
// it or past its scratch room.
TEST(FixedFieldTest, InRoomFormGivesTheSameFieldWithinItsRoom) {
  constexpr std::size_t BEFORE = 8;
  for (const FieldCase& c : FIELD_CASES) {
    SCOPED_TRACE(testing::Message() << std::hexfloat << c.value << " F"
                                    << c.width << "." << c.decimals);
    const std::size_t width = static_cast<std::size_t>(c.width);
    std::string bytes(BEFORE + width + FIELD_SCRATCH_BYTES + 8, '#');
    writeFixedFieldsInRoom(bytes.data() + BEFORE, &c.value, 1, c.width,
                           c.decimals);
    EXPECT_EQ(bytes.substr(BEFORE, width), c.expected);
    EXPECT_EQ(bytes.substr(0, BEFORE), std::string(BEFORE, '#'));
    EXPECT_EQ(bytes.substr(BEFORE + width + FIELD_SCRATCH_BYTES),
              std::string(8, '#'));
  }
}

// Fields written side by side in room are the fields one after another,
// the scratch of each overwritten by the next.
TEST(FixedFieldTest, FieldsInRoomFollowEachOther) {
  const float values[] = {0x1p-1f, -0x1.89374cp-8f, 10000.0f, 0x1.e240c8p+16f,
                          -0.0f};
  std::string record(9 * 5 + FIELD_SCRATCH_BYTES, '#');
  writeFixedFieldsInRoom(record.data(), values, 5, 9, 2);
  record.resize(9 * 5);
  EXPECT_EQ(record, "      .50     -.01 10000.00123456.80      .00");
}

TEST(FixedFieldTest, AppendsAfterWhatTheRecordHolds) {
  std::string record = "ROW";
  appendFixedField(record, 0x1p-1f, 9, 2);
  appendFixedField(record, -0x1.89374cp-8f, 7, 2);
  appendFixedFieldByDigits(record, 10000.0f, 7, 2);
  EXPECT_EQ(record, "ROW      .50   -.01*******");
}

// Compares the two forms byte for byte on `value` and its negation.
void expectBothFormsAgree(float value, int width, int decimals) {
  for (const float v : {value, -value}) {
    const std::string fast = field(v, width, decimals);
    const std::string byDigits = fieldByDigits(v, width, decimals);
    if (fast != byDigits) {
      ADD_FAILURE() << std::hexfloat << v << " F" << width << "." << decimals
                    << ": \"" << fast << "\" vs \"" << byDigits << "\"";
    }
  }
}

constexpr uint32_t LARGEST_FINITE_BITS = 0x7f7fffffu;

// Every 4099th finite float. A field of 16 bytes holds every text the fast
// form writes (a sign, 8 digits, a point, 6 decimals), so a difference there
// shows as text, not asterisks.
TEST(FixedFieldTest, FastFormAgreesOnASampleOfAllFloats) {
  for (int decimals = 0; decimals <= 7; ++decimals) {
    for (uint64_t bits = 0; bits <= LARGEST_FINITE_BITS; bits += 4099) {
      const float value = std::bit_cast<float>(static_cast<uint32_t>(bits));
      expectBothFormsAgree(value, 16, decimals);
    }
  }
}

// A run of fields in one record, in every width from 1 to 24: narrower than
// the 9 bytes of 8 digit places and a point, as wide, wider up to 16, and
// beyond. Each field is the step-by-step form's, whatever the fields around
// it; values the fast forms leave are mixed in.
TEST(FixedFieldTest, RunsOfFieldsAgreeInEveryWidth) {
  std::vector<float> values = {0.0f,
                               -0.0f,
                               0x1p-1f,
                               -0x1.89374cp-8f,
                               0x1.869ffep+16f,
                               0x1.e240c8p+16f,
                               9999999.0f,
                               -9999999.0f,
                               1e7f,
                               -FLT_MAX,
                               INFINITY,
                               NAN};
  const uint32_t endBits = std::bit_cast<uint32_t>(1e7f);
  for (uint32_t bits = 0; bits < endBits; bits += 1000003) {
    values.push_back(std::bit_cast<float>(bits));
    values.push_back(-std::bit_cast<float>(bits));
  }
  const int count = static_cast<int>(values.size());
  for (int decimals = 0; decimals <= 7; ++decimals) {
    for (int width = 1; width <= 24; ++width) {
      const std::size_t bytes = static_cast<std::size_t>(width * count);
      std::string record(bytes + FIELD_SCRATCH_BYTES, '#');
      writeFixedFieldsInRoom(record.data(), values.data(), count, width,
                             decimals);
      for (int i = 0; i < count; ++i) {
        const std::string expected = fieldByDigits(values[i], width, decimals);
        const std::string written =
            record.substr(static_cast<std::size_t>(i * width), expected.size());
        if (written != expected) {
          ADD_FAILURE() << std::hexfloat << values[i] << " F" << width << "."
                        << decimals << ": \"" << written << "\" vs \""
                        << expected << "\"";
        }
      }
    }
  }
}

// Floats next to the halfway points between two printed values, where the
// two forms would part if either rounded wrongly.
TEST(FixedFieldTest, FastFormAgreesNextToHalfwayPoints) {
  for (int decimals = 0; decimals <= 6; ++decimals) {
    const double scale = std::pow(10.0, decimals);
    const uint64_t limit = 10'000'000;  // printed values below 10^7 units
    for (uint64_t units = 0; units < limit; units += units < 5000 ? 1 : 397) {
      const float halfway =
          static_cast<float>((static_cast<double>(units) + 0.5) / scale);
      float below = halfway;
      float above = halfway;
      for (int step = 0; step < 3; ++step) {
        expectBothFormsAgree(below, 9, decimals);
        expectBothFormsAgree(above, 9, decimals);
        below = std::nextafter(below, 0.0f);
        above = std::nextafter(above, FLT_MAX);
      }
    }
  }
}

// Floats next to the halfway points of the 7th significant digit, for
// values of 2 to 7 integer digits whose decimals go beyond it: 123456.75
// under F9.2 keeps one decimal and prints 123456.80.
TEST(FixedFieldTest, FastFormAgreesNextToSeventhDigitHalfwayPoints) {
  for (int integerDigits = 2; integerDigits <= 7; ++integerDigits) {
    const double unit = std::pow(10.0, integerDigits - 7);
    const uint64_t first = 1'000'000, last = 10'000'000;
    for (uint64_t units = first; units < last; units += 1009) {
      const float halfway =
          static_cast<float>((static_cast<double>(units) + 0.5) * unit);
      float below = halfway;
      float above = halfway;
      for (int step = 0; step < 3; ++step) {
        for (int decimals = 8 - integerDigits; decimals <= 6; ++decimals) {
          expectBothFormsAgree(below, 16, decimals);
          expectBothFormsAgree(above, 16, decimals);
        }
        below = std::nextafter(below, 0.0f);
        above = std::nextafter(above, FLT_MAX);
      }
    }
  }
}

// Every finite float of either sign that the fast form handles, for each
// number of decimals it handles. Takes minutes even on all cores, so it
// runs only with KAJIYAMA_LONG_SWEEPS=1 set, e.g.
//   KAJIYAMA_LONG_SWEEPS=1 build/tests/kajiyama_tests
//   --gtest_filter='*LongSweep*'
TEST(FixedFieldTest, LongSweepFastFormAgreesOnEveryFloat) {
  if (std::getenv("KAJIYAMA_LONG_SWEEPS") == nullptr) {
    GTEST_SKIP() << "a sweep of minutes: set KAJIYAMA_LONG_SWEEPS=1 to run it";
  }
  const unsigned threadCount =
      std::max(1u, std::thread::hardware_concurrency());
  for (int decimals = 0; decimals <= 6; ++decimals) {
    // |v| < 10^7: the range the fast form covers.
    const uint32_t endBits = std::bit_cast<uint32_t>(1e7f);
    std::vector<uint64_t> mismatches(threadCount, 0);
    std::vector<uint32_t> firstMismatch(threadCount, 0);
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < threadCount; ++t) {
      threads.emplace_back([&, t] {
        for (uint32_t bits = t; bits < endBits; bits += threadCount) {
          for (const uint32_t sign : {0u, 0x80000000u}) {
            const float value = std::bit_cast<float>(bits | sign);
            if (field(value, 16, decimals) !=
                    fieldByDigits(value, 16, decimals) &&
                mismatches[t]++ == 0) {
              firstMismatch[t] = bits | sign;
            }
          }
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
    for (unsigned t = 0; t < threadCount; ++t) {
      EXPECT_EQ(mismatches[t], 0u)
          << "decimals " << decimals << ", first at bits 0x" << std::hex
          << firstMismatch[t];
    }
  }
}

}  // namespace
}  // namespace kajiyama::records
