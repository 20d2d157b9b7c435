/*
 * Checks that a document is well-formed within a subset of XML and gathers the content of its
 * "text" elements. readXml first verifies the bytes and unifies the line ends, then Reader
 * descends through the elements by recursion. Reader's methods share the position at_, and a false
 * return unwinds the descent after a problem, of which the first is kept. Byte numbers in Reader's
 * messages count in the normalised text, those of readXml in the original.
 */
#include "batch/support/xml_view.h"

#include <cstdint>
#include <set>

namespace kajiyama::testing {

namespace {

// The code point of the UTF-8 sequence at `at`, and its length; length 0
// for bytes that are not well-formed UTF-8 (overlong, surrogate, cut short,
// above U+10FFFF).
struct Decoded {
  std::uint32_t point = 0;
  std::size_t length = 0;
};

// `at` must lie inside `bytes`, since the lead byte is read without a test.
Decoded decode(std::string_view bytes, std::size_t at) {
  const auto byte = [&](std::size_t i) {
    return static_cast<unsigned char>(bytes[i]);
  };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  std::uint32_t point = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    point = lead & 0x1Fu;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    point = lead & 0x0Fu;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    point = lead & 0x07u;
  } else {
    return {};
  }
  // The length must be tested before the loop, which reads the following bytes unchecked.
  if (at + length > bytes.size()) return {};
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return {};
    point = (point << 6) | (byte(at + i) & 0x3Fu);
  }
  // Indexed by length: the smallest code point that needs so many bytes. C0 80 decodes to 0, below
  // 0x80, and is refused as overlong.
  constexpr std::uint32_t SHORTEST[] = {0, 0, 0x80, 0x800, 0x10000};
  if (point < SHORTEST[length] || point > 0x10FFFF ||
      (point >= 0xD800 && point <= 0xDFFF)) {
    return {};
  }
  return {point, length};
}

// Char ::= #x9 | #xA | #xD | [#x20-#xD7FF] | [#xE000-#xFFFD] |
//          [#x10000-#x10FFFF]
bool isXmlChar(std::uint32_t point) {
  return point == 0x9 || point == 0xA || point == 0xD ||
         (point >= 0x20 && point <= 0xD7FF) ||
         (point >= 0xE000 && point <= 0xFFFD) ||
         (point >= 0x10000 && point <= 0x10FFFF);
}

// The reverse of decode, for a point that isXmlChar has accepted: 0xE9 becomes C3 A9.
void appendUtf8(std::string& out, std::uint32_t point) {
  if (point < 0x80) {
    out += static_cast<char>(point);
  } else if (point < 0x800) {
    out += static_cast<char>(0xC0 | (point >> 6));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    out += static_cast<char>(0xE0 | (point >> 12));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (point >> 18));
    out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  }
}

// CR is not listed because readXml has already turned it into LF; one written as a reference goes
// straight into the content and is not tested here.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Bytes from 0x80 up count as name characters, so a multi-byte letter stays whole. The first
// character is held to no other rule than the rest.
bool isNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ':' ||
         c == '.' || static_cast<unsigned char>(c) >= 0x80;
}

class Reader {
 public:
  explicit Reader(std::string text) : text_(std::move(text)) {}

  XmlView read() {
    // The declaration counts only at byte 0 and its inside is not examined. After a blank,
    // element() meets its "<?" and reports a < that starts no tag.
    if (text_.compare(0, 5, "<?xml") == 0) {
      const std::size_t end = text_.find("?>");
      if (end == std::string::npos) return fail("the XML declaration is open");
      at_ = end + 2;
    }
    skipSpace();
    // After a problem the view still holds the texts of the elements closed before it, so callers
    // must look at `problem` first.
    if (!element()) return view_;
    skipSpace();
    if (at_ != text_.size()) return fail("something after the root element");
    return view_;
  }

 private:
  XmlView fail(const std::string& why) {
    if (view_.problem.empty()) {
      view_.problem = why + " at byte " + std::to_string(at_);
    }
    return view_;
  }
  bool failed(const std::string& why) {
    fail(why);
    return false;
  }

  bool more() const { return at_ < text_.size(); }
  bool startsWith(std::string_view what) const {
    // At the end of the text this compares with an empty string and gives false, so callers need
    // no test of their own.
    return text_.compare(at_, what.size(), what) == 0;
  }
  std::size_t skipSpace() {
    const std::size_t start = at_;
    while (more() && isSpace(text_[at_])) ++at_;
    return at_ - start;
  }
  std::string name() {
    const std::size_t start = at_;
    while (more() && isNameChar(text_[at_])) ++at_;
    return text_.substr(start, at_ - start);
  }

  // After '&': a reference, resolved into `out`.
  bool reference(std::string& out) {
    const std::size_t end = text_.find(';', at_);
    if (end == std::string::npos) return failed("a & without its ;");
    const std::string body = text_.substr(at_, end - at_);
    // The position moves past the ; before the body is judged, so the byte number of a bad
    // reference points just behind it.
    at_ = end + 1;
    if (body == "amp") {
      out += '&';
    } else if (body == "lt") {
      out += '<';
    } else if (body == "gt") {
      out += '>';
    } else if (body == "quot") {
      out += '"';
    } else if (body == "apos") {
      out += '\'';
    } else if (body.size() > 1 && body[0] == '#') {
      const bool hex = body[1] == 'x';
      const std::string digits = body.substr(hex ? 2 : 1);
      // Eight digits at most keep `point` within 32 bits in either base. "#x41" gives 4 * 16 + 1 =
      // 65, the letter A.
      if (digits.empty() || digits.size() > 8) {
        return failed("a malformed character reference &" + body + ";");
      }
      std::uint32_t point = 0;
      for (const char c : digits) {
        std::uint32_t digit = 0;
        if (c >= '0' && c <= '9') {
          digit = static_cast<std::uint32_t>(c - '0');
        } else if (hex && c >= 'a' && c <= 'f') {
          digit = static_cast<std::uint32_t>(c - 'a' + 10);
        } else if (hex && c >= 'A' && c <= 'F') {
          digit = static_cast<std::uint32_t>(c - 'A' + 10);
        } else {
          return failed("a malformed character reference &" + body + ";");
        }
        point = point * (hex ? 16 : 10) + digit;
      }
      if (!isXmlChar(point)) {
        return failed("a reference to a character XML has no place for &" +
                      body + ";");
      }
      appendUtf8(out, point);
    } else {
      return failed("an unknown entity &" + body + ";");
    }
    return true;
  }

  bool attributes() {
    std::set<std::string> names;
    for (;;) {
      const std::size_t spaces = skipSpace();
      // The closing characters are left unread, so that element() can tell an empty element from
      // an open one. Blanks are required only before a further attribute.
      if (startsWith("/>") || startsWith(">")) return true;
      if (spaces == 0) return failed("no blank before an attribute");
      const std::string attribute = name();
      if (attribute.empty()) return failed("a tag that does not close");
      if (!names.insert(attribute).second) {
        return failed("the attribute " + attribute + " twice");
      }
      skipSpace();
      if (!startsWith("=")) return failed("an attribute without =");
      ++at_;
      skipSpace();
      if (!more() || (text_[at_] != '"' && text_[at_] != '\'')) {
        return failed("an attribute value without quotes");
      }
      const char quote = text_[at_++];
      std::string value;
      while (more() && text_[at_] != quote) {
        const char c = text_[at_++];
        if (c == '<') return failed("a < in an attribute value");
        // A resolved character is not tested again, so &quot; does not end the value and &lt; is
        // not refused.
        if (c == '&') {
          if (!reference(value)) return false;
        } else {
          value += c;
        }
      }
      if (!more()) return failed("an attribute value that does not close");
      ++at_;
    }
  }

  bool element() {
    if (!startsWith("<")) return failed("no element");
    ++at_;
    const std::string tag = name();
    if (tag.empty()) return failed("a < that starts no tag");
    if (!attributes()) return false;
    if (startsWith("/>")) {
      at_ += 2;
      // An empty element adds an empty string, so that it still counts among the texts.
      if (tag == "text") view_.texts.emplace_back();
      return true;
    }
    ++at_;  // '>'
    // Holds this element's own characters only, as a child collects its own:
    // <text>a<b>c</b>d</text> gives "ad". A text is added when its element closes, an inner one
    // before the outer.
    std::string content;
    for (;;) {
      if (!more()) return failed("<" + tag + "> is not closed");
      if (startsWith("</")) {
        at_ += 2;
        if (name() != tag) return failed("</...> does not close <" + tag + ">");
        skipSpace();
        if (!startsWith(">")) return failed("an end tag that does not close");
        ++at_;
        if (tag == "text") view_.texts.push_back(content);
        return true;
      }
      // This test and the one for "</" must come before the bare "<", which would match them as
      // well.
      if (startsWith("<!") || startsWith("<?")) {
        return failed("a comment, CDATA or instruction (not read here)");
      }
      if (startsWith("<")) {
        if (!element()) return false;
        continue;
      }
      // Only the literal sequence is refused: in "]]&gt;" the reference is taken in one step and
      // passes.
      if (startsWith("]]>")) return failed("]]> in text");
      const char c = text_[at_++];
      if (c == '&') {
        if (!reference(content)) return false;
      } else {
        content += c;
      }
    }
  }

  std::string text_;
  std::size_t at_ = 0;
  XmlView view_;
};

}  // namespace

XmlView readXml(std::string_view document) {
  // Every character must be a Char; then CR LF and a lone CR become LF, as
  // a parser reads them before anything else.
  std::string normalised;
  for (std::size_t at = 0; at < document.size();) {
    const Decoded decoded = decode(document, at);
    if (decoded.length == 0) {
      return {"a byte of no UTF-8 character at byte " + std::to_string(at), {}};
    }
    if (!isXmlChar(decoded.point)) {
      return {"a character XML has no place for at byte " + std::to_string(at),
              {}};
    }
    if (decoded.point == 0xD) {
      normalised += '\n';
      // This steps onto the LF and the addition below goes past it, so CR LF yields a single line
      // end.
      if (at + 1 < document.size() && document[at + 1] == '\n') ++at;
    } else {
      normalised.append(document.substr(at, decoded.length));
    }
    at += decoded.length;
  }
  return Reader(std::move(normalised)).read();
}

}  // namespace kajiyama::testing
