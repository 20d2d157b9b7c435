// The F output rule, once step by step on the 16-digit decimal form of the
// value and once on the exact binary value for the fields the report prints.
#include "records/fixed_output.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "arithmetic/bit_cast.h"
#include "records/text_words.h"

namespace kajiyama::records {
namespace {

// A single-precision value never prints more than this many significant
// digits; later digit positions print as 0.
constexpr int SINGLE_DIGITS = 7;

// Significant digits of the decimal form the rule starts from.
constexpr int DECIMAL_FORM_DIGITS = 16;

void writeJustified(char* out, const char* text, int length, int width) {
  if (length > width) {
    std::memset(out, '*', static_cast<size_t>(width));
    return;
  }
  std::memset(out, ' ', static_cast<size_t>(width - length));
  std::memcpy(out + (width - length), text, static_cast<size_t>(length));
}

// Fields up to this width are built in room on the stack by writeFixedField.
constexpr int SHORT_FIELD = 32;

constexpr uint64_t EIGHT_BLANKS = 0x2020202020202020u;
constexpr uint64_t EIGHT_ZEROS = 0x3030303030303030u;

// Blanks the `width` bytes at `out` through stores of 16 bytes, which may
// pass the end by up to 15 bytes when width is not a multiple of 16.
void blankInRoom(char* out, int width) {
  storeTextWord(out, EIGHT_BLANKS);
  storeTextWord(out + 8, EIGHT_BLANKS);
  for (int at = 16; at < width; at += 16) {
    storeTextWord(out + at, EIGHT_BLANKS);
    storeTextWord(out + at + 8, EIGHT_BLANKS);
  }
}

// The decimal form of a nonzero finite |value|: |value| = 0.D1D2... x
// 10^exponent, with at most 16 digits and no trailing zero.
struct DecimalForm {
  char digits[DECIMAL_FORM_DIGITS + 1];  // room for a carry into a new digit
  int count = 0;
  int exponent = 0;
};

DecimalForm decimalForm(float value) {
  // "%.15e" writes d.ddddddddddddddde+XX: 16 significant digits, correctly
  // rounded from the double, which holds the single value exactly.
  char text[32];
  std::snprintf(text, sizeof text, "%.15e",
                std::fabs(static_cast<double>(value)));
  DecimalForm form;
  form.digits[form.count++] = text[0];
  const char* p = text + 2;
  while (*p != 'e') form.digits[form.count++] = *p++;
  ++p;
  const bool exponentNegative = *p == '-';
  ++p;
  int scientificExponent = 0;
  while (*p != '\0')
    scientificExponent = scientificExponent * 10 + (*p++ - '0');
  if (exponentNegative) scientificExponent = -scientificExponent;
  // d.ddd x 10^X is 0.dddd x 10^(X+1).
  form.exponent = scientificExponent + 1;
  while (form.count > 1 && form.digits[form.count - 1] == '0') --form.count;
  return form;
}

// Below 10^(7 - decimals) a value needs at most 7 significant digits, so the
// rule rounds it once, at its last decimal. (Its 16-digit form stays below
// the limit too: the float under a power of ten lies a relative 6e-8 under
// it.) The limits are exact floats.
constexpr float FAST_LIMITS[] = {1e7f, 1e6f, 1e5f, 1e4f, 1e3f, 1e2f, 1e1f};
constexpr int FAST_MAX_DECIMALS = 6;

// 10^decimals x 2^32, for decimals 0 to 6: exact doubles.
constexpr double FIXED_POINT_SCALES[] = {
    0x1p32,       1e1 * 0x1p32, 1e2 * 0x1p32, 1e3 * 0x1p32,
    1e4 * 0x1p32, 1e5 * 0x1p32, 1e6 * 0x1p32};

// round(magnitude x 10^decimals), a halfway case away from zero, computed
// exactly. Precondition: magnitude >= 0, decimals <= 6 and magnitude <
// 10^(7 - decimals), so the result is at most 10^7. magnitude x 10^decimals
// x 2^32 has at most 24 + 20 significant bits and lies below 2^56: the
// double product is exact, and its integer part is magnitude x 10^decimals
// in fixed point with 32 bits of fraction, which rounds by adding one half.
uint32_t scaledMagnitude(float magnitude, int decimals) {
  const double fixedPoint =
      static_cast<double>(magnitude) * FIXED_POINT_SCALES[decimals];
  const int64_t fixed = static_cast<int64_t>(fixedPoint);
  return static_cast<uint32_t>((fixed + (int64_t{1} << 31)) >> 32);
}

// The 8 decimal digits of value < 10^8, zeros in front, as a word of 8
// digit values 0 to 9 (first digit in the lowest byte); eightDigits gives
// them as text. The value is split into two halves of 4 digits, each half
// into 2 pairs, each pair into 2 digits, all lanes of a step at once:
// x / 100 is x * 10486 >> 20 for x < 10^4 and x / 10 is x * 103 >> 10 for
// x < 100, and no lane's product reaches the next lane. Each step puts the
// quotient q of a lane x in its lower half and the rest x - 100q (or
// x - 10q) in its upper half as (x << 16) - q * (100 * 2^16 - 1) (or
// (x << 8) - q * (10 * 2^8 - 1)), one multiplication for both.
uint64_t eightDigitValues(uint32_t value) {
  const uint64_t high = value / 10000;
  // Two 32-bit lanes below 10^4, the first digits in the lower one.
  uint64_t lanes =
      (uint64_t{value} << 32) - high * ((uint64_t{10000} << 32) - 1);
  uint64_t quotients = ((lanes * 10486) >> 20) & 0x0000007f0000007fu;
  // Four 16-bit lanes below 100.
  lanes = (lanes << 16) - quotients * ((100u << 16) - 1);
  quotients = ((lanes * 103) >> 10) & 0x000f000f000f000fu;
  // Eight 8-bit lanes below 10.
  return (lanes << 8) - quotients * ((10u << 8) - 1);
}
uint64_t eightDigits(uint32_t value) {
  return eightDigitValues(value) | EIGHT_ZEROS;
}

// Whether the fast form covers the value and decimals: below 10^7 with at
// most 6 decimals.
bool inFastRange(float value, int decimals) {
  return decimals <= FAST_MAX_DECIMALS && std::fabs(value) < FAST_LIMITS[0];
}

// The field of a value in the fast range, written left to right at `out`
// through stores of 8 and 16 bytes, each one's overhang overwritten by the
// next: it may pass the field's end by up to FIELD_SCRATCH_BYTES bytes.
// It covers every value of the fast range; writeCommonField below covers
// the common ones with fewer steps.
void writeFastField(char* out, float value, int width, int decimals) {
  // A value below 10^7 keeps its digits down to the last decimal, or, when
  // it needs more than 7 significant digits, down to its 7th: `kept`
  // decimals, 0 <= kept <= decimals, and the rule rounds its 16-digit form
  // once, there. That 16-digit form lies within a relative 5e-16 of the
  // value, while a single value that is not exactly halfway between two
  // multiples of 10^-kept lies at least a relative
  // 1 / (2 x 2^24 x 10^kept) > 2.9e-14 away from the halfway point. So both
  // round the same way, and the exact rounding can be done in fixed point; the
  // decimals after the 7th digit print as 0.
  const float magnitude = std::fabs(value);
  int kept = decimals;
  if (!(magnitude < FAST_LIMITS[decimals])) {
    // k integer digits, 10^(k-1) <= |v| < 10^k, and 7 - k decimals kept.
    int integerDigits = SINGLE_DIGITS;
    while (integerDigits > 1 &&
           magnitude < FAST_LIMITS[SINGLE_DIGITS - integerDigits + 1]) {
      --integerDigits;
    }
    kept = SINGLE_DIGITS - integerDigits;
  }

  // The 8 digits of round(|v| x 10^kept), at most 10^7: zeros, the integer
  // digits, then the kept decimals.
  const uint32_t scaled = scaledMagnitude(magnitude, kept);
  const bool negative = value < 0.0f && scaled != 0;
  const uint64_t digits = eightDigits(scaled);
  // The integer digits start at the first nonzero digit, or at the last of
  // the 8 for an integer value 0: with kept decimals that last digit is a
  // decimal, so a value below 1 has no zero in front of the point, except
  // for "0." with no decimals.
  const uint64_t digitValues = digits & 0x0f0f0f0f0f0f0f0fu;
  const int leadingZeros =
      std::countr_zero(digitValues | (uint64_t{1} << 63)) / 8;
  const int integerPlaces = 8 - kept;
  const int wholeDigits =
      integerPlaces -
      (leadingZeros < integerPlaces ? leadingZeros : integerPlaces);

  // The text: a sign, the integer digits, the point, the kept decimals and
  // zeros for the rest.
  const int length = (negative ? 1 : 0) + wholeDigits + 1 + decimals;
  if (length > width) {
    std::memset(out, '*', static_cast<size_t>(width));
    return;
  }
  blankInRoom(out, width);
  char* p = out + (width - length);
  if (negative) *p++ = '-';
  // Of the 8 digits, the last wholeDigits + kept are the text's.
  if (wholeDigits > 0) {
    storeTextWord(p, digits >> (8 * (8 - kept - wholeDigits)));
    p += wholeDigits;
  }
  *p++ = '.';
  if (kept > 0) {
    storeTextWord(p, digits >> (8 * (8 - kept)));
    p += kept;
  }
  storeTextWord(p, EIGHT_ZEROS);  // decimals - kept <= 6 zeros
}

// The common form: a value below 10^(7 - decimals), written in a field of
// at most 16 bytes whose text, without a sign, fits the 9 bytes of 8 digit
// places and the point. Any other field is written by writeOtherField.
constexpr int COMMON_WIDTH = 16;
constexpr int COMMON_TEXT = 9;

// Where the 9 bytes go in a field of `width` <= 16. A field of 9 or more
// has them at its end, blanks in front (`Narrow` false); a narrower one has
// the last `width` of them, and the bytes cut off must be blanks.
template <bool Narrow>
struct CommonShape {
  explicit CommonShape(int fieldWidth)
      : width(fieldWidth),
        textAt(Narrow ? 0 : fieldWidth - COMMON_TEXT),
        cut(Narrow ? COMMON_TEXT - fieldWidth : 0) {}
  int width;
  int textAt;  // field column of the first of the 9 bytes kept
  int cut;     // leading bytes cut off
};

// What to subtract from a word of 8 digit values (0 to 9) to make it text:
// '0' added to each ('0' is 0x30), but blanks for the first `blanks` ones
// (0x20), the last of them a minus sign for a negative value (0x2d):
// [negative][blanks], blanks >= 1 with a sign.
struct Blanking {
  uint64_t subtrahend[2][8];
};
constexpr Blanking makeBlanking() {
  Blanking table{};
  for (int blanks = 0; blanks < 8; ++blanks) {
    const uint64_t blankBytes =
        0x1010101010101010u & ((uint64_t{1} << (8 * blanks)) - 1);
    table.subtrahend[0][blanks] = blankBytes - EIGHT_ZEROS;
    table.subtrahend[1][blanks] =
        blanks == 0 ? 0
                    : table.subtrahend[0][blanks] -
                          (uint64_t{0x0d} << (8 * (blanks - 1)));
  }
  return table;
}
constexpr Blanking BLANKING = makeBlanking();

// The field of `value` in the common form, written at `out` with one store
// of 16 blanks, two of 8 bytes and the point, which may pass the field's end
// by up to FIELD_SCRATCH_BYTES bytes. False, with nothing promised about the
// field's bytes, when the value or its text is not of the common form.
//
// The 8 digits of round(|v| x 10^Decimals) are the text's digit places:
// 8 - Decimals integer places, then the decimals, the point in between.
// The integer places before the first nonzero digit become blanks, all of
// them for a value below 1, except the last one with no decimals ("0.").
// The sign, when there is one, takes the last of those blanks. So the text
// is the same as writeFastField's with all decimals kept.
template <int Decimals, bool Narrow>
[[gnu::always_inline]] inline bool writeCommonField(
    char* out, float value, const CommonShape<Narrow>& shape) {
  static_assert(Decimals >= 0 && Decimals <= FAST_MAX_DECIMALS);
  // On the bits: a float's magnitude orders as its bits do, and a NaN's
  // lie above every limit.
  constexpr uint32_t SIGN_BIT = 0x80000000u;
  constexpr uint32_t LIMIT_BITS = bitCast<uint32_t>(FAST_LIMITS[Decimals]);
  const uint32_t bits = bitCast<uint32_t>(value);
  const uint32_t magnitudeBits = bits & ~SIGN_BIT;
  if (magnitudeBits >= LIMIT_BITS) return false;
  const uint32_t scaled =
      scaledMagnitude(bitCast<float>(magnitudeBits), Decimals);
  const int negative = scaled != 0 ? static_cast<int>(bits >> 31) : 0;
  const uint64_t digitValues = eightDigitValues(scaled);

  // The leading zero places that become blanks: at most the integer
  // places, or 7 with no decimals, for the "0.".
  constexpr int INTEGER_PLACES = 8 - Decimals;
  constexpr int LAST_BLANK_PLACE = Decimals == 0 ? 7 : INTEGER_PLACES;
  const int blanks =
      std::countr_zero(digitValues | (uint64_t{1} << (8 * LAST_BLANK_PLACE))) /
      8;
  // A sign needs a blank in front of the digits, and a narrow field needs
  // blanks in the bytes it cuts off; else the text, with its sign, is
  // longer than the 9 bytes or than the field.
  if (blanks < shape.cut + negative) return false;
  const uint64_t text = digitValues - BLANKING.subtrahend[negative][blanks];

  // Blanks, the integer places (and, of no meaning, the decimals after
  // them), the decimals in their place, and the point.
  blankInRoom(out, COMMON_WIDTH);
  storeTextWord(out + shape.textAt, text >> (8 * shape.cut));
  if constexpr (Decimals > 0) {
    storeTextWord(out + shape.width - Decimals, text >> (8 * INTEGER_PLACES));
  }
  out[shape.width - Decimals - 1] = '.';
  return true;
}

// Any field the common form leaves: by the fast form when in its range,
// else step by step. Kept out of line, away from the loops over the fields.
[[gnu::noinline]] void writeOtherField(char* out, float value, int width,
                                       int decimals) {
  if (inFastRange(value, decimals)) {
    writeFastField(out, value, width, decimals);
  } else {
    writeFixedFieldByDigits(out, value, width, decimals);
  }
}

// `count` fields of `width` <= 16 side by side, in the common form where
// it serves.
template <int Decimals, bool Narrow>
void writeShortFields(char* out, const float* values, int count, int width) {
  const CommonShape<Narrow> shape(width);
  for (int i = 0; i < count; ++i, out += width) {
    if (!writeCommonField<Decimals>(out, values[i], shape)) {
      writeOtherField(out, values[i], width, Decimals);
    }
  }
}

// The fields with Decimals decimals: fixed for the whole run of fields, so
// that the limits, scales and masks of the common form are constants. Out
// of line, so that the choice among them in writeFixedFieldsInRoom is a
// jump and saves no registers.
template <int Decimals>
[[gnu::noinline]] void writeFieldsWithDecimals(char* out, const float* values,
                                               int count, int width) {
  if (width < COMMON_TEXT) {
    writeShortFields<Decimals, true>(out, values, count, width);
  } else if (width <= COMMON_WIDTH) {
    writeShortFields<Decimals, false>(out, values, count, width);
  } else {
    // Blanks in front of the last 16 bytes.
    const int lead = width - COMMON_WIDTH;
    const CommonShape<false> shape(COMMON_WIDTH);
    for (int i = 0; i < count; ++i, out += width) {
      blankInRoom(out, lead);
      if (!writeCommonField<Decimals>(out + lead, values[i], shape)) {
        writeOtherField(out, values[i], width, Decimals);
      }
    }
  }
}

// Fields with more decimals than the fast forms serve.
[[gnu::noinline]] void writeFieldsByDigits(char* out, const float* values,
                                           int count, int width, int decimals) {
  for (int i = 0; i < count; ++i, out += width) {
    writeFixedFieldByDigits(out, values[i], width, decimals);
  }
}

}  // namespace

void writeFixedFieldByDigits(char* out, float value, int width, int decimals) {
  // A value with no decimal form (infinity, NaN) does not fit any field.
  // The run stops on the fault that would make one, so none is printed.
  if (!std::isfinite(value)) {
    std::memset(out, '*', static_cast<size_t>(width));
    return;
  }

  // Step 1: digit string, exponent and sign.
  DecimalForm form;
  bool negative = false;
  if (value == 0.0f) {
    form.digits[0] = '0';
    form.count = 1;
    form.exponent = 0;
  } else {
    form = decimalForm(value);
    negative = value < 0.0f;
  }

  // Step 2: k integer digits, n significant digits needed.
  int k = form.exponent;
  int n = k + decimals;

  if (k < -decimals) {
    // Step 3: below the last decimal, the value prints as zero.
    k = -decimals;
    n = 0;
    form.count = 0;
    negative = false;
  } else {
    // Step 4: round to m digits.
    const int m = std::min(n, SINGLE_DIGITS);
    if (form.count > m) {
      if (form.digits[m] >= '5') {
        int i = m - 1;
        while (i >= 0 && form.digits[i] == '9') form.digits[i--] = '0';
        if (i >= 0) {
          ++form.digits[i];
          form.count = m;
        } else {
          // All m digits were nines, or m is 0: 1 followed by zeros.
          form.digits[0] = '1';
          std::fill(form.digits + 1, form.digits + m + 1, '0');
          form.count = m + 1;
          ++k;
          ++n;
        }
      } else {
        form.count = m;
        if (std::all_of(form.digits, form.digits + m,
                        [](char digit) { return digit == '0'; })) {
          negative = false;
        }
      }
    }
  }

  // Step 5: digit positions beyond the rounded string print as 0.
  const auto digitAt = [&form](int position) {  // position counts from 1
    return position <= form.count ? form.digits[position - 1] : '0';
  };

  // Step 6: the text.
  std::string text;
  if (negative) text.push_back('-');
  if (k == 0 && n == 0) text.push_back('0');
  for (int position = 1; position <= k; ++position) {
    text.push_back(digitAt(position));
  }
  text.push_back('.');
  if (k < 0) text.append(static_cast<size_t>(-k), '0');
  for (int position = std::max(k, 0) + 1; position <= n; ++position) {
    text.push_back(digitAt(position));
  }

  writeJustified(out, text.data(), static_cast<int>(text.size()), width);
}

void writeFixedFieldsInRoom(char* out, const float* values, int count,
                            int width, int decimals) {
  switch (decimals) {
    case 0:
      return writeFieldsWithDecimals<0>(out, values, count, width);
    case 1:
      return writeFieldsWithDecimals<1>(out, values, count, width);
    case 2:
      return writeFieldsWithDecimals<2>(out, values, count, width);
    case 3:
      return writeFieldsWithDecimals<3>(out, values, count, width);
    case 4:
      return writeFieldsWithDecimals<4>(out, values, count, width);
    case 5:
      return writeFieldsWithDecimals<5>(out, values, count, width);
    case 6:
      return writeFieldsWithDecimals<6>(out, values, count, width);
    default:
      return writeFieldsByDigits(out, values, count, width, decimals);
  }
}

void writeFixedField(char* out, float value, int width, int decimals) {
  if (!inFastRange(value, decimals)) {
    writeFixedFieldByDigits(out, value, width, decimals);
    return;
  }
  // A text of the fast form has at most 16 bytes (a sign, 8 digits, a
  // point, 6 decimals): a wider field is blanks in front of the last 32
  // bytes, which are built on the stack with their room and copied out.
  if (width > SHORT_FIELD) {
    const int blanks = width - SHORT_FIELD;
    std::memset(out, ' ', static_cast<size_t>(blanks));
    out += blanks;
    width = SHORT_FIELD;
  }
  char room[SHORT_FIELD + FIELD_SCRATCH_BYTES];
  writeFixedFieldsInRoom(room, &value, 1, width, decimals);
  std::memcpy(out, room, static_cast<size_t>(width));
}

}  // namespace kajiyama::records
