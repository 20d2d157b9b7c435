// Layouts: lists of field descriptors written in the notation of the records,
// such as (6X,A5,13F9.2), parsed once into descriptors.
#pragma once

#include <array>
#include <string_view>

namespace kajiyama::records {

enum class DescriptorKind : unsigned char {
  kLiteral,     // "text" or FF: bytes written as they stand
  kSkip,        // nX: n columns right on output, n bytes skipped on input
  kSlash,       // /: the record ends, the next one begins
  kBackslash,   // \: the record open at the end of the statement stays open
  kGroupOpen,   // n( : repeat count in `count`, its ) at `partner`
  kGroupClose,  // )  : its n( at `partner`
  kText,        // A or Aw (width 0: the item's length)
  kInteger,     // Iw
  kReal,        // Fw.d
};

struct Descriptor {
  DescriptorKind kind = DescriptorKind::kLiteral;
  int count = 1;  // repeat count of a data descriptor or group; n of nX
  int width = 0;
  int decimals = 0;
  int partner = 0;
  std::string_view text;  // the bytes of a literal

  constexpr bool isData() const {
    return kind == DescriptorKind::kText || kind == DescriptorKind::kInteger ||
           kind == DescriptorKind::kReal;
  }
};

inline constexpr int MAX_DESCRIPTORS = 64;
inline constexpr int MAX_LAYOUT_NUMBER = 32767;

struct Layout {
  std::array<Descriptor, MAX_DESCRIPTORS> descriptors{};
  int size = 0;
  // Where the walk resumes when the layout is used up while items remain:
  // the opening of the last top-level group, or 0, the start.
  int reversion = 0;
  // Whether a data descriptor stands at or after the reversion point, so that
  // a reverted walk can ever serve another item.
  bool dataAfterReversion = false;
};

struct LayoutParse {
  Layout layout;
  std::string_view error;  // empty when the text is a well-formed layout
  int errorColumn = 0;     // 0-based position in the text where it failed
};

namespace detail {

struct LayoutParser {
  std::string_view text;
  int pos = 0;
  LayoutParse result{};

  constexpr bool fail(std::string_view why) {
    if (result.error.empty()) {
      result.error = why;
      result.errorColumn = pos;
    }
    return false;
  }
  constexpr void blanks() {
    while (pos < static_cast<int>(text.size()) && text[pos] == ' ') ++pos;
  }
  constexpr int peek() {
    blanks();
    return pos < static_cast<int>(text.size())
               ? static_cast<unsigned char>(text[pos])
               : -1;
  }
  constexpr bool isDigit(int c) { return c >= '0' && c <= '9'; }
  // A decimal number, or -1 when none stands here.
  constexpr int number() {
    if (!isDigit(peek())) return -1;
    int value = 0;
    while (pos < static_cast<int>(text.size()) && isDigit(text[pos])) {
      value = value * 10 + (text[pos] - '0');
      if (value > MAX_LAYOUT_NUMBER) value = MAX_LAYOUT_NUMBER + 1;
      ++pos;
    }
    return value;
  }
  constexpr bool add(const Descriptor& descriptor) {
    if (result.layout.size == MAX_DESCRIPTORS) {
      return fail("too many descriptors");
    }
    result.layout.descriptors[result.layout.size++] = descriptor;
    return true;
  }
  constexpr bool positive(int value) {
    if (value < 1) return fail("a count or width must be at least 1");
    if (value > MAX_LAYOUT_NUMBER) return fail("number too large");
    return true;
  }

  // item { , item } )
  constexpr bool list(int depth) {
    for (;;) {
      if (!item(depth)) return false;
      const int c = peek();
      if (c == ',') {
        ++pos;
        continue;
      }
      if (c == ')') {
        ++pos;
        return true;
      }
      return fail("expected , or )");
    }
  }

  constexpr bool item(int depth) {
    const int count = number();
    const bool counted = count >= 0;
    if (counted && !positive(count)) return false;
    const int c = peek();
    Descriptor d{};
    d.count = counted ? count : 1;
    if (c == '(') {
      ++pos;
      const int open = result.layout.size;
      d.kind = DescriptorKind::kGroupOpen;
      if (!add(d)) return false;
      if (depth == 0) result.layout.reversion = open;
      if (!list(depth + 1)) return false;
      Descriptor close{};
      close.kind = DescriptorKind::kGroupClose;
      close.partner = open;
      if (!add(close)) return false;
      result.layout.descriptors[open].partner = result.layout.size - 1;
      return true;
    }
    if (c == '"') {
      if (counted) return fail("a literal takes no count");
      const int start = ++pos;
      while (pos < static_cast<int>(text.size()) && text[pos] != '"') ++pos;
      if (pos == static_cast<int>(text.size())) {
        return fail("unterminated literal");
      }
      d.kind = DescriptorKind::kLiteral;
      d.text = text.substr(start, pos - start);
      ++pos;
      return add(d);
    }
    if (c == '/' || c == '\\') {
      if (counted) return fail("a record descriptor takes no count");
      ++pos;
      d.kind = c == '/' ? DescriptorKind::kSlash : DescriptorKind::kBackslash;
      return add(d);
    }
    if (c == 'X') {
      ++pos;
      d.kind = DescriptorKind::kSkip;
      return add(d);
    }
    if (c == 'A') {
      ++pos;
      d.kind = DescriptorKind::kText;
      const int width = number();
      if (width >= 0 && !positive(width)) return false;
      d.width = width < 0 ? 0 : width;
      return add(d);
    }
    if (c == 'I') {
      ++pos;
      d.kind = DescriptorKind::kInteger;
      d.width = number();
      if (!positive(d.width)) return false;
      return add(d);
    }
    if (c == 'F') {
      ++pos;
      if (peek() == 'F') {
        if (counted) return fail("a literal takes no count");
        ++pos;
        d.kind = DescriptorKind::kLiteral;
        d.text = "\f";
        return add(d);
      }
      d.kind = DescriptorKind::kReal;
      d.width = number();
      if (!positive(d.width)) return false;
      if (peek() != '.') return fail("expected . in Fw.d");
      ++pos;
      d.decimals = number();
      if (d.decimals < 0) return fail("expected the decimals of Fw.d");
      if (d.decimals > MAX_LAYOUT_NUMBER) return fail("number too large");
      return add(d);
    }
    return fail("expected a descriptor");
  }

  constexpr LayoutParse parse() {
    if (peek() != '(') {
      fail("a layout begins with (");
      return result;
    }
    ++pos;
    if (!list(0)) return result;
    if (peek() != -1) {
      fail("text after the closing )");
      return result;
    }
    Layout& layout = result.layout;
    for (int i = layout.reversion; i < layout.size; ++i) {
      if (layout.descriptors[i].isData()) layout.dataAfterReversion = true;
    }
    return result;
  }
};

}  // namespace detail

// Parses a layout written in the notation of the records:
//   (6X,A5,13F9.2)                      six blanks, a text, thirteen reals
//   (5X,124("-"),/,6X,"MEAN ",13F9.2)   reverts to the group 124("-")
//   (FF,/,/)                            the form-feed byte, two empty records
// Blanks between descriptors are ignored; commas are required between them.
constexpr LayoutParse parseLayout(std::string_view text) {
  detail::LayoutParser parser{text};
  return parser.parse();
}

// A layout fixed in the program's source: a malformed one does not compile.
consteval Layout layout(std::string_view text) {
  const LayoutParse parse = parseLayout(text);
  if (!parse.error.empty()) throw "malformed layout";
  return parse.layout;
}

}  // namespace kajiyama::records
