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

// Stores `word` as 8 bytes at `at`, its lowest byte first, whatever the
// machine's byte order: the word's lowest byte is the first byte of text.
void storeTextWord(char* at, uint64_t word) {
  if constexpr (std::endian::native == std::endian::big) {
    word = __builtin_bswap64(word);
  }
  std::memcpy(at, &word, sizeof word);
}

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

// round(|value| x 10^decimals), a halfway case away from zero, computed
// exactly. Precondition: decimals <= 6 and |value| < 10^(7 - decimals), so
// the result is at most 10^7. |value| x 10^decimals x 2^32 has at most
// 24 + 20 significant bits and lies below 2^56: the double product is
// exact, and its integer part is |value| x 10^decimals in fixed point with
// 32 bits of fraction, which rounds by adding one half.
uint32_t scaledMagnitude(float value, int decimals) {
  const double fixedPoint =
      std::fabs(static_cast<double>(value)) * FIXED_POINT_SCALES[decimals];
  const int64_t fixed = static_cast<int64_t>(fixedPoint);
  return static_cast<uint32_t>((fixed + (int64_t{1} << 31)) >> 32);
}

// The 8 decimal digits of value < 10^8, zeros in front, as a word of text
// (first digit in the lowest byte). The value is split into two halves of 4
// digits, each half into 2 pairs, each pair into 2 digits, all lanes of a
// step at once: x / 100 is x * 10486 >> 20 for x < 10^4 and x / 10 is
// x * 103 >> 10 for x < 100, and no lane's product reaches the next lane.
uint64_t eightDigits(uint32_t value) {
  const uint64_t high = value / 10000;
  const uint64_t low = value % 10000;
  // Two 32-bit lanes below 10^4, the first digits in the lower one.
  uint64_t lanes = high | (low << 32);
  uint64_t quotients = ((lanes * 10486) >> 20) & 0x0000007f0000007fu;
  // Four 16-bit lanes below 100.
  lanes = quotients | ((lanes - quotients * 100) << 16);
  quotients = ((lanes * 103) >> 10) & 0x000f000f000f000fu;
  // Eight 8-bit lanes below 10.
  lanes = quotients | ((lanes - quotients * 10) << 8);
  return lanes | EIGHT_ZEROS;
}

// Whether the fast form covers the value and decimals: below 10^7 with at
// most 6 decimals.
bool inFastRange(float value, int decimals) {
  return decimals <= FAST_MAX_DECIMALS && std::fabs(value) < FAST_LIMITS[0];
}

// The field of a value in the fast range, written left to right at `out`
// through stores of 8 and 16 bytes, each one's overhang overwritten by the
// next: it may pass the field's end by up to FIELD_SCRATCH_BYTES bytes.
// Inlined into the one loop that calls it, which pays on every field.
[[gnu::always_inline]] inline void writeFastField(char* out, float value,
                                                  int width, int decimals) {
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
  const uint32_t scaled = scaledMagnitude(value, kept);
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
  for (int i = 0; i < count; ++i, out += width) {
    if (inFastRange(values[i], decimals)) {
      writeFastField(out, values[i], width, decimals);
    } else {
      writeFixedFieldByDigits(out, values[i], width, decimals);
    }
  }
}

void writeFixedFieldInRoom(char* out, float value, int width, int decimals) {
  writeFixedFieldsInRoom(out, &value, 1, width, decimals);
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
