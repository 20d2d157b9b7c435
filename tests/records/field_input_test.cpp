#include "records/field_input.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/printers.h"

namespace kajiyama::records {
namespace {

// A record held in a string; its end is the record's end.
class StringSource {
 public:
  explicit StringSource(std::string_view bytes) : bytes_(bytes) {}
  int peek() const {
    return pos_ < bytes_.size() ? static_cast<unsigned char>(bytes_[pos_])
                                : RECORD_END;
  }
  void take() { ++pos_; }
  std::string_view rest() const { return bytes_.substr(pos_); }

 private:
  std::string_view bytes_;
  size_t pos_ = 0;
};
static_assert(RecordSource<StringSource>);

// Bit patterns, so that -0 and +0 are told apart.
uint32_t bitsOf(float value) { return std::bit_cast<uint32_t>(value); }

struct RealRecordCase {
  std::string_view record;
  int width;
  int decimals;
  float value;
  Failure failure;
  std::string_view rest;  // what the next field starts at
};

const RealRecordCase REAL_RECORD_CASES[] = {
    {"  12.3", 6, 1, 0x1.89999ap+3f, Failure::kNone, ""},  // 12.3
    {"   123", 6, 1, 0x1.89999ap+3f, Failure::kNone, ""},  // 12.3
    {"  -4.5", 6, 1, -4.5f, Failure::kNone, ""},
    {"1 2 .5", 6, 1, 12.5f, Failure::kNone, ""},
    {"      ", 6, 1, 0.0f, Failure::kNone, ""},
    {"  12,3", 6, 1, 0x1.333334p+0f, Failure::kNone, "3"},  // 1.2
    {"  12a3", 6, 1, 0.0f, Failure::kInvalidReal, ""},
    {"1250      ", 10, 3, 1.25f, Failure::kNone, ""},
    {"0012.5", 6, 1, 12.5f, Failure::kNone, ""},  // leading zeros
    {"1\t2.5", 6, 1, 12.5f, Failure::kNone, ""},  // a TAB is dropped
    {"  12\r\n", 6, 1, 0x1.333334p+0f, Failure::kNone, "\r\n"},  // CR ends it
    {"12", 6, 1, 0x1.333334p+0f, Failure::kNone, ""},  // record end ends it
    {"1.51.5", 3, 1, 1.5f, Failure::kNone, "1.5"},     // width ends it
};

TEST(NumericFieldTest, RealRecordsGiveTheirValueAndRest) {
  for (const RealRecordCase& c : REAL_RECORD_CASES) {
    SCOPED_TRACE(testing::Message()
                 << "\"" << c.record << "\" F" << c.width << "." << c.decimals);
    StringSource source(c.record);
    std::string text;
    collectNumericField(source, c.width, text);
    const RealField result = convertReal(text, c.decimals);
    EXPECT_EQ(static_cast<int>(result.failure), static_cast<int>(c.failure));
    EXPECT_EQ(bitsOf(result.value), bitsOf(c.value));
    EXPECT_EQ(source.rest(), c.rest);
  }
}

// The collection from bytes in memory takes what the byte-by-byte one takes,
// for records that end in an LF within the field and records that go on
// past it.
TEST(NumericFieldTest, InMemoryCollectionAgreesWithSource) {
  struct Case {
    std::string_view record;  // up to its LF, which is not part of it
    int width;
  };
  const Case cases[] = {
      {"  12.3", 6}, {"1 2 .5", 6},     {"  12,3", 6}, {"0012.5", 6},
      {"1\t2.5", 6}, {"  12\r", 6},     {"12", 6},     {"", 4},
      {"1.51.5", 3}, {"0,5", 3},        {"00 0.0", 6}, {"-0042", 5},
      {"+0-0.", 5},  {"\xb1\xb2 1", 4}, {"16#F,7", 6}, {"0\x01/ 0\x7f", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "\"" << c.record << "\" w" << c.width);
    StringSource source(c.record);
    std::string expected;
    collectNumericField(source, c.width, expected);

    const std::string memory =
        std::string(c.record) + "\n" + std::string(16, '7');
    char text[64];
    const CollectedField field =
        collectNumericField(memory.data(), c.width, text);
    EXPECT_EQ(std::string(text, field.length), expected);
    EXPECT_EQ(field.taken, c.record.size() - source.rest().size());
  }
}

struct IntegerRecordCase {
  std::string_view record;
  int width;
  int32_t value;
  std::string_view rest;
};

const IntegerRecordCase INTEGER_RECORD_CASES[] = {
    {"1 2 3", 5, 123, ""},
    {" ", 1, 0, ""},        // a blank I1 field
    {"", 3, 0, ""},         // the record has ended
    {"-0042", 5, -42, ""},  // a 0 after the sign is kept
    {"123456", 3, 123, "456"},
    {"16#F,7", 6, 15, "7"},
};

TEST(NumericFieldTest, IntegerRecordsGiveTheirValueAndRest) {
  for (const IntegerRecordCase& c : INTEGER_RECORD_CASES) {
    SCOPED_TRACE(testing::Message() << "\"" << c.record << "\" I" << c.width);
    StringSource source(c.record);
    std::string text;
    collectNumericField(source, c.width, text);
    const IntegerField result = convertInteger(text);
    EXPECT_EQ(static_cast<int>(result.failure), 0);
    EXPECT_EQ(result.value, c.value);
    EXPECT_EQ(source.rest(), c.rest);
  }
}

struct IntegerCase {
  std::string_view text;
  int32_t value;
  Failure failure;
};

const IntegerCase INTEGER_CASES[] = {
    {"123", 123, Failure::kNone},
    {"-7", -7, Failure::kNone},
    {"+7", 7, Failure::kNone},
    {"", 0, Failure::kNone},
    {"-", 0, Failure::kNone},
    {"+", 0, Failure::kNone},
    {"2147483647", 2147483647, Failure::kNone},
    {"-2147483647", -2147483647, Failure::kNone},
    {"16#FF", 255, Failure::kNone},
    {"#ff", 255, Failure::kNone},  // "#" alone is base 16
    {"-#fF", -255, Failure::kNone},
    {"2#1011", 11, Failure::kNone},
    {"+8#777", 511, Failure::kNone},
    {"36#zZ", 1295, Failure::kNone},
    {"16#7FFFFFFF", 2147483647, Failure::kNone},
    {"16#", 0, Failure::kNone},  // no digits after "#"
    {"#", 0, Failure::kNone},
    {"12a", 0, Failure::kInvalidInteger},
    {"1.5", 0, Failure::kInvalidInteger},
    {"--1", 0, Failure::kInvalidInteger},
    {"1-", 0, Failure::kInvalidInteger},
    {"1 2", 0, Failure::kInvalidInteger},
    {"2#12", 0, Failure::kInvalidInteger},  // 2 is no digit of base 2
    {"16#G", 0, Failure::kInvalidInteger},
    {"16#-1", 0, Failure::kInvalidInteger},  // the sign goes before the base
    {"1a#1", 0, Failure::kInvalidInteger},
    {"2147483648", 0, Failure::kIntegerOverflow},
    {"-2147483648", 0, Failure::kIntegerOverflow},  // magnitude above the limit
    {"99999999999999999999999", 0, Failure::kIntegerOverflow},
    {"16#80000000", 0, Failure::kIntegerOverflow},
    {"2#1#1", 0, Failure::kMultipleRadix},
    {"##", 0, Failure::kMultipleRadix},
    {"x#1#", 0, Failure::kMultipleRadix},  // two "#" are checked first
    {"37#1", 0, Failure::kIllegalRadix},
    {"1#1", 0, Failure::kIllegalRadix},
    {"0#1", 0, Failure::kIllegalRadix},
    {"99999999999999999999#1", 0, Failure::kIllegalRadix},
    {"37#!", 0, Failure::kIllegalRadix},  // the base before its digits
};

TEST(IntegerConversionTest, TextsGiveTheirValueOrFailure) {
  for (const IntegerCase& c : INTEGER_CASES) {
    SCOPED_TRACE(testing::Message() << "\"" << c.text << "\"");
    const IntegerField result = convertInteger(c.text);
    EXPECT_EQ(static_cast<int>(result.failure), static_cast<int>(c.failure));
    EXPECT_EQ(result.value, c.value);
  }
}

struct RealCase {
  std::string_view text;
  int decimals;
  float value;
  Failure failure;
};

const RealCase REAL_CASES[] = {
    {"12.3", 1, 0x1.89999ap+3f, Failure::kNone},
    {"123", 1, 0x1.89999ap+3f, Failure::kNone},   // no point: divided by 10
    {"12.3", 5, 0x1.89999ap+3f, Failure::kNone},  // a point: decimals unused
    {"-4.5", 1, -4.5f, Failure::kNone},
    {"1250", 3, 1.25f, Failure::kNone},
    {".5", 1, 0.5f, Failure::kNone},
    {"5.", 1, 5.0f, Failure::kNone},
    // Exponents.
    {"1.5E3", 1, 1500.0f, Failure::kNone},
    {"1.5e+3", 1, 1500.0f, Failure::kNone},
    {"1.5D3", 1, 1500.0f, Failure::kNone},
    {"1.5d3", 1, 1500.0f, Failure::kNone},
    {"1.5+3", 1, 1500.0f, Failure::kNone},          // a sign without a letter
    {"1.5-3", 1, 0x1.89374cp-10f, Failure::kNone},  // 0.0015
    {"15E2", 1, 150.0f, Failure::kNone},            // no point: still divided
    {"15E-2", 0, 0x1.333334p-3f, Failure::kNone},   // 0.15
    // No digit at all reads as +0; digits of zero keep their sign.
    {"", 1, 0.0f, Failure::kNone},
    {"-", 1, 0.0f, Failure::kNone},
    {"+", 1, 0.0f, Failure::kNone},
    {".", 1, 0.0f, Failure::kNone},
    {"-.", 1, 0.0f, Failure::kNone},
    {".E5", 1, 0.0f, Failure::kNone},  // an exponent but no digit
    {"-.E5", 1, 0.0f, Failure::kNone},
    {"0.0", 1, 0.0f, Failure::kNone},
    {"-0", 1, -0.0f, Failure::kNone},
    {"-0.0E7", 1, -0.0f, Failure::kNone},
    // Underflow: a denormal or a zero, with the sign.
    {"1E-45", 0, 0x1p-149f, Failure::kNone},
    {"1E-39", 0, 0x1.5c73p-130f, Failure::kNone},
    {"1E-46", 0, 0.0f, Failure::kNone},
    {"-1E-46", 0, -0.0f, Failure::kNone},
    {"-1E-99999999999999999999", 0, -0.0f, Failure::kNone},  // saturates
    // At most 18 significant digits; further ones are dropped, not rounded.
    // 1.00000005960464489 lies above 1 + 2^-24 + 2^-53, the halfway point
    // between the doubles 1 + 2^-24 and 1 + 2^-24 + 2^-52, so its double is
    // the latter and its float 1 + 2^-23. With a 19th digit the text reads
    // as 1.00000005960464488, below that point: the double 1 + 2^-24, a
    // float tie that goes to the even 1.
    {"1.00000005960464489", 0, 0x1.000002p+0f, Failure::kNone},
    {"1.000000059604644887", 0, 0x1p+0f, Failure::kNone},
    {"1000000000000000000000", 0, 0x1.b1ae4ep+69f, Failure::kNone},  // 1E21
    // Leading zeros are no significant digits: 1E-17 and 1E-18 written out
    // with 18 and 19 digits in all, and 18 significant digits behind a zero.
    {"0.00000000000000001", 0, 0x1.70ef54p-57f, Failure::kNone},
    {"0.000000000000000001", 0, 0x1.2725dep-60f, Failure::kNone},
    {"-012345678901234567.8", 0, -0x1.5ee2a2p+53f, Failure::kNone},
    {"123456789012345678", 3, 0x1.c12218p+46f, Failure::kNone},
    {"0.000000000000000000012345678901234567899", 0, 0x1.d26814p-67f,
     Failure::kNone},  // leading zeros are no significant digits
    // Rounded to double, then to single. The text is 1 + 2^-24 + 4.6e-18:
    // just above the halfway point between the floats 1 and 1 + 2^-23, so
    // rounded straight to single it would give 1 + 2^-23. Its nearest double
    // is 1 + 2^-24 itself, exactly halfway, and that tie rounds to the even
    // float 1.
    {"1.00000005960464478", 0, 0x1p+0f, Failure::kNone},
    // The top of the single range, as a double.
    {"3.4028234663852886E38", 0, FLT_MAX, Failure::kNone},
    {"340282346638528859811704183484516925440", 0, FLT_MAX, Failure::kNone},
    {"3.4028234663852887E38", 0, FLT_MAX,
     Failure::kNone},  // its double is FLT_MAX
    {"-3.4028234663852887E38", 0, -FLT_MAX, Failure::kNone},
    {"3.4028234663852888E38", 0, 0.0f, Failure::kRealOverflow},  // next double
    {"-3.4028234663852888E38", 0, 0.0f, Failure::kRealOverflow},
    {"3.4028235E38", 0, 0.0f, Failure::kRealOverflow},
    {"1E39", 0, 0.0f, Failure::kRealOverflow},
    {"1.E39", 1, 0.0f, Failure::kRealOverflow},
    {"1E39", 1, 0x1.2ced32p+126f, Failure::kNone},  // no point: 1E38
    {"1E999999999", 1, 0.0f, Failure::kRealOverflow},
    {"1E99999999999999999999", 1, 0.0f, Failure::kRealOverflow},  // saturates
    // Bytes left over after the number.
    {"12a3", 1, 0.0f, Failure::kInvalidReal},
    {"1.2.3", 1, 0.0f, Failure::kInvalidReal},  // a second point after a digit
    {".5.", 1, 0.0f, Failure::kInvalidReal},
    {"5..", 1, 0.0f, Failure::kInvalidReal},
    {"1E", 1, 0.0f, Failure::kInvalidReal},  // a letter without digits
    {"1E+", 1, 0.0f, Failure::kInvalidReal},
    {"E", 1, 0.0f, Failure::kInvalidReal},
    {"1+", 1, 0.0f, Failure::kInvalidReal},  // a sign without digits
    {"+-", 1, 0.0f, Failure::kInvalidReal},
    {"1E5.0", 1, 0.0f, Failure::kInvalidReal},
    {"1.5E3E2", 1, 0.0f, Failure::kInvalidReal},
    {"1 2", 1, 0.0f, Failure::kInvalidReal},
    {"0x10", 1, 0.0f, Failure::kInvalidReal},
    // Two points before any digit.
    {"..5", 1, 0.0f, Failure::kRealIndefinite},
    {"..", 1, 0.0f, Failure::kRealIndefinite},
    {"-..5", 1, 0.0f, Failure::kRealIndefinite},
};

TEST(RealConversionTest, TextsGiveTheirValueOrFailure) {
  for (const RealCase& c : REAL_CASES) {
    SCOPED_TRACE(testing::Message() << "\"" << c.text << "\" d=" << c.decimals);
    const RealField result = convertReal(c.text, c.decimals);
    EXPECT_EQ(static_cast<int>(result.failure), static_cast<int>(c.failure));
    EXPECT_EQ(bitsOf(result.value), bitsOf(c.value))
        << std::hexfloat << result.value << " vs " << c.value;
  }
}

TEST(RealConversionTest, LongTextsOnlyMoveThePoint) {
  const std::string zeros(1000, '0');
  EXPECT_EQ(bitsOf(convertReal(zeros + "1.5", 0).value), bitsOf(1.5f));
  EXPECT_EQ(convertReal("1" + zeros, 0).failure, Failure::kRealOverflow);
  EXPECT_EQ(bitsOf(convertReal("-." + zeros + "1", 0).value), bitsOf(-0.0f));
  EXPECT_EQ(bitsOf(convertReal("1" + zeros + "E-1000", 0).value), bitsOf(1.0f));
}

// Fields read in one pass: a run of them up to the first field that is not
// plain, each with the bits that collection and F conversion give it; the
// field where the run stops keeps its old value. Each case is a row of
// fields of `width` bytes; `plain` is how many are read in one pass.
TEST(PlainRealFieldsTest, ReadARunOfPlainFieldsUpToTheFirstOtherField) {
  struct Case {
    std::string_view row;
    int width;
    int decimals;
    int plain;
  };
  const Case cases[] = {
      {"  12.3   123  -4.5  +4.5 -0.0 ", 6, 1, 5},
      {"\t 7.25 12.   .5   0012.5", 6, 2, 4},
      {"  12.3  12,3", 6, 1, 1},       // a comma
      {"  12.3  12\r\n", 6, 1, 1},     // a CR
      {"  12.3  12\n", 6, 1, 1},       // an LF
      {"  12.3  1E3 ", 6, 1, 1},       // an exponent
      {"  12.3 1.5+3", 6, 1, 1},       // an exponent without a letter
      {"  12.3 1 2.5", 6, 1, 1},       // a blank inside the number
      {"  12.3 -4-5 ", 6, 1, 1},       // a second sign
      {"  12.3 1.2.3", 6, 1, 1},       // a second point
      {"  12.3  -   ", 6, 1, 1},       // no digit
      {"  12.3    . ", 6, 1, 1},       // no digit
      {"  12.3      ", 6, 1, 1},       // a blank field
      {"  12.3  12.", 6, 1, 1},        // not whole before the end
      {"  12.3 \xb1\xb2.5", 6, 1, 1},  // bytes above 127
      {"123456789012345678 1234567890123456789", 19, 0, 1},  // 19 digits
      {"-.000000000000000001", 20, 0, 1},
      // Fields of up to 8 bytes with the point where the decimals put it are
      // read a word at a time while 8 bytes lie before the end; the others,
      // and those near the end, byte by byte, in the same run.
      {"  12.6 105.5    .5     6 -12.5\t  1.5  1.25   1230012.6  12.6", 6, 1,
       10},
      {".5.7 9.1.2.3.4", 2, 1, 7},  // the point as the first byte
      {"99999.9912345.67 1234567  -12.34", 8, 2, 4},  // 8 bytes wide
      {"123456.7999999.9 1234567", 8, 1, 3},
      {"  12.6  12/6  12.6", 6, 1, 1},     // a slash where the point goes
      {"  12.6  12,6  12.6", 6, 1, 1},     // a comma where the point goes
      {"  12.6  12-6  12.6", 6, 1, 1},     // a sign where the point goes
      {"  12.6 1 2.6  12.6", 6, 1, 1},     // a blank before the point
      {"  12.6  12. 12.6  ", 6, 1, 3},     // blanks after: byte by byte
      {"  12.6  1:.6  12.6", 6, 1, 1},     // the byte after '9'
      {"  12.6  )2.6  12.6", 6, 1, 1},     // a byte below '0'
      {"  12.6  12.\xb6  12.6", 6, 1, 1},  // '6' with the high bit set
      {"  12.6  \2562.6  12.6", 6, 1, 1},  // '.' with the high bit set
      {"  12.6      \n  12.6", 6, 1, 1},   // a blank field
      {"  12.6  12.6\n  12.6", 6, 1, 2},   // an LF after the field
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "\"" << c.row << "\" F" << c.width << "." << c.decimals);
    const int count = static_cast<int>(
        (c.row.size() + static_cast<std::size_t>(c.width) - 1) /
        static_cast<std::size_t>(c.width));
    std::vector<float> values(static_cast<std::size_t>(count), 99.0f);
    EXPECT_EQ(convertPlainRealFields(c.row.data(), c.row.data() + c.row.size(),
                                     c.width, c.decimals, values.data(), count),
              c.plain);
    for (int i = 0; i < count; ++i) {
      const float value = values[static_cast<std::size_t>(i)];
      if (i >= c.plain) {
        EXPECT_EQ(bitsOf(value), bitsOf(99.0f)) << "field " << i + 1;
        continue;
      }
      StringSource source(c.row.substr(static_cast<std::size_t>(i * c.width),
                                       static_cast<std::size_t>(c.width)));
      std::string text;
      collectNumericField(source, c.width, text);
      EXPECT_EQ(source.rest(), "") << "field " << i + 1;
      const RealField expected = convertReal(text, c.decimals);
      EXPECT_EQ(static_cast<int>(expected.failure),
                static_cast<int>(Failure::kNone));
      EXPECT_EQ(bitsOf(value), bitsOf(expected.value))
          << "field " << i + 1 << ": " << std::hexfloat << value;
    }
  }
}

}  // namespace
}  // namespace kajiyama::records
