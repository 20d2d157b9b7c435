// The shortest decimal text without <charconv> (what the WebAssembly build's
// C++ library needs) against std::to_chars and std::from_chars, which the
// native library has.
#include "arithmetic/decimal_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace kajiyama {
namespace {

template <typename T>
std::string toChars(T value) {
  char text[64];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

TEST(DecimalText, ExamplesOfTheHeader) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {0.35f, "0.35"},
      {1e10f, "1e+10"},
      {123456.0f, "123456"},
      {1.5e-7f, "1.5e-07"},
      {-0.0f, "-0"},
      {0.0f, "0"},
      {100.0f, "100"},
      {1e5f, "1e+05"},
      {1e4f, "10000"},              // fixed on a tie of length
      {0x1p-12f, "0.00024414062"},  // a tie of digits: the even one
      {123456792.0f, "123456792"},  // a whole number: its exact digits
      {-2.5f, "-2.5"},
      {0.001f, "0.001"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(detail::shortestText(c.value), c.text) << c.text;
    EXPECT_EQ(toChars(c.value), c.text) << c.text;
  }
}

// Every power of two (where the values that read back lie unevenly about
// the value), the ends of the range, subnormals, and floats spread over all
// bit patterns.
TEST(DecimalText, FloatsAsToChars) {
  std::vector<float> values;
  for (int exponent = -149; exponent <= 127; ++exponent) {
    const float power = std::ldexp(1.0f, exponent);
    values.push_back(power);
    values.push_back(std::nextafter(power, 0.0f));
    values.push_back(std::nextafter(power, INFINITY));
  }
  values.push_back(std::numeric_limits<float>::max());
  values.push_back(std::numeric_limits<float>::min());
  values.push_back(std::numeric_limits<float>::denorm_min());
  for (std::uint64_t bits = 0; bits < 0x7F800000u; bits += 39989) {
    values.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(bits)));
  }
  for (const float value : values) {
    ASSERT_EQ(detail::shortestText(value), toChars(value)) << value;
    ASSERT_EQ(detail::shortestText(-value), toChars(-value)) << value;
  }
}

// Where the power of ten above a value is easily misjudged: each power of
// ten and its neighbours; and the rainfall of input data files, every
// tenth of a millimetre up to 10 m with its neighbours.
TEST(DecimalText, FloatsNearPowersOfTenAndRainfallAsToChars) {
  std::vector<float> values;
  for (int power = -45; power <= 38; ++power) {
    const float ten = std::pow(10.0f, static_cast<float>(power));
    const float strictTen = static_cast<float>(std::pow(10.0, power));
    for (const float near : {ten, strictTen}) {
      values.push_back(near);
      values.push_back(std::nextafter(near, 0.0f));
      values.push_back(std::nextafter(near, INFINITY));
    }
  }
  for (int tenths = 1; tenths <= 100000; ++tenths) {
    const float rain = static_cast<float>(tenths) / 10.0f;
    values.push_back(rain);
    values.push_back(std::nextafter(rain, 0.0f));
    values.push_back(std::nextafter(rain, INFINITY));
  }
  for (const float value : values) {
    if (value == 0.0f || !std::isfinite(value)) continue;
    ASSERT_EQ(detail::shortestText(value), toChars(value)) << value;
  }
}

TEST(DecimalText, DoublesNearPowersOfTenAsToChars) {
  std::vector<double> values;
  for (int power = -323; power <= 308; ++power) {
    const double ten = std::pow(10.0, power);
    values.push_back(ten);
    values.push_back(std::nextafter(ten, 0.0));
    values.push_back(std::nextafter(ten, INFINITY));
  }
  for (const double value : values) {
    if (value == 0.0 || !std::isfinite(value)) continue;
    ASSERT_EQ(detail::shortestText(value), toChars(value)) << value;
  }
}

TEST(DecimalText, DoublesAsToChars) {
  std::vector<double> values = {0.1,
                                1.0 / 3.0,
                                1e22,
                                1e23,
                                5e-324,
                                std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::min(),
                                123.456};
  for (int exponent = -1074; exponent <= 1023; exponent += 7) {
    values.push_back(std::ldexp(1.0, exponent));
  }
  std::uint64_t state = 0x2545F4914F6CDD1Dull;
  for (int i = 0; i < 5000; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    const double value = std::bit_cast<double>(state >> 1);
    if (std::isfinite(value)) values.push_back(value);
  }
  for (const double value : values) {
    ASSERT_EQ(detail::shortestText(value), toChars(value)) << value;
  }
}

TEST(DecimalText, ReadsWhatFromCharsReads) {
  const char* texts[] = {
      "1",    "-2.5", "0.35", ".5",    "5.",     "1e3",      "1E-3",
      "1e+3", "1e",   "1e+",  "-",     "",       " 1",       "1 ",
      "+1",   "0x10", "inf",  "-inf",  "nan",    "infinity", "1,5",
      "1..2", "--1",  "e5",   "1e400", "1e-400", "12abc",    "4.9e-324",
  };
  for (const char* text : texts) {
    const std::string_view view(text);
    double expected = 0.0;
    const auto [end, fault] =
        std::from_chars(view.data(), view.data() + view.size(), expected);
    const bool whole = fault == std::errc() && end == view.data() + view.size();
    // The fallback, as the build without floating-point <charconv> has it.
    const std::size_t prefix = detail::numberPrefix(view);
    EXPECT_EQ(prefix == view.size() && prefix > 0,
              whole || fault == std::errc::result_out_of_range)
        << text;
    const std::optional<double> read = readDecimal(view);
    ASSERT_EQ(read.has_value(), whole) << text;
    if (whole && !std::isnan(expected)) {
      EXPECT_EQ(*read, expected) << text;
    }
  }
}

}  // namespace
}  // namespace kajiyama
