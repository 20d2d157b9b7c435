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

// Fields up to this width are justified in a buffer on the stack and copied
// out whole.
constexpr int SHORT_FIELD = 32;

// Copies 1 to 32 bytes through moves of fixed size, which the compiler
// turns into a few loads and stores, overlapping where n is not a power
// of two.
void copyShort(char* out, const char* from, size_t n) {
  if (n >= 16) {
    std::memcpy(out, from, 16);
    std::memcpy(out + n - 16, from + n - 16, 16);
  } else if (n >= 8) {
    std::memcpy(out, from, 8);
    std::memcpy(out + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(out, from, 4);
    std::memcpy(out + n - 4, from + n - 4, 4);
  } else {
    out[0] = from[0];
    out[n / 2] = from[n / 2];
    out[n - 1] = from[n - 1];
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

// Powers of ten up to 10^7, the scale of the fast path.
constexpr uint64_t POWERS_OF_TEN[] = {1,     10,     100,     1000,
                                      10000, 100000, 1000000, 10000000};

// Below 10^(7 - decimals) a value needs at most 7 significant digits, so the
// rule rounds it once, at its last decimal. (Its 16-digit form stays below
// the limit too: the float under a power of ten lies a relative 6e-8 under
// it.) The limits are exact floats.
constexpr float FAST_LIMITS[] = {1e7f, 1e6f, 1e5f, 1e4f, 1e3f, 1e2f, 1e1f};
constexpr int FAST_MAX_DECIMALS = 6;

// round(|value| x 10^decimals), a halfway case away from zero, computed
// exactly. Precondition: decimals <= 6 and |value| < 10^(7 - decimals).
uint64_t scaledMagnitude(float value, int decimals) {
  const uint32_t bits = std::bit_cast<uint32_t>(value) & 0x7fffffffu;
  const uint32_t biasedExponent = bits >> 23;
  // |value| = significand x 2^binaryExponent, significand below 2^24.
  uint64_t significand = bits & 0x7fffffu;
  int binaryExponent = -149;
  if (biasedExponent != 0) {
    significand |= 0x800000u;
    binaryExponent = static_cast<int>(biasedExponent) - 150;
  }
  // Below 2^24 x 10^6 < 2^44.
  const uint64_t scaled = significand * POWERS_OF_TEN[decimals];
  // Only a value from 2^23 up, which has no decimals here, reaches a binary
  // exponent of 0; below 10^7 < 2^24 it never goes above 0.
  if (binaryExponent >= 0) return scaled << binaryExponent;
  const int shift = -binaryExponent;
  // scaled < 2^44 <= 2^(shift - 1): below one half, so it rounds to 0.
  if (shift >= 45) return 0;
  return (scaled + (uint64_t{1} << (shift - 1))) >> shift;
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

void writeFixedField(char* out, float value, int width, int decimals) {
  // The fast path gives the rule's result for every value below 10^7 with
  // at most 6 decimals. Such a value keeps its digits down to the last
  // decimal, or, when it needs more than 7 significant digits, down to its
  // 7th: `kept` decimals, 0 <= kept <= decimals, and the rule rounds its
  // 16-digit form once, there. That 16-digit form lies within a relative
  // 5e-16 of the value, while a single value that is not exactly halfway
  // between two multiples of 10^-kept lies at least a relative
  // 1 / (2 x 2^24 x 10^kept) > 2.9e-14 away from the halfway point. So both
  // round the same way, and the exact rounding can be done in integers; the
  // decimals after the 7th digit print as 0.
  const float magnitude = std::fabs(value);
  if (decimals > FAST_MAX_DECIMALS || !(magnitude < FAST_LIMITS[0])) {
    writeFixedFieldByDigits(out, value, width, decimals);
    return;
  }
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

  uint64_t scaled = scaledMagnitude(value, kept);
  const bool negative = value < 0.0f && scaled != 0;

  // At most a sign, 8 digits, a point and 6 decimals; written from the
  // right, after the blanks that justify it in a field of up to 32 bytes.
  char field[SHORT_FIELD];
  std::memset(field, ' ', sizeof field);
  char* const end = field + sizeof field;
  char* p = end;
  for (int i = kept; i < decimals; ++i) *--p = '0';
  for (int i = 0; i < kept; ++i) {
    *--p = static_cast<char>('0' + scaled % 10);
    scaled /= 10;
  }
  *--p = '.';
  if (scaled == 0) {
    // No zero in front of the point, except for "0." with no decimals.
    if (decimals == 0) *--p = '0';
  } else {
    do {
      *--p = static_cast<char>('0' + scaled % 10);
      scaled /= 10;
    } while (scaled != 0);
  }
  if (negative) *--p = '-';

  const int length = static_cast<int>(end - p);
  if (length > width) {
    std::memset(out, '*', static_cast<size_t>(width));
  } else if (width <= SHORT_FIELD) {
    copyShort(out, end - width, static_cast<size_t>(width));
  } else {
    writeJustified(out, p, length, width);
  }
}

}  // namespace kajiyama::records
