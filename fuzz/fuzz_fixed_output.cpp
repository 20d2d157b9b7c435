// The F output rule on arbitrary single values, widths and decimals.
//
// Input: bytes 0 to 3 are the bit pattern of the value (little-endian),
// byte 4 gives the width w (1 to 48), byte 5 the decimals d (0 to 15).
// Checked:
//   - the field is exactly w bytes, and appendFixedField gives the same
//     bytes as the step-by-step appendFixedFieldByDigits;
//   - the field is w asterisks exactly when the text of the value (the same
//     value written with a width of 100, blanks trimmed) is longer than w;
//     otherwise it is that text right-justified;
//   - reading the text back by F conversion with the same d gives the value
//     rounded to d decimals, where "rounded" means: take the exact decimal
//     value x of the single value; let k be the number of its integer digits
//     (x = 0.D1D2... x 10^k, D1 nonzero); round x half away from zero to a
//     multiple of 10^-d when k + d <= 7, and otherwise to a multiple of
//     10^(k - 7), its 7th significant digit, since a single value prints no
//     more than 7 significant digits (the later positions print as 0). The
//     rounded decimal r, converted to double and then to single, is what F
//     conversion must give; F6104 when r as a double lies beyond the
//     largest single (F9.2 of the largest single prints 340282400000...);
//   - the text has a minus sign exactly when the value is negative and r is
//     not zero.
// A value that is not finite prints as w asterisks.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "records/field_input.h"
#include "records/fixed_output.h"

namespace {

namespace records = kajiyama::records;

constexpr int WIDE = 100;

// The decimal r of the rule as "[-]digits e exponent", or "0" when it is
// zero.
std::string roundedDecimal(float value, int decimals) {
  // %.160f writes the exact value: a single value has at most 149 decimals.
  char exact[256];
  std::snprintf(exact, sizeof exact, "%.160f",
                std::fabs(static_cast<double>(value)));
  std::string digits;
  int pointAt = 0;  // integer digits in `digits`
  for (const char* p = exact; *p != '\0'; ++p) {
    if (*p == '.') {
      pointAt = static_cast<int>(digits.size());
    } else {
      digits.push_back(*p);
    }
  }
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return "0";
  const int k = pointAt - static_cast<int>(first);
  // Digits kept: up to the d-th decimal, or up to the 7th significant one.
  const int kept =
      k + decimals <= 7 ? pointAt + decimals : static_cast<int>(first) + 7;
  std::string rounded = digits.substr(0, static_cast<std::size_t>(kept));
  if (digits[static_cast<std::size_t>(kept)] >= '5') {
    int i = kept - 1;
    while (i >= 0 && rounded[static_cast<std::size_t>(i)] == '9') {
      rounded[static_cast<std::size_t>(i--)] = '0';
    }
    if (i >= 0) {
      ++rounded[static_cast<std::size_t>(i)];
    } else {
      rounded.insert(rounded.begin(), '1');
    }
  }
  if (rounded.find_first_not_of('0') == std::string::npos) return "0";
  std::string text = value < 0.0f ? "-" : "";
  text += rounded;
  text += "e" + std::to_string(pointAt - kept);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  uint32_t bits = 0;
  for (int i = 3; i >= 0; --i) bits = bits << 8 | data[i];
  float value;
  std::memcpy(&value, &bits, sizeof value);
  const int width = data[4] % 48 + 1;
  const int decimals = data[5] % 16;

  std::string field;
  records::appendFixedField(field, value, width, decimals);
  if (field.size() != static_cast<std::size_t>(width)) std::abort();
  std::string byDigits;
  records::appendFixedFieldByDigits(byDigits, value, width, decimals);
  if (byDigits != field) std::abort();

  const bool asterisks = field.find_first_not_of('*') == std::string::npos;
  if (!std::isfinite(value)) {
    if (!asterisks) std::abort();
    return 0;
  }

  std::string wide;
  records::appendFixedField(wide, value, WIDE, decimals);
  if (wide.size() != static_cast<std::size_t>(WIDE) || wide.front() != ' ') {
    std::abort();  // every text fits 100 bytes with room to spare
  }
  const std::string text = wide.substr(wide.find_first_not_of(' '));
  if (asterisks != (text.size() > static_cast<std::size_t>(width))) {
    std::abort();
  }
  if (!asterisks &&
      field != std::string(static_cast<std::size_t>(width) - text.size(), ' ') +
                   text) {
    std::abort();
  }

  const std::string rounded = roundedDecimal(value, decimals);
  if ((text.front() == '-') != (rounded.front() == '-')) std::abort();
  const double reference = std::strtod(rounded.c_str(), nullptr);
  const records::RealField back = records::convertReal(text, decimals);
  if (std::fabs(reference) > static_cast<double>(FLT_MAX)) {
    if (back.failure != records::Failure::kRealOverflow) std::abort();
    return 0;
  }
  const float expected = static_cast<float>(reference);
  if (back.failure != records::Failure::kNone ||
      std::memcmp(&expected, &back.value, sizeof expected) != 0) {
    std::abort();
  }
  return 0;
}
