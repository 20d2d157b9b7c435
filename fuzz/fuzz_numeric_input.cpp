// Numeric field collection with I and F conversion on arbitrary records.
//
// Input: byte 0 gives the width (1 to 40), byte 1 the implied decimals (0 to
// 15), the rest is the record. Checked:
//   - collection takes at most `width` bytes, stops early only at the
//     record's end, a CR, an LF or a taken comma, and leaves no blank, TAB,
//     CR, LF or leading 0 in the field text;
//   - I conversion of a text of an optional sign and decimal digits gives
//     that integer, or F6100 above 2147483647; any other text without "#"
//     is F6101;
//   - F conversion never gives a value that is not finite or beyond the
//     largest single; a text without a digit reads as +0, never -0; a text
//     of the number syntax with at most 18 significant digits reads as that
//     number rounded to double and then to single (F6104 beyond the largest
//     single); a text that starts with ".." after its sign is F6102; any
//     other text outside the syntax is F6103.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "records/field_input.h"

namespace {

using kajiyama::records::Failure;
using kajiyama::records::RECORD_END;

struct BytesSource {
  const uint8_t* pos;
  const uint8_t* end;
  int taken = 0;
  int peek() const { return pos == end ? RECORD_END : *pos; }
  void take() {
    if (pos == end) std::abort();  // take() past the record's end
    ++pos;
    ++taken;
  }
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

void checkCollection(const BytesSource& source, int width,
                     const std::string& text) {
  if (source.taken > width) std::abort();
  for (const char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',') {
      std::abort();
    }
  }
  if (!text.empty() && text.front() == '0') std::abort();
  // A comma ends the field as soon as it is taken; otherwise the field
  // stops before its width only at the record's end, a CR or an LF.
  const bool commaTaken = source.taken > 0 && source.pos[-1] == ',';
  if (source.taken < width && !commaTaken) {
    const int next = source.peek();
    if (next != RECORD_END && next != '\r' && next != '\n') std::abort();
  }
}

void checkInteger(const std::string& text) {
  const kajiyama::records::IntegerField field =
      kajiyama::records::convertInteger(text);
  if (text.find('#') != std::string::npos) {
    if (text.find('#') != text.rfind('#') &&
        field.failure != Failure::kMultipleRadix) {
      std::abort();
    }
    return;
  }
  std::string_view digits = text;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  bool decimal = true;
  int64_t magnitude = 0;
  for (const char c : digits) {
    if (!isDigit(c)) {
      decimal = false;
      break;
    }
    magnitude = std::min<int64_t>(magnitude * 10 + (c - '0'), 1LL << 40);
  }
  if (!decimal) {
    if (field.failure != Failure::kInvalidInteger) std::abort();
  } else if (magnitude > 2147483647) {
    if (field.failure != Failure::kIntegerOverflow) std::abort();
  } else {
    const int64_t expected = negative ? -magnitude : magnitude;
    if (field.failure != Failure::kNone || field.value != expected) {
      std::abort();
    }
  }
}

// The text split by the number syntax of an F field, or nothing when it is
// outside it.
struct RealSyntax {
  bool matches = false;
  bool negative = false;
  std::string digits;  // every mantissa digit, point removed
  int64_t fractionDigits = 0;
  bool point = false;
  int64_t exponent = 0;       // as written, saturated
  int significantDigits = 0;  // from the first nonzero digit on
};

RealSyntax parseSyntax(std::string_view text) {
  RealSyntax syntax;
  std::size_t pos = 0;
  const auto at = [&](std::size_t i) {
    return i < text.size() ? text[i] : '\0';
  };
  if (at(pos) == '+' || at(pos) == '-') {
    syntax.negative = at(pos) == '-';
    ++pos;
  }
  while (isDigit(at(pos)) || (at(pos) == '.' && !syntax.point)) {
    if (at(pos) == '.') {
      syntax.point = true;
    } else {
      syntax.digits.push_back(at(pos));
      if (syntax.point) ++syntax.fractionDigits;
    }
    ++pos;
  }
  const char c = at(pos);
  if (c == 'E' || c == 'e' || c == 'D' || c == 'd' || c == '+' || c == '-') {
    if (c != '+' && c != '-') ++pos;
    bool exponentNegative = false;
    if (at(pos) == '+' || at(pos) == '-') {
      exponentNegative = at(pos) == '-';
      ++pos;
    }
    if (!isDigit(at(pos))) return syntax;
    while (isDigit(at(pos))) {
      syntax.exponent =
          std::min<int64_t>(syntax.exponent * 10 + (at(pos) - '0'), 1000000);
      ++pos;
    }
    if (exponentNegative) syntax.exponent = -syntax.exponent;
  }
  if (pos != text.size()) return syntax;
  syntax.matches = true;
  const std::size_t first = syntax.digits.find_first_not_of('0');
  syntax.significantDigits =
      first == std::string::npos
          ? 0
          : static_cast<int>(syntax.digits.size() - first);
  return syntax;
}

void checkReal(const std::string& text, int decimals) {
  const kajiyama::records::RealField field =
      kajiyama::records::convertReal(text, decimals);
  if (field.failure == Failure::kNone) {
    if (!std::isfinite(field.value) || std::fabs(field.value) > FLT_MAX) {
      std::abort();
    }
  } else if (field.value != 0.0f) {
    std::abort();
  }

  const RealSyntax syntax = parseSyntax(text);
  if (!syntax.matches) {
    std::string_view rest = text;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
      rest.remove_prefix(1);
    }
    const Failure expected = rest.substr(0, 2) == ".."
                                 ? Failure::kRealIndefinite
                                 : Failure::kInvalidReal;
    if (field.failure != expected) std::abort();
    return;
  }
  if (syntax.digits.empty()) {
    // No digit at all: +0, never -0.
    if (field.failure != Failure::kNone || std::signbit(field.value) ||
        field.value != 0.0f) {
      std::abort();
    }
    return;
  }
  if (syntax.significantDigits > 18) {
    if (field.failure != Failure::kNone &&
        field.failure != Failure::kRealOverflow) {
      std::abort();
    }
    return;
  }
  // The number, rounded once to double by strtod, then to single.
  int64_t exponent = syntax.exponent - syntax.fractionDigits;
  if (!syntax.point) exponent -= decimals;
  std::string number = syntax.negative ? "-" : "";
  number += syntax.digits;
  number += "e" + std::to_string(exponent);
  const double reference = std::strtod(number.c_str(), nullptr);
  if (std::fabs(reference) > static_cast<double>(FLT_MAX)) {
    if (field.failure != Failure::kRealOverflow) std::abort();
    return;
  }
  const float expected = static_cast<float>(reference);
  if (field.failure != Failure::kNone ||
      std::memcmp(&expected, &field.value, sizeof expected) != 0) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int width = data[0] % 40 + 1;
  const int decimals = data[1] % 16;
  BytesSource source{data + 2, data + size};
  std::string text;
  kajiyama::records::collectNumericField(source, width, text);
  checkCollection(source, width, text);
  checkInteger(text);
  checkReal(text, decimals);
  return 0;
}
