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
  int textStart = 0;  // a literal's bytes: textSize bytes of Layout::bytes
  int textSize = 0;

  constexpr bool isData() const {
    return kind == DescriptorKind::kText || kind == DescriptorKind::kInteger ||
           kind == DescriptorKind::kReal;
  }
};

inline constexpr int MAX_DESCRIPTORS = 64;
inline constexpr int MAX_LITERAL_BYTES = 512;
inline constexpr int MAX_LAYOUT_NUMBER = 32767;

// A parsed layout. It owns the bytes of its literals, so it stands alone,
// whatever text it was parsed from.
struct Layout {
  std::array<Descriptor, MAX_DESCRIPTORS> descriptors{};
  int size = 0;
  std::array<char, MAX_LITERAL_BYTES> bytes{};  // the literals, one by one
  int bytesUsed = 0;

  constexpr std::string_view literal(const Descriptor& d) const {
    return {bytes.data() + d.textStart, static_cast<std::size_t>(d.textSize)};
  }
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

// The rules a layout text can break, each the message of its failure.
inline constexpr std::string_view TOO_MANY_DESCRIPTORS = "too many descriptors";
inline constexpr std::string_view LITERALS_TOO_LONG = "literals too long";
inline constexpr std::string_view COUNT_BELOW_1 =
    "a count or width must be at least 1";
inline constexpr std::string_view NUMBER_TOO_LARGE = "number too large";
inline constexpr std::string_view EXPECTED_COMMA_OR_CLOSE = "expected , or )";
inline constexpr std::string_view COUNTED_LITERAL = "a literal takes no count";
inline constexpr std::string_view UNTERMINATED_LITERAL = "unterminated literal";
inline constexpr std::string_view COUNTED_RECORD_DESCRIPTOR =
    "a record descriptor takes no count";
inline constexpr std::string_view EXPECTED_POINT = "expected . in Fw.d";
inline constexpr std::string_view EXPECTED_DECIMALS =
    "expected the decimals of Fw.d";
inline constexpr std::string_view EXPECTED_DESCRIPTOR = "expected a descriptor";
inline constexpr std::string_view EXPECTED_OPEN = "a layout begins with (";
inline constexpr std::string_view TEXT_AFTER_CLOSE = "text after the closing )";

struct LayoutParser {
  std::string_view text;
  int pos = 0;
  LayoutParse result{};

  constexpr int size() const { return static_cast<int>(text.size()); }
  constexpr bool fail(std::string_view why) {
    if (result.error.empty()) {
      result.error = why;
      result.errorColumn = pos;
    }
    return false;
  }
  constexpr void blanks() {
    while (pos < size() && text[pos] == ' ') ++pos;
  }
  constexpr int peek() {
    blanks();
    return pos < size() ? static_cast<unsigned char>(text[pos]) : -1;
  }
  static constexpr bool isDigit(int c) { return c >= '0' && c <= '9'; }
  // A decimal number, or -1 when none stands here.
  constexpr int number() {
    if (!isDigit(peek())) return -1;
    int value = 0;
    while (pos < size() && isDigit(text[pos])) {
      value = value * 10 + (text[pos] - '0');
      if (value > MAX_LAYOUT_NUMBER) value = MAX_LAYOUT_NUMBER + 1;
      ++pos;
    }
    return value;
  }
  constexpr bool add(const Descriptor& descriptor) {
    if (result.layout.size == MAX_DESCRIPTORS) {
      return fail(TOO_MANY_DESCRIPTORS);
    }
    result.layout.descriptors[result.layout.size++] = descriptor;
    return true;
  }
  // A literal descriptor holding `bytes`, copied into the layout.
  constexpr bool addLiteral(std::string_view bytes) {
    Layout& layout = result.layout;
    if (static_cast<int>(bytes.size()) > MAX_LITERAL_BYTES - layout.bytesUsed) {
      return fail(LITERALS_TOO_LONG);
    }
    Descriptor d{};
    d.kind = DescriptorKind::kLiteral;
    d.textStart = layout.bytesUsed;
    d.textSize = static_cast<int>(bytes.size());
    for (const char c : bytes) layout.bytes[layout.bytesUsed++] = c;
    return add(d);
  }
  constexpr bool positive(int value) {
    if (value < 1) return fail(COUNT_BELOW_1);
    if (value > MAX_LAYOUT_NUMBER) return fail(NUMBER_TOO_LARGE);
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
      return fail(EXPECTED_COMMA_OR_CLOSE);
    }
  }

  // One descriptor with its count, if any: a group, a literal, a record or
  // position descriptor, or a data descriptor.
  constexpr bool item(int depth) {
    const int count = number();
    const bool counted = count >= 0;
    if (counted && !positive(count)) return false;
    const int c = peek();
    if (c == '(') return group(depth, counted ? count : 1);
    if (c == '"') return counted ? fail(COUNTED_LITERAL) : quoted();
    if (c == '/' || c == '\\') {
      if (counted) return fail(COUNTED_RECORD_DESCRIPTOR);
      return record(c);
    }
    if (c == 'X') return skip(counted ? count : 1);
    if (c == 'F' && peekAfterF() == 'F') {
      return counted ? fail(COUNTED_LITERAL) : formFeed();
    }
    if (c == 'A' || c == 'I' || c == 'F') return data(c, counted ? count : 1);
    return fail(EXPECTED_DESCRIPTOR);
  }

  // n( ... ): the opening with its count, the list, the closing. The last
  // top-level group is the reversion point.
  constexpr bool group(int depth, int count) {
    ++pos;
    const int open = result.layout.size;
    Descriptor d{};
    d.kind = DescriptorKind::kGroupOpen;
    d.count = count;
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

  // "text": the bytes up to the next quote.
  constexpr bool quoted() {
    const int start = ++pos;
    while (pos < size() && text[pos] != '"') ++pos;
    if (pos == size()) return fail(UNTERMINATED_LITERAL);
    const std::string_view bytes = text.substr(start, pos - start);
    ++pos;
    return addLiteral(bytes);
  }

  // FF: the form-feed byte as a literal.
  constexpr int peekAfterF() {
    const int at = pos;
    ++pos;
    const int next = peek();
    pos = at;
    return next;
  }
  constexpr bool formFeed() {
    ++pos;
    peek();
    ++pos;
    return addLiteral("\f");
  }

  // / or \.
  constexpr bool record(int c) {
    ++pos;
    Descriptor d{};
    d.kind = c == '/' ? DescriptorKind::kSlash : DescriptorKind::kBackslash;
    return add(d);
  }

  // nX.
  constexpr bool skip(int count) {
    ++pos;
    Descriptor d{};
    d.kind = DescriptorKind::kSkip;
    d.count = count;
    return add(d);
  }

  // rA, rAw, rIw, rFw.d.
  constexpr bool data(int c, int repeat) {
    ++pos;
    Descriptor d{};
    d.count = repeat;
    if (c == 'A') {
      d.kind = DescriptorKind::kText;
      const int width = number();
      if (width >= 0 && !positive(width)) return false;
      d.width = width < 0 ? 0 : width;
      return add(d);
    }
    d.kind = c == 'I' ? DescriptorKind::kInteger : DescriptorKind::kReal;
    d.width = number();
    if (!positive(d.width)) return false;
    if (c == 'I') return add(d);
    if (peek() != '.') return fail(EXPECTED_POINT);
    ++pos;
    d.decimals = number();
    if (d.decimals < 0) return fail(EXPECTED_DECIMALS);
    if (d.decimals > MAX_LAYOUT_NUMBER) return fail(NUMBER_TOO_LARGE);
    return add(d);
  }

  constexpr LayoutParse parse() {
    if (peek() != '(') {
      fail(EXPECTED_OPEN);
      return result;
    }
    ++pos;
    if (!list(0)) return result;
    if (peek() != -1) {
      fail(TEXT_AFTER_CLOSE);
      return result;
    }
    Layout& layout = result.layout;
    for (int i = layout.reversion; i < layout.size; ++i) {
      if (layout.descriptors[i].isData()) layout.dataAfterReversion = true;
    }
    return result;
  }
};

// A malformed layout in the program's source stops the compilation here.
// The compiler names the rule broken (the function called) and the 1-based
// column of the text where the parse stopped (the subscript out of bounds).
constexpr int column_of_the_fault(int column) {
  constexpr int at_column[1] = {};
  return at_column[column];
}
constexpr int layout_breaks_rule_too_many_descriptors(int c) {
  return column_of_the_fault(c);
}
constexpr int layout_breaks_rule_literals_too_long(int c) {
  return column_of_the_fault(c);
}
constexpr int layout_breaks_rule_count_or_width_at_least_1(int c) {
  return column_of_the_fault(c);
}
constexpr int layout_breaks_rule_number_too_large(int c) {
  return column_of_the_fault(c);
}
constexpr int layout_breaks_rule_expected_comma_or_close(int c) {
  return column_of_the_fault(c);
}
constexpr int layout_breaks_rule_literal_takes_no_count(int c) {
  return column_of_the_fault(c);
}
constexpr int layout_breaks_rule_unterminated_literal(int c) {
  return column_of_the_fault(c);
}
constexpr int layout_breaks_rule_record_descriptor_takes_no_count(int c) {
  return column_of_the_fault(c);
}
constexpr int layout_breaks_rule_expected_point_in_Fw_d(int c) {
  return column_of_the_fault(c);
}
constexpr int layout_breaks_rule_expected_decimals_of_Fw_d(int c) {
  return column_of_the_fault(c);
}
constexpr int layout_breaks_rule_expected_a_descriptor(int c) {
  return column_of_the_fault(c);
}
constexpr int layout_breaks_rule_begins_with_open(int c) {
  return column_of_the_fault(c);
}
constexpr int layout_breaks_rule_text_after_closing(int c) {
  return column_of_the_fault(c);
}

constexpr int reportMalformed(const LayoutParse& parse) {
  const int c = parse.errorColumn + 1;
  const std::string_view e = parse.error;
  if (e == TOO_MANY_DESCRIPTORS)
    return layout_breaks_rule_too_many_descriptors(c);
  if (e == LITERALS_TOO_LONG) return layout_breaks_rule_literals_too_long(c);
  if (e == COUNT_BELOW_1) {
    return layout_breaks_rule_count_or_width_at_least_1(c);
  }
  if (e == NUMBER_TOO_LARGE) return layout_breaks_rule_number_too_large(c);
  if (e == EXPECTED_COMMA_OR_CLOSE) {
    return layout_breaks_rule_expected_comma_or_close(c);
  }
  if (e == COUNTED_LITERAL) return layout_breaks_rule_literal_takes_no_count(c);
  if (e == UNTERMINATED_LITERAL) {
    return layout_breaks_rule_unterminated_literal(c);
  }
  if (e == COUNTED_RECORD_DESCRIPTOR) {
    return layout_breaks_rule_record_descriptor_takes_no_count(c);
  }
  if (e == EXPECTED_POINT) return layout_breaks_rule_expected_point_in_Fw_d(c);
  if (e == EXPECTED_DECIMALS) {
    return layout_breaks_rule_expected_decimals_of_Fw_d(c);
  }
  if (e == EXPECTED_DESCRIPTOR)
    return layout_breaks_rule_expected_a_descriptor(c);
  if (e == EXPECTED_OPEN) return layout_breaks_rule_begins_with_open(c);
  return layout_breaks_rule_text_after_closing(c);
}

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

// A layout fixed in the program's source: a malformed one does not compile,
// and the compiler's message names the rule it breaks and the column.
consteval Layout layout(std::string_view text) {
  const LayoutParse parse = parseLayout(text);
  if (!parse.error.empty()) detail::reportMalformed(parse);
  return parse.layout;
}

}  // namespace kajiyama::records
