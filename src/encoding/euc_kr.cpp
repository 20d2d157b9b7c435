#include "encoding/euc_kr.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <iconv.h>
#endif

#include <array>
#include <optional>

namespace kajiyama::encoding {

namespace {

bool isKsHigh(unsigned char byte) { return byte >= 0xA1 && byte <= 0xFE; }

// One character converted between the two encodings; false if it has no
// code in the target.
#if defined(_WIN32)
constexpr UINT EUC_KR_CODE_PAGE = 949;

class Converter {
 public:
  Converter(bool fromEucKr) : fromEucKr_(fromEucKr) {}
  bool valid() const { return true; }
  bool convert(std::string_view character, std::string& out) {
    const UINT from = fromEucKr_ ? EUC_KR_CODE_PAGE : CP_UTF8;
    const UINT to = fromEucKr_ ? CP_UTF8 : EUC_KR_CODE_PAGE;
    std::array<wchar_t, 4> wide{};
    const int wideLength =
        MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, character.data(),
                            static_cast<int>(character.size()), wide.data(),
                            static_cast<int>(wide.size()));
    if (wideLength <= 0) return false;
    std::array<char, 8> narrow{};
    BOOL defaultUsed = FALSE;
    const int narrowLength =
        WideCharToMultiByte(to, 0, wide.data(), wideLength, narrow.data(),
                            static_cast<int>(narrow.size()), nullptr,
                            to == CP_UTF8 ? nullptr : &defaultUsed);
    if (narrowLength <= 0 || defaultUsed) return false;
    // Code page 949 is a superset of EUC-KR: keep to the KS X 1001 pairs.
    if (!fromEucKr_ && (narrowLength != 2 ||
                        !isKsHigh(static_cast<unsigned char>(narrow[0])) ||
                        !isKsHigh(static_cast<unsigned char>(narrow[1])))) {
      return false;
    }
    out.append(narrow.data(), static_cast<std::size_t>(narrowLength));
    return true;
  }

 private:
  bool fromEucKr_;
};
#else
class Converter {
 public:
  explicit Converter(bool fromEucKr)
      : descriptor_(fromEucKr ? iconv_open("UTF-8", "EUC-KR")
                              : iconv_open("EUC-KR", "UTF-8")) {}
  ~Converter() {
    if (valid()) iconv_close(descriptor_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool valid() const { return descriptor_ != reinterpret_cast<iconv_t>(-1); }

  bool convert(std::string_view character, std::string& out) {
    if (!valid()) return false;
    std::array<char, 8> input{};
    character.copy(input.data(), input.size());
    std::array<char, 8> output{};
    char* in = input.data();
    std::size_t inLeft = character.size();
    char* outPos = output.data();
    std::size_t outLeft = output.size();
    iconv(descriptor_, nullptr, nullptr, nullptr, nullptr);
    if (iconv(descriptor_, &in, &inLeft, &outPos, &outLeft) ==
            static_cast<std::size_t>(-1) ||
        inLeft != 0) {
      return false;
    }
    out.append(output.data(), static_cast<std::size_t>(outPos - output.data()));
    return true;
  }

 private:
  iconv_t descriptor_;
};
#endif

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
  // Opened at the first pair: most console lines have none.
  std::optional<Converter> converter;
  for (std::size_t i = 0; i < euc.size();) {
    const auto byte = static_cast<unsigned char>(euc[i]);
    if (i + 1 < euc.size() && isKsHigh(byte) &&
        isKsHigh(static_cast<unsigned char>(euc[i + 1]))) {
      if (!converter) converter.emplace(true);
      if (converter->convert(euc.substr(i, 2), out)) {
        i += 2;
        continue;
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
  Converter converter(true);
  for (std::size_t i = 0; i < euc.size();) {
    const auto byte = static_cast<unsigned char>(euc[i]);
    if (byte < 0x80) {
      result.bytes += euc[i];
      ++i;
      continue;
    }
    if (i + 1 < euc.size() && isKsHigh(byte) &&
        isKsHigh(static_cast<unsigned char>(euc[i + 1])) &&
        converter.convert(euc.substr(i, 2), result.bytes)) {
      i += 2;
      continue;
    }
    result.errorOffset = i;
    return result;
  }
  return result;
}

Conversion utf8ToEucKr(std::string_view utf8) {
  Conversion result;
  Converter converter(false);
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t length = utf8SequenceLength(utf8.substr(i));
    if (length == 1) {
      result.bytes += utf8[i];
      ++i;
      continue;
    }
    if (length == 0 ||
        !converter.convert(utf8.substr(i, length), result.bytes)) {
      result.errorOffset = i;
      return result;
    }
    i += length;
  }
  return result;
}

}  // namespace kajiyama::encoding
