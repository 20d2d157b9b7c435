// EUC-KR (KS X 1001) and UTF-8: the console texts, the report and the input
// data file are EUC-KR bytes; terminals, spreadsheets and editors of today
// mostly speak UTF-8.
//
// A KS X 1001 character is two bytes, each 0xA1 to 0xFE; every byte below
// 0x80 is ASCII. Nothing here keeps state between calls, so every function
// may be called from several threads at once.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kajiyama::encoding {

// Where a strict conversion stopped.
inline constexpr std::size_t CONVERTED = static_cast<std::size_t>(-1);

struct Conversion {
  std::string bytes;                    // what was converted, up to the stop
  std::size_t errorOffset = CONVERTED;  // offset in the input of the first
                                        // character that has no code
  bool ok() const { return errorOffset == CONVERTED; }
};

// EUC-KR to UTF-8 for showing: every pair that is a KS X 1001 character is
// converted, every other byte (ASCII, a control byte, a lone or invalid
// high byte) goes out as it is.
//   "\xC0\xD4\xB7\xC2" -> "입력"    "A\xFF" -> "A\xFF"
std::string eucKrToUtf8Lenient(std::string_view euc);

// eucKrToUtf8Lenient for bytes that come in pieces, such as the writes of
// a console: a last high byte that may begin a pair with the first byte of
// the next piece is held back until that piece, or until finish().
//   convert("A\xC0") -> "A"    convert("\xD4B") -> "입B"
//   convert("\xC0") -> ""       finish() -> "\xC0"
// One object per stream; unlike the functions here it keeps state.
class EucKrToUtf8Stream {
 public:
  std::string convert(std::string_view piece);
  // The held byte as it is; nothing is held afterwards.
  std::string finish();
  bool holding() const { return !held_.empty(); }

 private:
  std::string held_;
};

// EUC-KR to UTF-8, stopping at the first byte that does not start a valid
// character.
Conversion eucKrToUtf8(std::string_view euc);

// UTF-8 to EUC-KR, stopping at the first character that is not valid UTF-8
// or has no KS X 1001 code (errorOffset is its first byte).
//   "입력" -> "\xC0\xD4\xB7\xC2"    "A😀" -> "A", errorOffset 1
Conversion utf8ToEucKr(std::string_view utf8);

// Whether `bytes` is well-formed UTF-8 (shortest forms, no surrogates).
bool isValidUtf8(std::string_view bytes);

// The length in bytes of the UTF-8 sequence starting at `bytes[0]`, or 0 if
// no well-formed sequence starts there.
std::size_t utf8SequenceLength(std::string_view bytes);

// `bytes` as well-formed UTF-8: every well-formed sequence as it is, and
// each byte that is no part of one as U+FFFD (EF BF BD), one per byte.
//   "A\xFF" -> "A\uFFFD"    "\xE2\x82!" -> "\uFFFD\uFFFD!"    "한" -> "한"
std::string validUtf8(std::string_view bytes);

}  // namespace kajiyama::encoding
