// I and F conversion of a collected numeric field text.
#include "records/field_input.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "records/text_words.h"

namespace kajiyama::records {
namespace {

constexpr uint64_t LARGEST_INTEGER_MAGNITUDE = 2147483647;
constexpr int DEFAULT_BASE = 16;  // the base of "#digits"
constexpr int SMALLEST_BASE = 2;
constexpr int LARGEST_BASE = 36;

bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// The value of c as a digit of any base up to 36, or 36 when it is none.
int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return LARGEST_BASE;
}

// Reads `digits` in `base` into a magnitude that saturates just above
// 2147483647, so an overlong field can't wrap. False when a byte is not a
// digit of the base.
bool readMagnitude(std::string_view digits, int base, uint64_t& magnitude) {
  magnitude = 0;
  for (const char c : digits) {
    const int digit = digitValue(c);
    if (digit >= base) return false;
    magnitude = std::min(
        magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit),
        LARGEST_INTEGER_MAGNITUDE + 1);
  }
  return true;
}

// Most significant digits of an F field that take part in its value.
constexpr int SIGNIFICANT_DIGITS = 18;

// An exponent written in the field saturates here: far beyond any value
// that is not zero or overflow, and far from the limits of int64_t.
constexpr int64_t EXPONENT_LIMIT = 1'000'000'000;

// Beyond these powers of ten a value of up to 18 digits is certain to be
// infinite or zero as a double; the text handed to strtod stays short.
constexpr int64_t LARGEST_DECIMAL_EXPONENT = 400;
constexpr int64_t SMALLEST_DECIMAL_EXPONENT = -450;

// Exact powers of ten as doubles (10^22 is the last exact one).
constexpr double EXACT_POWERS_OF_TEN[] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int64_t LARGEST_EXACT_POWER = 22;
constexpr uint64_t LARGEST_EXACT_SIGNIFICAND = uint64_t{1} << 53;

// significand x 10^exponent, correctly rounded to double, by the C
// library's conversion of its text. Kept out of the callers' loops: hardly
// any field of the data files needs it.
[[gnu::noinline]] double decimalToDoubleByText(uint64_t significand,
                                               int64_t exponent) {
  exponent =
      std::clamp(exponent, SMALLEST_DECIMAL_EXPONENT, LARGEST_DECIMAL_EXPONENT);
  // Digits and an exponent without a point: read the same in every locale.
  char text[48];
  std::snprintf(text, sizeof text, "%llue%lld",
                static_cast<unsigned long long>(significand),
                static_cast<long long>(exponent));
  return std::strtod(text, nullptr);
}

// significand x 10^exponent, correctly rounded to double.
double decimalToDouble(uint64_t significand, int64_t exponent) {
  if (significand <= LARGEST_EXACT_SIGNIFICAND &&
      exponent >= -LARGEST_EXACT_POWER && exponent <= LARGEST_EXACT_POWER) {
    // Both operands are exact, so one correctly rounded operation.
    const double exact = static_cast<double>(significand);
    return exponent >= 0 ? exact * EXACT_POWERS_OF_TEN[exponent]
                         : exact / EXACT_POWERS_OF_TEN[-exponent];
  }
  return decimalToDoubleByText(significand, exponent);
}

// The largest single-precision value, exactly, as a double.
constexpr double LARGEST_SINGLE = 3.4028234663852886e38;

// The store of an F field's value: the double rounded to single precision.
// The caller has checked the magnitude against the largest single, so no
// fault can arise here.
float roundFieldToSingle(double value) { return static_cast<float>(value); }

}  // namespace

// The failures are checked in this order: two "#" (F6302); then a sign and
// base that are not decimal digits (F6101); a base outside 2 to 36 (F6303);
// digits that are not digits of the base (F6101); and last a magnitude above
// 2147483647 (F6100), which includes -2147483648.
IntegerField convertInteger(std::string_view text) {
  const size_t hash = text.find('#');
  if (hash != std::string_view::npos &&
      text.find('#', hash + 1) != std::string_view::npos) {
    return {0, Failure::kMultipleRadix};
  }

  std::string_view head = text.substr(0, std::min(hash, text.size()));
  bool negative = false;
  if (!head.empty() && (head.front() == '+' || head.front() == '-')) {
    negative = head.front() == '-';
    head.remove_prefix(1);
  }

  int base = 10;
  std::string_view digits = head;
  if (hash != std::string_view::npos) {
    if (!std::all_of(head.begin(), head.end(), isDecimalDigit)) {
      return {0, Failure::kInvalidInteger};
    }
    uint64_t written = DEFAULT_BASE;
    if (!head.empty()) readMagnitude(head, 10, written);
    if (written < SMALLEST_BASE || written > LARGEST_BASE) {
      return {0, Failure::kIllegalRadix};
    }
    base = static_cast<int>(written);
    digits = text.substr(hash + 1);
  }

  uint64_t magnitude = 0;
  if (!readMagnitude(digits, base, magnitude)) {
    return {0, Failure::kInvalidInteger};
  }
  if (magnitude > LARGEST_INTEGER_MAGNITUDE) {
    return {0, Failure::kIntegerOverflow};
  }
  const int32_t value = static_cast<int32_t>(magnitude);
  return {negative ? -value : value, Failure::kNone};
}

namespace {

// Reads an F field text from its start: the byte at `pos`, or NUL past the
// end.
struct RealText {
  std::string_view text;
  std::size_t pos = 0;

  char at() const { return pos < text.size() ? text[pos] : '\0'; }
  // An optional sign; true when it is a minus.
  bool sign() {
    const char c = at();
    if (c != '+' && c != '-') return false;
    ++pos;
    return c == '-';
  }
};

// The digits and point of an F field: value = significand × 10^exponent.
struct Mantissa {
  uint64_t significand = 0;
  int64_t exponent = 0;
  bool anyDigit = false;
  bool point = false;
  Failure failure = Failure::kNone;
};

// Digits with at most one point. Only the first 18 significant digits enter
// the significand; later ones before the point still move it. Two points
// before any digit are F6102; a second point after a digit is left over.
Mantissa readMantissa(RealText& in) {
  Mantissa m;
  int usedDigits = 0;  // significant digits taken into the significand
  for (;; ++in.pos) {
    const char c = in.at();
    if (isDecimalDigit(c)) {
      m.anyDigit = true;
      if (usedDigits == 0 && c == '0') {
        // A leading zero: only its place after a point counts.
        if (m.point) --m.exponent;
      } else if (usedDigits < SIGNIFICANT_DIGITS) {
        m.significand = m.significand * 10 + static_cast<uint64_t>(c - '0');
        ++usedDigits;
        if (m.point) --m.exponent;
      } else if (!m.point) {
        ++m.exponent;
      }
    } else if (c == '.') {
      if (m.point) {
        if (!m.anyDigit) m.failure = Failure::kRealIndefinite;
        return m;
      }
      m.point = true;
    } else {
      return m;
    }
  }
}

// An optional exponent: the letter E or D (either case) with an optional
// sign, or a sign alone, then at least one digit. Adds it to `exponent`;
// false when the letter or sign has no digit after it.
bool readExponent(RealText& in, int64_t& exponent) {
  const char c = in.at();
  const bool letter = c == 'E' || c == 'e' || c == 'D' || c == 'd';
  if (!letter && c != '+' && c != '-') return true;
  if (letter) ++in.pos;
  const bool negative = in.sign();
  if (!isDecimalDigit(in.at())) return false;
  int64_t written = 0;
  while (isDecimalDigit(in.at())) {
    written = std::min(written * 10 + (in.at() - '0'), EXPONENT_LIMIT);
    ++in.pos;
  }
  exponent += negative ? -written : written;
  return true;
}

// The plain form of an F field, as the input data files write it: an
// optional sign, then up to 18 digits with at most one point, at least one
// digit, and nothing else. Its value is significand x 10^exponent.
struct PlainDecimal {
  uint64_t significand = 0;
  int64_t exponent = 0;
  bool negative = false;
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Decimal digits from `p` on, into `significand`; returns where they end.
// Digits past the 18th wrap the significand, but such a text is never
// plain, so that value is never used.
const char* readDigits(const char* p, const char* const end,
                       uint64_t& significand) {
  for (; p != end; ++p) {
    // Unsigned, so one comparison finds a digit.
    const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
    if (digit > 9) break;
    significand = significand * 10 + digit;
  }
  return p;
}

// Reads the bytes from `p` to `end` in one pass when they hold a plain
// field; false for any other text, which the full rule below reads. With
// DROP_BLANKS the bytes are a field not yet collected, which may have blanks
// and TABs before and after the number (collection drops them); blanks
// inside it are left to collection. Leading zeros count among the 18 digits
// here, though collection drops them: they add nothing to the value, and a
// field with more digits than that goes to the full rule all the same.
template <bool DROP_BLANKS>
bool scanPlainDecimal(const char* p, const char* const end, int decimals,
                      PlainDecimal& plain) {
  if constexpr (DROP_BLANKS) {
    while (p != end && isBlank(*p)) ++p;
  }
  plain.negative = false;
  if (p != end && (*p == '+' || *p == '-')) {
    plain.negative = *p == '-';
    ++p;
  }
  plain.significand = 0;
  const char* const integerStart = p;
  p = readDigits(p, end, plain.significand);
  int64_t digits = p - integerStart;
  plain.exponent = -static_cast<int64_t>(decimals);
  if (p != end && *p == '.') {
    const char* const fractionStart = ++p;
    p = readDigits(p, end, plain.significand);
    plain.exponent = fractionStart - p;
    digits += p - fractionStart;
  }
  if constexpr (DROP_BLANKS) {
    while (p != end && isBlank(*p)) ++p;
  }
  return p == end && digits > 0 && digits <= SIGNIFICANT_DIGITS;
}

// The stored value of a plain field; false when it lies beyond the single
// range, which the full rule reports.
bool plainValue(const PlainDecimal& plain, float& value) {
  const double magnitude = decimalToDouble(plain.significand, plain.exponent);
  if (magnitude > LARGEST_SINGLE) return false;
  value = roundFieldToSingle(plain.negative ? -magnitude : magnitude);
  return true;
}

// The F fields of a data file are nearly all written one way: at most 8
// bytes, blanks, then digits with the point in the place the descriptor's
// decimals give it, then that many digits ("  12.6" under F6.1). Such a
// field is plain, its significand the value of its digits and its exponent
// -decimals. A run of them is read a word at a time: the field's bytes side
// by side in one 64-bit word, its last byte highest, each test made on all
// of them at once.
constexpr int WORD_BYTES = 8;
constexpr uint64_t EVERY_BYTE = 0x0101010101010101;
constexpr uint64_t HIGH_BITS = EVERY_BYTE * 0x80;
constexpr uint64_t BLANKS = EVERY_BYTE * ' ';
constexpr uint64_t ZEROS = EVERY_BYTE * '0';

// The value of 8 decimal digits, one in each byte of `digits` (0 to 9, the
// most significant lowest): neighbouring digits joined into pairs, then the
// four pairs weighted by 10^6, 10^4, 10^2 and 1 in two multiplications whose
// upper halves sum the terms.
constexpr uint32_t eightDigitValue(uint64_t digits) {
  // In the low byte of each 16-bit lane: 10 x its first digit + its second.
  const uint64_t pairs = digits * 10 + (digits >> 8);
  constexpr uint64_t FIRST_AND_THIRD_PAIR = 0x000000FF000000FF;
  constexpr uint64_t BY_MILLION_AND_HUNDRED = 100 + (uint64_t{1000000} << 32);
  constexpr uint64_t BY_TEN_THOUSAND_AND_ONE = 1 + (uint64_t{10000} << 32);
  return static_cast<uint32_t>(
      ((pairs & FIRST_AND_THIRD_PAIR) * BY_MILLION_AND_HUNDRED +
       ((pairs >> 16) & FIRST_AND_THIRD_PAIR) * BY_TEN_THOUSAND_AND_ONE) >>
      32);
}

// Fields of `width` bytes under `decimals`, read a word at a time while they
// have the shape above; only for 1 <= decimals < width <= 8.
class PointedFields {
 public:
  // The fields of `width` and `decimals`, their masks made once.
  static const PointedFields& of(int width, int decimals);

  constexpr PointedFields() = default;
  constexpr PointedFields(int width, int decimals)
      : serves_(width <= WORD_BYTES && decimals >= 1 && decimals < width) {
    if (!serves_) return;
    width_ = width;
    padBits_ = 8 * (WORD_BYTES - width);
    fieldBlanks_ = BLANKS << padBits_;
    const int pointShift = 8 * (WORD_BYTES - 1 - decimals);  // to its byte
    beforePoint_ = (uint64_t{1} << pointShift) - 1;
    zerosAndPoint_ = ZEROS ^ (uint64_t{'.' ^ '0'} << pointShift);
    largestValues_ =
        (EVERY_BYTE * (0x80 - 10)) | (uint64_t{0x7F} << pointShift);
    divisor_ = EXACT_POWERS_OF_TEN[decimals];
  }

  // Reads fields from `bytes` on into `values` while they have the shape
  // and a whole word lies before `end`, up to `count` of them; returns how
  // many.
  int readRun(const char* bytes, const char* end, float* values,
              int count) const {
    if (!serves_ || end - bytes < WORD_BYTES) return 0;
    const std::ptrdiff_t whole = (end - bytes - WORD_BYTES) / width_ + 1;
    const int fields = whole < count ? static_cast<int>(whole) : count;
    for (int read = 0; read < fields; ++read, bytes += width_) {
      if (!readOne(bytes, values[read])) return read;
    }
    return fields;
  }

 private:
  bool readOne(const char* bytes, float& value) const {
    // The field in the word's highest bytes, zero bytes below it.
    const uint64_t word = loadTextWord(bytes) << padBits_;
    // The blanks before the first byte that is not one, and the zero bytes
    // below the field: whole bytes of zero bits once the field's blanks are
    // taken out (the highest bit set only so that a blank field leaves its
    // last byte to the test below).
    const int leadingBits =
        std::countr_zero((word ^ fieldBlanks_) | (uint64_t{1} << 63)) & ~7;
    // The other bytes as numbers: '0' to '9' turned into 0 to 9, a point in
    // the point's byte into 0; the leading blanks as 0.
    const uint64_t digits = ((word ^ zerosAndPoint_) >> leadingBits)
                            << leadingBits;
    // A digit's byte above 9, or the point's byte above 0, reaches its high
    // bit when largestValues_ is added, or has it already; a carry into the
    // next byte only sets that byte's high bit too, so none goes unseen.
    if ((((digits + largestValues_) | digits) & HIGH_BITS) != 0) return false;
    // Leading blanks that cover the point's byte leave only digits after it,
    // a field without a point: its digits are divided by 10^decimals all the
    // same. The point taken out: the digits before it moved up into its
    // place, so all of them stand side by side, the last one highest.
    const uint64_t before = digits & beforePoint_;
    const uint64_t joined = digits - before + (before << 8);
    // Below 10^8, exact as a double, and 10^decimals exact: one correctly
    // rounded division, as plainValue makes it.
    value = roundFieldToSingle(static_cast<double>(eightDigitValue(joined)) /
                               divisor_);
    return true;
  }

  bool serves_ = false;
  int width_ = 0;
  int padBits_ = 0;             // bits of the word below the field
  uint64_t fieldBlanks_ = 0;    // blanks in the field's bytes
  uint64_t beforePoint_ = 0;    // the bytes below the point's
  uint64_t zerosAndPoint_ = 0;  // '0' in each byte, '.' in the point's
  uint64_t largestValues_ = 0;  // 0x80 - 10 in each byte, 0x7F in the point's
  double divisor_ = 1.0;        // 10^decimals
};

// Every width and decimals that PointedFields serves.
constexpr auto POINTED_FIELDS = [] {
  std::array<std::array<PointedFields, WORD_BYTES>, WORD_BYTES + 1> table;
  for (int width = 2; width <= WORD_BYTES; ++width) {
    for (int decimals = 1; decimals < width; ++decimals) {
      table[static_cast<std::size_t>(width)]
           [static_cast<std::size_t>(decimals)] =
               PointedFields(width, decimals);
    }
  }
  return table;
}();

const PointedFields& PointedFields::of(int width, int decimals) {
  static constexpr PointedFields NONE;
  if (width < 2 || width > WORD_BYTES || decimals < 1 || decimals >= width) {
    return NONE;
  }
  return POINTED_FIELDS[static_cast<std::size_t>(width)]
                       [static_cast<std::size_t>(decimals)];
}

}  // namespace

int convertPlainRealFields(const char* bytes, const char* end, int width,
                           int decimals, float* values, int count) {
  const PointedFields& pointed = PointedFields::of(width, decimals);
  PlainDecimal plain;
  int converted = 0;
  for (;;) {
    const int run =
        pointed.readRun(bytes, end, values + converted, count - converted);
    converted += run;
    bytes += static_cast<std::ptrdiff_t>(run) * width;
    if (converted == count || end - bytes < width) break;
    // A plain field of another shape, or one too near `end` for a word, byte
    // by byte.
    if (!scanPlainDecimal<true>(bytes, bytes + width, decimals, plain) ||
        !plainValue(plain, values[converted])) {
      break;
    }
    ++converted;
    bytes += width;
  }
  return converted;
}

RealField convertReal(std::string_view text, int decimals) {
  // The plain form first: one pass, no exponent to look for.
  PlainDecimal plain;
  RealField field;
  if (scanPlainDecimal<false>(text.data(), text.data() + text.size(), decimals,
                              plain) &&
      plainValue(plain, field.value)) {
    return field;
  }
  RealText in{text};
  const bool negative = in.sign();
  Mantissa m = readMantissa(in);
  if (m.failure != Failure::kNone) return {0.0f, m.failure};
  if (!readExponent(in, m.exponent) || in.pos != text.size()) {
    return {0.0f, Failure::kInvalidReal};
  }

  // A field without a digit, even one with an exponent, reads as +0.
  if (!m.anyDigit) return {0.0f, Failure::kNone};

  if (!m.point) m.exponent -= decimals;

  const double magnitude = decimalToDouble(m.significand, m.exponent);
  if (magnitude > LARGEST_SINGLE) return {0.0f, Failure::kRealOverflow};
  return {roundFieldToSingle(negative ? -magnitude : magnitude),
          Failure::kNone};
}

}  // namespace kajiyama::records
