// Numbers as shortest decimal text and back, as std::to_chars and
// std::from_chars give them: the fewest significant digits that read back
// to the same value, in fixed or scientific form, whichever is shorter
// (fixed on a tie):
//   0.35f -> "0.35"   1e10f -> "1e+10"   123456.0f -> "123456"
//   1.5e-7f -> "1.5e-07"   -0.0f -> "-0"
// A C++ library without floating-point <charconv> (libc++ 13, which the
// WebAssembly build uses) gets the same text from detail::shortestText,
// which finds the digits with snprintf and strtod; a test checks it against
// std::to_chars where both exist.
#pragma once

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace kajiyama {

namespace detail {

template <typename T>
bool readsBackAs(const std::string& text, T value) {
  if constexpr (std::is_same_v<T, float>) {
    return std::strtof(text.c_str(), nullptr) == value;
  } else {
    return std::strtod(text.c_str(), nullptr) == value;
  }
}

// `digits` (no leading zero, d.ddd times 10^exponent) of the value
// `magnitude`, in the shorter of the two forms to_chars chooses between.
// The fixed form of a whole number shows its exact digits, which are as
// many and nearer than the shortest digits followed by zeros:
// 2^60 -> "1152921504606846976", not "1152921504606847000".
inline std::string shortestForm(bool negative, const std::string& digits,
                                int exponent, double magnitude) {
  const int count = static_cast<int>(digits.size());
  std::string fixed;
  if (exponent >= count - 1) {
    // A shortest text without a fraction is the value itself, a whole
    // number of exponent + 1 digits.
    char whole[400];
    std::snprintf(whole, sizeof whole, "%.0f", magnitude);
    fixed = whole;
  } else if (exponent >= 0) {
    fixed = digits.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
            digits.substr(static_cast<std::size_t>(exponent + 1));
  } else {
    fixed = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') +
            digits;
  }
  std::string scientific = digits.substr(0, 1);
  if (count > 1) scientific += "." + digits.substr(1);
  const int size = exponent < 0 ? -exponent : exponent;
  scientific += exponent < 0 ? "e-" : "e+";
  if (size < 10) scientific += '0';
  scientific += std::to_string(size);
  const std::string sign = negative ? "-" : "";
  return sign + (scientific.size() < fixed.size() ? scientific : fixed);
}

// The shortest text of a finite or infinite `value`, or nan, without
// <charconv>. For each count of digits from 1 up, the nearest decimal of
// that many digits (printf's %.*e rounds correctly) and its two neighbours
// in the last digit are tried, as at a power of two the values that read
// back lie unevenly about `value`.
template <typename T>
std::string shortestText(T value) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  const bool negative = std::signbit(value);
  if (value == 0) return negative ? "-0" : "0";
  const T magnitude = negative ? -value : value;
  constexpr int MOST = std::numeric_limits<T>::max_digits10;
  for (int count = 1; count <= MOST; ++count) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*e", count - 1,
                  static_cast<double>(magnitude));
    // text: d[.ddd]e±XX
    std::string digits;
    const char* at = text;
    for (; *at != 'e'; ++at) {
      if (*at != '.') digits += *at;
    }
    const int exponent = std::atoi(at + 1);
    const auto mantissa = std::strtoull(digits.c_str(), nullptr, 10);
    // The nearest first (printf rounds ties to even, as to_chars does);
    // when it does not read back, at most one neighbour can.
    for (const long long step : {0LL, -1LL, 1LL}) {
      const std::string candidate =
          std::to_string(mantissa + static_cast<unsigned long long>(step));
      // 10^count (a carry) or 10^(count-1) - 1 (a borrow) has another
      // count of digits; it is tried with that count.
      if (static_cast<int>(candidate.size()) != count) continue;
      std::string trimmed = candidate;
      while (trimmed.size() > 1 && trimmed.back() == '0') trimmed.pop_back();
      std::string shown = trimmed.substr(0, 1);
      if (trimmed.size() > 1) shown += "." + trimmed.substr(1);
      shown += "e" + std::to_string(exponent);
      if (readsBackAs(shown, magnitude)) {
        return shortestForm(negative, trimmed, exponent,
                            static_cast<double>(magnitude));
      }
    }
  }
  return {};  // not reached: max_digits10 digits always read back
}

// The end of the longest prefix of `text` that from_chars reads as a
// number in its general format: [-]digits[.digits][e[±]digits], or
// [-]inf, infinity, nan. 0 when there is none.
inline std::size_t numberPrefix(std::string_view text) {
  std::size_t at = 0;
  if (at < text.size() && text[at] == '-') ++at;
  const auto isDigit = [&](std::size_t i) {
    return i < text.size() && text[i] >= '0' && text[i] <= '9';
  };
  const auto lowerIs = [&](std::size_t i, std::string_view word) {
    if (text.size() - i < word.size()) return false;
    for (std::size_t k = 0; k < word.size(); ++k) {
      char c = text[i + k];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != word[k]) return false;
    }
    return true;
  };
  if (lowerIs(at, "infinity")) return at + 8;
  if (lowerIs(at, "inf") || lowerIs(at, "nan")) return at + 3;
  std::size_t digits = 0;
  while (isDigit(at)) ++at, ++digits;
  if (at < text.size() && text[at] == '.') {
    ++at;
    while (isDigit(at)) ++at, ++digits;
  }
  if (digits == 0) return 0;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    std::size_t exponent = at + 1;
    if (exponent < text.size() &&
        (text[exponent] == '+' || text[exponent] == '-'))
      ++exponent;
    if (isDigit(exponent)) {
      while (isDigit(exponent)) ++exponent;
      at = exponent;
    }
  }
  return at;
}

}  // namespace detail

inline std::string shortestText(float value) {
#if defined(__cpp_lib_to_chars)
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
#else
  return detail::shortestText(value);
#endif
}

inline std::string shortestText(double value) {
#if defined(__cpp_lib_to_chars)
  char text[40];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
#else
  return detail::shortestText(value);
#endif
}

// The double that `text` holds, when all of it is one number as from_chars
// reads it (no blanks, no plus sign, no hexadecimal) and it is in range.
inline std::optional<double> readDecimal(std::string_view text) {
#if defined(__cpp_lib_to_chars)
  double value = 0.0;
  const auto [end, fault] =
      std::from_chars(text.data(), text.data() + text.size(), value);
  if (fault != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
#else
  const std::size_t end = detail::numberPrefix(text);
  if (end == 0 || end != text.size()) return std::nullopt;
  const std::string copy(text);
  errno = 0;
  const double value = std::strtod(copy.c_str(), nullptr);
  if (errno == ERANGE && (std::isinf(value) || value == 0.0)) {
    return std::nullopt;
  }
  return value;
#endif
}

}  // namespace kajiyama
