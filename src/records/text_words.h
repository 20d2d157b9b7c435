// Eight bytes of record text as one 64-bit word, the first byte lowest,
// whatever the machine's byte order: F input tests and F output writes
// fields a word at a time.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace kajiyama::records {

// The 8 bytes at `at`, the first one in the word's lowest byte.
inline std::uint64_t loadTextWord(const char* at) {
  std::uint64_t word = 0;
  std::memcpy(&word, at, sizeof word);
  if constexpr (std::endian::native == std::endian::big) {
    word = __builtin_bswap64(word);
  }
  return word;
}

// Stores `word` as the 8 bytes at `at`, its lowest byte first.
inline void storeTextWord(char* at, std::uint64_t word) {
  if constexpr (std::endian::native == std::endian::big) {
    word = __builtin_bswap64(word);
  }
  std::memcpy(at, &word, sizeof word);
}

}  // namespace kajiyama::records
