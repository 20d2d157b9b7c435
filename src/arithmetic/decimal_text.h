// Numbers as shortest decimal text and back, as std::to_chars and
// std::from_chars give them: the fewest significant digits that read back
// to the same value, in fixed or scientific form, whichever is shorter
// (fixed on a tie):
//   0.35f -> "0.35"   1e10f -> "1e+10"   123456.0f -> "123456"
//   1.5e-7f -> "1.5e-07"   -0.0f -> "-0"
// A C++ library without floating-point <charconv> (libc++ 13, which the
// WebAssembly build uses) gets the same text from detail::shortestText,
// which finds the digits in exact whole-number arithmetic (its C library's
// printf and strtod work in software quad precision there, some hundred
// times slower); a test checks it against std::to_chars where both exist.
#pragma once

#include <array>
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

// A whole number of up to WORDS × 32 bits, the words least significant
// first. The scaled values of the shortest digits of a float take at most
// about 180 bits, of a double about 1140 (at the smallest subnormals), and
// the largest whole double 1024.
template <int WORDS>
class WholeNumber {
 public:
  explicit WholeNumber(std::uint64_t value = 0) {
    words_[0] = static_cast<std::uint32_t>(value);
    words_[1] = static_cast<std::uint32_t>(value >> 32);
    size_ = words_[1] != 0 ? 2 : words_[0] != 0 ? 1 : 0;
  }

  bool isZero() const { return size_ == 0; }
  // Below 2^56, and so held by a std::uint64_t with room for 10 times
  // itself and more.
  bool below2To56() const {
    return size_ < 2 || (size_ == 2 && words_[1] < (1u << 24));
  }
  std::uint64_t low64() const {
    return std::uint64_t{word(0)} | (std::uint64_t{word(1)} << 32);
  }

  void shiftLeft(int bits) {
    if (size_ == 0 || bits == 0) return;
    const int wordShift = bits / 32;
    const int bitShift = bits % 32;
    int top = size_ + wordShift;
    words_[static_cast<std::size_t>(top)] = 0;
    for (int i = size_ - 1; i >= 0; --i) {
      const std::uint64_t word = std::uint64_t{words_[index(i)]} << bitShift;
      words_[index(i + wordShift + 1)] |=
          static_cast<std::uint32_t>(word >> 32);
      words_[index(i + wordShift)] = static_cast<std::uint32_t>(word);
    }
    for (int i = 0; i < wordShift; ++i) words_[index(i)] = 0;
    size_ = words_[index(top)] != 0 ? top + 1 : top;
  }

  // The whole number divided by 2^bits, when it is a multiple of it.
  void shiftRight(int bits) {
    const int wordShift = bits / 32;
    const int bitShift = bits % 32;
    for (int i = 0; i + wordShift < size_; ++i) {
      std::uint64_t word = words_[index(i + wordShift)];
      if (i + wordShift + 1 < size_) {
        word |= std::uint64_t{words_[index(i + wordShift + 1)]} << 32;
      }
      words_[index(i)] = static_cast<std::uint32_t>(word >> bitShift);
    }
    const int size = size_ > wordShift ? size_ - wordShift : 0;
    for (int i = size; i < size_; ++i) words_[index(i)] = 0;
    size_ = size;
    trim();
  }

  void multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (int i = 0; i < size_; ++i) {
      const std::uint64_t product =
          std::uint64_t{words_[index(i)]} * factor + carry;
      words_[index(i)] = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) words_[index(size_++)] = static_cast<std::uint32_t>(carry);
  }

  void multiplyByPowerOfTen(int power) {
    for (; power >= 9; power -= 9) multiply(1000000000u);
    static constexpr std::uint32_t SMALL[] = {
        1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    if (power > 0) multiply(SMALL[power]);
  }

  void add(const WholeNumber& other) {
    const int size = size_ > other.size_ ? size_ : other.size_;
    std::uint64_t carry = 0;
    for (int i = 0; i < size; ++i) {
      const std::uint64_t sum = std::uint64_t{word(i)} + other.word(i) + carry;
      words_[index(i)] = static_cast<std::uint32_t>(sum);
      carry = sum >> 32;
    }
    size_ = size;
    if (carry != 0) words_[index(size_++)] = static_cast<std::uint32_t>(carry);
  }

  // `other` is at most this number.
  void subtract(const WholeNumber& other) {
    std::int64_t borrow = 0;
    for (int i = 0; i < size_; ++i) {
      std::int64_t difference =
          std::int64_t{words_[index(i)]} - std::int64_t{other.word(i)} - borrow;
      borrow = difference < 0 ? 1 : 0;
      if (difference < 0) difference += std::int64_t{1} << 32;
      words_[index(i)] = static_cast<std::uint32_t>(difference);
    }
    trim();
  }

  // The remainder; the number becomes the quotient.
  std::uint32_t divide(std::uint32_t divisor) {
    std::uint64_t remainder = 0;
    for (int i = size_ - 1; i >= 0; --i) {
      const std::uint64_t part = (remainder << 32) | words_[index(i)];
      words_[index(i)] = static_cast<std::uint32_t>(part / divisor);
      remainder = part % divisor;
    }
    trim();
    return static_cast<std::uint32_t>(remainder);
  }

  friend int compare(const WholeNumber& a, const WholeNumber& b) {
    if (a.size_ != b.size_) return a.size_ < b.size_ ? -1 : 1;
    for (int i = a.size_ - 1; i >= 0; --i) {
      if (a.words_[index(i)] != b.words_[index(i)]) {
        return a.words_[index(i)] < b.words_[index(i)] ? -1 : 1;
      }
    }
    return 0;
  }

  // Writes the decimal digits backwards to just before `end` and returns
  // where they start; "0" for zero. Ten bytes for each word must be free
  // before `end`.
  char* decimal(char* end) const {
    WholeNumber rest = *this;
    char* start = end;
    do {
      std::uint32_t group = rest.divide(1000000000u);
      for (int i = 0; i < 9; ++i) {
        *--start = static_cast<char>('0' + group % 10);
        group /= 10;
      }
    } while (!rest.isZero());
    while (start + 1 < end && *start == '0') ++start;
    return start;
  }

 private:
  static std::size_t index(int i) { return static_cast<std::size_t>(i); }
  std::uint32_t word(int i) const { return i < size_ ? words_[index(i)] : 0; }
  void trim() {
    while (size_ > 0 && words_[index(size_ - 1)] == 0) --size_;
  }

  std::array<std::uint32_t, WORDS> words_{};
  int size_ = 0;
};

// A finite positive `value` as mantissa × 2^exponent, the mantissa below
// 2^digits and, but for subnormals, at least 2^(digits - 1).
template <typename T>
void binaryParts(T value, std::uint64_t& mantissa, int& exponent) {
  constexpr int DIGITS = std::numeric_limits<T>::digits;
  constexpr int LEAST = std::numeric_limits<T>::min_exponent - DIGITS;
  int power = 0;
  const T fraction = std::frexp(value, &power);
  mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, DIGITS));
  exponent = power - DIGITS;
  if (exponent < LEAST) {
    mantissa >>= LEAST - exponent;
    exponent = LEAST;
  }
}

template <typename T>
using WholeNumberFor = WholeNumber<std::is_same_v<T, float> ? 8 : 40>;

// The significant digits of a shortest text, d.ddd times 10^exponent.
struct ShortestDigits {
  char digits[24];
  int count = 0;
  int exponent = 0;
};

// `shortest` of the value mantissa × 2^binaryExponent in the shorter of
// the two forms to_chars chooses between. The fixed form of a whole number
// shows its exact digits, which are as many and nearer than the shortest
// digits followed by zeros: 2^60 -> "1152921504606846976", not
// "1152921504606847000". Built in one buffer: the C++ library's string
// operations are slow where this is needed.
template <typename T>
std::string shortestForm(bool negative, const ShortestDigits& shortest,
                         std::uint64_t mantissa, int binaryExponent) {
  const int count = shortest.count;
  const int exponent = shortest.exponent;
  const int size = exponent < 0 ? -exponent : exponent;
  const int scientificSize =
      count + (count > 1 ? 1 : 0) + 2 + (size >= 100 ? 3 : 2);
  char whole[400];
  char* const wholeEnd = whole + sizeof whole;
  const char* wholeStart = wholeEnd;
  int fixedSize = 0;
  if (exponent >= count - 1) {
    // A shortest text without a fraction is the value itself, a whole
    // number.
    WholeNumberFor<T> value(mantissa);
    if (binaryExponent >= 0) {
      value.shiftLeft(binaryExponent);
    } else {
      value.shiftRight(-binaryExponent);
    }
    wholeStart = value.decimal(wholeEnd);
    fixedSize = static_cast<int>(wholeEnd - wholeStart);
  } else if (exponent >= 0) {
    fixedSize = count + 1;
  } else {
    fixedSize = 1 - exponent + count;
  }

  char text[400];
  char* at = text;
  if (negative) *at++ = '-';
  const char* digit = shortest.digits;
  if (scientificSize < fixedSize) {
    *at++ = *digit++;
    if (count > 1) {
      *at++ = '.';
      for (int i = 1; i < count; ++i) *at++ = *digit++;
    }
    *at++ = 'e';
    *at++ = exponent < 0 ? '-' : '+';
    if (size >= 100) *at++ = static_cast<char>('0' + size / 100);
    *at++ = static_cast<char>('0' + size / 10 % 10);
    *at++ = static_cast<char>('0' + size % 10);
  } else if (exponent >= count - 1) {
    for (const char* c = wholeStart; c < wholeEnd; ++c) *at++ = *c;
  } else if (exponent >= 0) {
    for (int i = 0; i < count; ++i) {
      if (i == exponent + 1) *at++ = '.';
      *at++ = *digit++;
    }
  } else {
    *at++ = '0';
    *at++ = '.';
    for (int i = 0; i < -exponent - 1; ++i) *at++ = '0';
    for (int i = 0; i < count; ++i) *at++ = *digit++;
  }
  return std::string(text, static_cast<std::size_t>(at - text));
}

// The arithmetic of the digits, on whole numbers that fit in 64 bits and
// on WholeNumber.
inline void shiftLeft(std::uint64_t& x, int bits) { x <<= bits; }
inline void timesPowerOfTen(std::uint64_t& x, int power) {
  for (; power > 0; --power) x *= 10;
}
inline int compare(std::uint64_t a, std::uint64_t b) {
  return a < b ? -1 : a > b ? 1 : 0;
}
inline int takeDigit(std::uint64_t& r, std::uint64_t s) {
  const auto digit = static_cast<int>(r / s);
  r %= s;
  return digit;
}
inline std::uint64_t sum(std::uint64_t a, std::uint64_t b) { return a + b; }

template <int WORDS>
void shiftLeft(WholeNumber<WORDS>& x, int bits) {
  x.shiftLeft(bits);
}
template <int WORDS>
void timesPowerOfTen(WholeNumber<WORDS>& x, int power) {
  x.multiplyByPowerOfTen(power);
}
template <int WORDS>
int takeDigit(WholeNumber<WORDS>& r, const WholeNumber<WORDS>& s) {
  int digit = 0;
  while (compare(r, s) >= 0) {
    r.subtract(s);
    ++digit;
  }
  return digit;
}
template <int WORDS>
WholeNumber<WORDS> sum(WholeNumber<WORDS> a, const WholeNumber<WORDS>& b) {
  a.add(b);
  return a;
}

// The value r/s below 1 and the interval that reads back to it, from
// (r - low)/s to (r + high)/s (its ends too when `inclusive`), with the
// interval's top below 1 and above 1/10.
template <typename Number>
struct ScaledValue {
  Number r, s, high, low;
  bool inclusive;

  // Whether 10^power times the interval's top reaches 1.
  bool topReaches(int power) const {
    Number top = sum(r, high);
    timesPowerOfTen(top, power);
    const int order = compare(top, s);
    return inclusive ? order >= 0 : order > 0;
  }

  // The digits, taken one by one until the one taken or the next above it
  // lies inside the interval. When both lie inside, the nearer; the even
  // digit on a tie. The numbers stay below 20 s.
  void digits(ShortestDigits& taken) const {
    Number rest = r, above = high, below = low;
    for (;;) {
      timesPowerOfTen(rest, 1);
      timesPowerOfTen(above, 1);
      timesPowerOfTen(below, 1);
      const int digit = takeDigit(rest, s);
      const int againstLow = compare(rest, below);
      const int againstHigh = compare(sum(rest, above), s);
      const bool lowInside = inclusive ? againstLow <= 0 : againstLow < 0;
      const bool highInside = inclusive ? againstHigh >= 0 : againstHigh > 0;
      if (!lowInside && !highInside) {
        taken.digits[taken.count++] = static_cast<char>('0' + digit);
        continue;
      }
      bool up = highInside;
      if (lowInside && highInside) {
        const int order = compare(sum(rest, rest), s);
        up = order > 0 || (order == 0 && digit % 2 == 1);
      }
      taken.digits[taken.count++] =
          static_cast<char>('0' + digit + (up ? 1 : 0));
      // No trailing zeros.
      while (taken.count > 1 && taken.digits[taken.count - 1] == '0') {
        --taken.count;
      }
      return;
    }
  }
};

// The shortest digits of mantissa × 2^exponent.
template <typename Number>
ShortestDigits shortestDigits(std::uint64_t mantissa, int exponent,
                              bool unevenGaps) {
  // value = r / s; the interval's ends read back when the mantissa is even
  // (a decimal half way between two values reads as the even one); at a
  // power of two the gap to the value below is half the gap above.
  ScaledValue<Number> value{Number(mantissa), Number(1), Number(1), Number(1),
                            mantissa % 2 == 0};
  const int unevenShift = unevenGaps ? 1 : 0;
  if (exponent >= 0) {
    shiftLeft(value.r, exponent + 1 + unevenShift);
    shiftLeft(value.s, 1 + unevenShift);
    shiftLeft(value.high, exponent + unevenShift);
    shiftLeft(value.low, exponent);
  } else {
    shiftLeft(value.r, 1 + unevenShift);
    shiftLeft(value.s, 1 - exponent + unevenShift);
    shiftLeft(value.high, unevenShift);
  }
  // The power of ten k with the interval's top just under 10^k: first
  // from the value's binary order b (2^b <= value < 2^(b+1)) as
  // floor((b + 1) log10 2), which is k or one below, then set right.
  int order = exponent - 1;
  for (std::uint64_t rest = mantissa; rest != 0; rest >>= 1) ++order;
  int k = ((order + 1) * 315653) >> 20;
  if (k >= 0) {
    timesPowerOfTen(value.s, k);
  } else {
    timesPowerOfTen(value.r, -k);
    timesPowerOfTen(value.high, -k);
    timesPowerOfTen(value.low, -k);
  }
  while (value.topReaches(0)) {
    timesPowerOfTen(value.s, 1);
    ++k;
  }
  while (!value.topReaches(1)) {
    timesPowerOfTen(value.r, 1);
    timesPowerOfTen(value.high, 1);
    timesPowerOfTen(value.low, 1);
    --k;
  }
  ShortestDigits shortest;
  shortest.exponent = k - 1;
  if constexpr (!std::is_same_v<Number, std::uint64_t>) {
    if (value.s.below2To56()) {
      ScaledValue<std::uint64_t>{value.r.low64(), value.s.low64(),
                                 value.high.low64(), value.low.low64(),
                                 value.inclusive}
          .digits(shortest);
      return shortest;
    }
  }
  value.digits(shortest);
  return shortest;
}

// The shortest text of a finite or infinite `value`, or nan, without
// <charconv>, found in exact whole-number arithmetic (in 64 bits for the
// floats of everyday sizes).
template <typename T>
std::string shortestText(T value) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  const bool negative = std::signbit(value);
  if (value == 0) return negative ? "-0" : "0";
  const T magnitude = negative ? -value : value;
  constexpr int DIGITS = std::numeric_limits<T>::digits;
  constexpr int LEAST = std::numeric_limits<T>::min_exponent - DIGITS;
  std::uint64_t mantissa = 0;
  int exponent = 0;
  binaryParts(magnitude, mantissa, exponent);
  const bool unevenGaps =
      mantissa == std::uint64_t{1} << (DIGITS - 1) && exponent > LEAST;
  // A float from about 2^-29 to 2^48 keeps every number of its digits
  // below 2^64: r and s about 2^(2 - exponent) or 2^(26 + exponent), times
  // 10 at most twice over.
  const ShortestDigits shortest =
      std::is_same_v<T, float> && exponent >= -52 && exponent <= 24
          ? shortestDigits<std::uint64_t>(mantissa, exponent, unevenGaps)
          : shortestDigits<WholeNumberFor<T>>(mantissa, exponent, unevenGaps);
  return shortestForm<T>(negative, shortest, mantissa, exponent);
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
