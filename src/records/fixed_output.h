// The F output rule: a single-precision value as the w bytes of an Fw.d field.
#pragma once

#include <cstddef>
#include <string>

namespace kajiyama::records {

// Writes exactly `width` bytes at `out`: the text of `value` with
// `decimals` decimals by the F output rule, right-justified with blanks, or
// `width` asterisks when the text is longer than the field.
//
// There is no zero in front of the point, a value that rounds to zero has no
// minus sign, and a halfway value rounds away from zero:
//   0.5f      F9.2 -> "      .50"     0.0f      F9.2 -> "      .00"
//   -0.006f   F9.2 -> "     -.01"     -0.004f   F9.2 -> "      .00"
//   0.125f    F9.2 -> "      .13"     2.675f    F9.2 -> "     2.67"
//   123456.78f F9.2 -> "123456.80"   (8th and later digits print as 0)
//   10000.0f  F7.2 -> "*******"
// Preconditions: width >= 1, decimals >= 0.
void writeFixedField(char* out, float value, int width, int decimals);

// Bytes after a field that writeFixedFieldsInRoom may overwrite.
inline constexpr std::size_t FIELD_SCRATCH_BYTES = 16;

// `count` fields side by side, one for each of `values`, each the same as
// writeFixedField's, written with wide stores that may also overwrite the
// FIELD_SCRATCH_BYTES bytes after the last with bytes of no meaning: for a
// record buffer that has that room and fills it afterwards or ignores it.
// The bytes before `out` are left as they are.
void writeFixedFieldsInRoom(char* out, const float* values, int count,
                            int width, int decimals);

// The same rule spelled out step by step on the 16-significant-digit decimal
// form of the value. writeFixedField must agree with it for every value;
// tests compare the two.
void writeFixedFieldByDigits(char* out, float value, int width, int decimals);

// The field appended to `out`.
inline void appendFixedField(std::string& out, float value, int width,
                             int decimals) {
  const std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(width));
  writeFixedField(out.data() + at, value, width, decimals);
}
inline void appendFixedFieldByDigits(std::string& out, float value, int width,
                                     int decimals) {
  const std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(width));
  writeFixedFieldByDigits(out.data() + at, value, width, decimals);
}

}  // namespace kajiyama::records
