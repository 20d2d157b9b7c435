#include "encoding/euc_kr.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "encoding/ks_x_1001_table.h"

namespace kajiyama::encoding {

namespace {

bool isKsHigh(unsigned char byte) { return byte >= 0xA1 && byte <= 0xFE; }

// The character of the KS X 1001 code of the bytes first, second (both
// isKsHigh), or 0 where the code has none.
char16_t ksCharacter(unsigned char first, unsigned char second) {
  return detail::KS_X_1001_CHARACTERS[static_cast<std::size_t>(
      (first - 0xA1) * detail::KS_X_1001_ROW_LENGTH + (second - 0xA1))];
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The code point of a well-formed UTF-8 sequence of `length` bytes.
char32_t decodeUtf8(std::string_view sequence, std::size_t length) {
  const auto at = [&](std::size_t i) {
    return static_cast<char32_t>(static_cast<unsigned char>(sequence[i]));
  };
  constexpr char32_t LEAD_BITS[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t c = at(0) & LEAD_BITS[length];
  for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (at(i) & 0x3F);
  return c;
}

// A character and its KS X 1001 code (first byte << 8 | second byte).
struct KsCode {
  char16_t character;
  std::uint16_t code;
};

// The WON SIGN has no code of its own; it takes the full-width won's.
constexpr KsCode WON_SIGN{u'\u20A9', 0xA3DC};

// Every character of the table and the WON SIGN, by character, for UTF-8
// to EUC-KR. Ordered by a pass over all 16-bit values rather than by
// std::sort, which is not constexpr in every C++ library the program is
// built with.
constexpr auto KS_X_1001_BY_CHARACTER = [] {
  std::array<std::uint16_t, 0x10000> codeOf{};
  for (std::size_t i = 0; i < detail::KS_X_1001_CHARACTERS.size(); ++i) {
    if (detail::KS_X_1001_CHARACTERS[i] == 0) continue;
    const auto row = static_cast<std::uint16_t>(
        0xA1 + i / static_cast<std::size_t>(detail::KS_X_1001_ROW_LENGTH));
    const auto cell = static_cast<std::uint16_t>(
        0xA1 + i % static_cast<std::size_t>(detail::KS_X_1001_ROW_LENGTH));
    codeOf[detail::KS_X_1001_CHARACTERS[i]] =
        static_cast<std::uint16_t>(row << 8 | cell);
  }
  codeOf[WON_SIGN.character] = WON_SIGN.code;
  std::array<KsCode, detail::KS_X_1001_CHARACTER_COUNT + 1> codes{};
  std::size_t n = 0;
  for (std::size_t c = 1; c < codeOf.size(); ++c) {
    if (codeOf[c] != 0) codes[n++] = {static_cast<char16_t>(c), codeOf[c]};
  }
  return codes;
}();
// A character with two codes (or the WON SIGN in the table) would leave the
// last place empty.
static_assert(KS_X_1001_BY_CHARACTER.back().character != 0);

// Appends the EUC-KR bytes of the code point `c` (not ASCII); false if it
// has none. The C1 controls U+0080 to U+009F go out as the byte of the same
// value, which no pair uses; the tag characters U+E0000 to U+E007F carry no
// text of their own and are left out.
bool appendEucKr(std::string& out, char32_t c) {
  if (c <= 0x9F) {
    out += static_cast<char>(c);
    return true;
  }
  if (c >= 0xE0000 && c <= 0xE007F) return true;
  if (c > 0xFFFF) return false;
  const auto found = std::lower_bound(
      KS_X_1001_BY_CHARACTER.begin(), KS_X_1001_BY_CHARACTER.end(), c,
      [](KsCode code, char32_t wanted) { return code.character < wanted; });
  if (found == KS_X_1001_BY_CHARACTER.end() || found->character != c) {
    return false;
  }
  out += static_cast<char>(found->code >> 8);
  out += static_cast<char>(found->code & 0xFF);
  return true;
}

}  // namespace

std::size_t utf8SequenceLength(std::string_view bytes) {
  if (bytes.empty()) return 0;
  const auto at = [&](std::size_t i) {
    return static_cast<unsigned char>(bytes[i]);
  };
  const unsigned char lead = at(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  if (bytes.size() < length) return 0;
  if (at(1) < low || at(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (at(i) < 0x80 || at(i) > 0xBF) return 0;
  }
  return length;
}

bool isValidUtf8(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t length = utf8SequenceLength(bytes);
    if (length == 0) return false;
    bytes.remove_prefix(length);
  }
  return true;
}

std::string validUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    const std::size_t length = utf8SequenceLength(bytes);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      bytes.remove_prefix(1);
    } else {
      out += bytes.substr(0, length);
      bytes.remove_prefix(length);
    }
  }
  return out;
}

namespace {

// Converts `euc` leniently into `out`. With `held` set, a last high byte
// that is not the second byte of a converted pair goes into *held instead.
void convertLenient(std::string_view euc, std::string& out, std::string* held) {
  out.reserve(out.size() + euc.size() + euc.size() / 2);
  for (std::size_t i = 0; i < euc.size();) {
    const auto byte = static_cast<unsigned char>(euc[i]);
    if (i + 1 < euc.size() && isKsHigh(byte)) {
      const auto second = static_cast<unsigned char>(euc[i + 1]);
      if (isKsHigh(second)) {
        if (const char16_t c = ksCharacter(byte, second); c != 0) {
          appendUtf8(out, c);
          i += 2;
          continue;
        }
      }
    }
    if (held != nullptr && i + 1 == euc.size() && isKsHigh(byte)) {
      *held = euc.substr(i);
      return;
    }
    out += euc[i];
    ++i;
  }
}

}  // namespace

std::string eucKrToUtf8Lenient(std::string_view euc) {
  std::string out;
  convertLenient(euc, out, nullptr);
  return out;
}

std::string EucKrToUtf8Stream::convert(std::string_view piece) {
  std::string out;
  if (piece.empty()) return out;
  std::string bytes;
  bytes.swap(held_);
  bytes += piece;
  convertLenient(bytes, out, &held_);
  return out;
}

std::string EucKrToUtf8Stream::finish() {
  std::string out;
  out.swap(held_);
  return out;
}

Conversion eucKrToUtf8(std::string_view euc) {
  Conversion result;
  for (std::size_t i = 0; i < euc.size();) {
    const auto byte = static_cast<unsigned char>(euc[i]);
    if (byte < 0x80) {
      result.bytes += euc[i];
      ++i;
      continue;
    }
    if (i + 1 < euc.size() && isKsHigh(byte)) {
      const auto second = static_cast<unsigned char>(euc[i + 1]);
      const char16_t c = isKsHigh(second) ? ksCharacter(byte, second) : 0;
      if (c != 0) {
        appendUtf8(result.bytes, c);
        i += 2;
        continue;
      }
    }
    result.errorOffset = i;
    return result;
  }
  return result;
}

Conversion utf8ToEucKr(std::string_view utf8) {
  Conversion result;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t length = utf8SequenceLength(utf8.substr(i));
    if (length == 1) {
      result.bytes += utf8[i];
      ++i;
      continue;
    }
    if (length == 0 ||
        !appendEucKr(result.bytes, decodeUtf8(utf8.substr(i), length))) {
      result.errorOffset = i;
      return result;
    }
    i += length;
  }
  return result;
}

}  // namespace kajiyama::encoding
