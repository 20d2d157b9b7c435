// What a record being read offers its fields: the next byte and a step past
// it, up to the record's end.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstring>

namespace kajiyama::records {

// peek() is the next byte (0..255), or RECORD_END at the record's end
// (its LF, or the end of the file's last line); take() moves past the byte
// that peek() returned and must not be called at the record's end.
template <class Source>
concept RecordSource = requires(Source& source) {
  { source.peek() } -> std::same_as<int>;
  source.take();
};
inline constexpr int RECORD_END = -1;

// The bytes of a record that lie in memory, up to its LF or to `end`: a
// record source that never needs more bytes.
struct BufferedBytes {
  const char* pos;
  const char* end;
  int peek() const {
    if (pos == end) return RECORD_END;
    const unsigned char byte = static_cast<unsigned char>(*pos);
    return byte == '\n' ? RECORD_END : byte;
  }
  void take() { ++pos; }
  // Passes over up to `bytes` bytes, never past the record's end: what nX
  // does, with one search for the LF in place of a test of every byte.
  void skip(int bytes) {
    std::size_t ahead = static_cast<std::size_t>(end - pos);
    if (static_cast<std::size_t>(bytes) < ahead) {
      ahead = static_cast<std::size_t>(bytes);
    }
    const void* lineEnd = std::memchr(pos, '\n', ahead);
    pos = lineEnd != nullptr ? static_cast<const char*>(lineEnd) : pos + ahead;
  }
};

}  // namespace kajiyama::records
