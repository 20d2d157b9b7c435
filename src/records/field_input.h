// Input editing of one numeric field: collection of the field's bytes from a
// record, then I or F conversion of the collected text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "records/failures.h"
#include "records/record_source.h"

namespace kajiyama::records {

// Numeric field collection: takes up to `width` bytes from `source` and
// appends the field text to `text`.
//   - the record's end, a CR or an LF ends the field; it is not taken;
//   - a comma ends the field; it is taken;
//   - a blank or a TAB is dropped;
//   - a 0 before any byte has gone into the text is dropped;
//   - every other byte goes into the text.
// "1 2 .5" gives "12.5"; "  12,3" gives "12" and leaves the source at "3".
template <RecordSource Source, class Text = std::string>
void collectNumericField(Source& source, int width, Text& text) {
  for (int i = 0; i < width; ++i) {
    const int byte = source.peek();
    if (byte == RECORD_END || byte == '\r' || byte == '\n') return;
    source.take();
    if (byte == ',') return;
    if (byte == ' ' || byte == '\t') continue;
    if (byte == '0' && text.empty()) continue;
    text.push_back(static_cast<char>(byte));
  }
}

// The same collection from `width` bytes at `bytes`, all of them in memory
// and none past the record's end unless an LF ends the record first, into
// `text`, which has room for `width` bytes.
struct CollectedField {
  std::size_t taken = 0;   // bytes taken from `bytes`
  std::size_t length = 0;  // bytes of the field text
};
inline CollectedField collectNumericField(const char* bytes, int width,
                                          char* text) {
  const std::size_t count = static_cast<std::size_t>(width);
  std::size_t length = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char byte = bytes[i];
    // Every byte that needs a decision of its own lies at or below '0'.
    if (static_cast<unsigned char>(byte) > '0') {
      text[length++] = byte;
      continue;
    }
    if (byte == '\n' || byte == '\r') return {i, length};
    if (byte == ',') return {i + 1, length};
    if (byte == ' ' || byte == '\t') continue;
    if (byte == '0' && length == 0) continue;
    text[length++] = byte;
  }
  return {count, length};
}

// The text of a numeric field up to N bytes wide, kept in place.
template <std::size_t N>
class FieldText {
 public:
  void push_back(char byte) { bytes_[size_++] = byte; }
  bool empty() const { return size_ == 0; }
  std::string_view view() const { return {bytes_, size_}; }

 private:
  char bytes_[N];
  std::size_t size_ = 0;
};

struct IntegerField {
  int32_t value = 0;
  Failure failure = Failure::kNone;
};

struct RealField {
  float value = 0.0f;
  Failure failure = Failure::kNone;
};

// I conversion of a collected field text: an optional sign and decimal
// digits, or base#digits (base 2 to 36, "#" alone meaning 16). Empty text
// or a sign alone is 0.
//   "123" -> 123   "-7" -> -7   "16#FF" -> 255   "#ff" -> 255   "" -> 0
//   "12a" -> F6101   "2147483648" -> F6100   "2#1#1" -> F6302   "37#1" -> F6303
IntegerField convertInteger(std::string_view text);

// F conversion of a collected field text with `decimals` implied decimals.
// A text without a point is divided by 10^decimals, exponent or not. At
// most 18 significant digits are used. The number is rounded to double,
// then to single.
//   decimals 1: "123" -> 12.3   "12.3" -> 12.3   "1.5+3" -> 1500
//               "" -> 0   "-" -> 0 (not -0)   "." -> 0
//               "12a3" -> F6103   "..5" -> F6102   "1.E39" -> F6104
//               "1E39" -> 1E38 (no point: divided by 10 all the same)
RealField convertReal(std::string_view text, int decimals);

// F input of consecutive fields of `width` bytes from `bytes`, all of them
// in memory up to `end`, each in one pass: collection and conversion at
// once, with the value that collectNumericField and convertReal give. Only
// a plain field is read so: blanks and TABs, an optional sign, up to 18
// digits with at most one point, at least one digit, then blanks and TABs.
// Converts up to `count` fields into `values` and returns how many; it stops
// at the first field that is not plain (a comma, a CR or LF, an exponent, a
// letter, a second point, a blank between digits, no digit at all), lies
// beyond the single range, or does not lie whole before `end`, and leaves
// its value as it was: the caller reads that one the general way. Fields of
// up to 8 bytes written as the data files write them, blanks, digits and the
// point where `decimals` puts it ("  12.6" under F6.1), are read a word at a
// time while 8 bytes lie before `end`; the others byte by byte.
//   width 6, decimals 1: "  12.3" -> 12.3   "  -4.5" -> -4.5   "   123" -> 12.3
//                        "  12,3", "  12a3", "1 2 .5", "      " -> stop
int convertPlainRealFields(const char* bytes, const char* end, int width,
                           int decimals, float* values, int count);

}  // namespace kajiyama::records
