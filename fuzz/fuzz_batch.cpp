// kajiyama-batch's paths on an arbitrary input data file: check, and a run
// with its CSV, JSON and SVG made in memory as `run --csv --json --svg`
// makes them (the hydrograph also with observed flows, as evaluate --svg
// draws them).
//
// The input is the input data file in.dat, in a scratch directory that is
// the working directory of the fuzzing process; the report goes nowhere.
// Checked, for complete and failed runs alike:
//   - nothing crashes;
//   - every message of check and of the run is one line of UTF-8;
//   - the JSON parses (nlohmann::json::parse) into an object holding the
//     run's exit status;
//   - the SVG is well-formed XML: one root element, tags balanced, names
//     and attributes well formed and each attribute once, values quoted,
//     only the five named and the numeric character references, no byte
//     of a forbidden control character, valid UTF-8;
//   - each CSV is UTF-8, ends with LF, and every row has the header's
//     number of fields (fields in double quotes may hold commas, quotes
//     doubled, and line ends).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/diagnostics/diagnostics.h"
#include "batch/inputs/input_check.h"
#include "batch/outputs/csv_writer.h"
#include "batch/outputs/json_writer.h"
#include "batch/outputs/svg_hydrograph.h"
#include "batch/results/run_messages.h"
#include "batch/results/run_one.h"
#include "batch/results/watershed_result.h"
#include "scratch_dir.h"

namespace {

// The checkers below are not the code under test: no coverage feedback
// from them.
#define KAJIYAMA_CHECKER __attribute__((no_sanitize("coverage")))

[[noreturn]] void fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "fuzz_batch: %s\n%.*s\n", what,
               static_cast<int>(text.size() < 2000 ? text.size() : 2000),
               text.data());
  std::abort();
}

// The code point of the UTF-8 sequence at text[at], advancing `at`; -1 if
// none is there (bad lead or trail byte, overlong form, surrogate, beyond
// U+10FFFF, cut short).
KAJIYAMA_CHECKER long nextCodePoint(std::string_view text, std::size_t& at) {
  const auto byte = [&](std::size_t i) {
    return static_cast<unsigned char>(text[i]);
  };
  const unsigned char lead = byte(at);
  std::size_t length;
  long point;
  if (lead < 0x80) {
    ++at;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    point = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    point = lead & 0x07;
  } else {
    return -1;
  }
  if (text.size() - at < length) return -1;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return -1;
    point = point << 6 | (byte(at + i) & 0x3F);
  }
  const long least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (point < least[length] || point > 0x10FFFF ||
      (point >= 0xD800 && point <= 0xDFFF)) {
    return -1;
  }
  at += length;
  return point;
}

KAJIYAMA_CHECKER bool isUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    if (nextCodePoint(text, at) < 0) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// A strict checker of the XML the SVG writer may write: a declaration,
// elements, attributes, text and character references; nothing else
// (no comments, CDATA, doctype or processing instructions after the
// declaration).

class XmlChecker {
 public:
  explicit XmlChecker(std::string_view text) : text_(text) {}

  // Empty when well-formed, else what is wrong.
  KAJIYAMA_CHECKER std::string check() {
    for (std::size_t at = 0; at < text_.size();) {
      const long point = nextCodePoint(text_, at);
      if (point < 0) return "not UTF-8";
      if ((point < 0x20 && point != '\t' && point != '\n' && point != '\r') ||
          point == 0xFFFE || point == 0xFFFF) {
        return "a forbidden character";
      }
    }
    constexpr std::string_view DECLARATION = "<?xml ";
    if (text_.substr(0, DECLARATION.size()) == DECLARATION) {
      const std::size_t end = text_.find("?>");
      if (end == std::string_view::npos) return "declaration not closed";
      pos_ = end + 2;
    }
    skipBlanks();
    if (peek() != '<') return "no root element";
    std::vector<std::string_view> open;
    bool rootDone = false;
    while (pos_ < text_.size()) {
      if (peek() != '<') {
        if (open.empty()) {
          if (!isBlank(peek())) return "text outside the root element";
          ++pos_;
          continue;
        }
        if (const std::string why = text(); !why.empty()) return why;
        continue;
      }
      if (rootDone) return "a second root element";
      ++pos_;
      if (peek() == '/') {
        ++pos_;
        const std::string_view name = this->name();
        if (name.empty()) return "end tag without a name";
        skipBlanks();
        if (peek() != '>') return "end tag not closed";
        ++pos_;
        if (open.empty() || open.back() != name) return "unbalanced end tag";
        open.pop_back();
        rootDone = open.empty();
        continue;
      }
      const std::string_view name = this->name();
      if (name.empty()) return "tag without a name";
      std::vector<std::string_view> attributes;
      for (;;) {
        const bool blank = isBlank(peek());
        skipBlanks();
        if (peek() == '/' || peek() == '>') break;
        if (!blank) return "no blank before an attribute";
        const std::string_view attribute = this->name();
        if (attribute.empty()) return "attribute without a name";
        for (const std::string_view other : attributes) {
          if (other == attribute) return "an attribute given twice";
        }
        attributes.push_back(attribute);
        skipBlanks();
        if (peek() != '=') return "attribute without a value";
        ++pos_;
        skipBlanks();
        const int quote = peek();
        if (quote != '"' && quote != '\'') return "value not quoted";
        ++pos_;
        while (peek() != quote) {
          if (peek() < 0) return "value not closed";
          if (peek() == '<') return "< in a value";
          if (peek() == '&') {
            if (!reference()) return "bad reference in a value";
            continue;
          }
          ++pos_;
        }
        ++pos_;
      }
      if (peek() == '/') {
        ++pos_;
        if (peek() != '>') return "empty tag not closed";
        ++pos_;
        rootDone = open.empty();
      } else {
        ++pos_;
        open.push_back(name);
      }
    }
    if (!open.empty()) return "elements left open";
    if (!rootDone) return "no root element";
    return {};
  }

 private:
  KAJIYAMA_CHECKER int peek() const {
    return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_]) : -1;
  }
  static bool isBlank(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
  }
  KAJIYAMA_CHECKER void skipBlanks() {
    while (isBlank(peek())) ++pos_;
  }
  static bool isNameStart(int c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
           c == ':';
  }
  static bool isNameChar(int c) {
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
  }
  KAJIYAMA_CHECKER std::string_view name() {
    const std::size_t start = pos_;
    if (!isNameStart(peek())) return {};
    while (isNameChar(peek())) ++pos_;
    return text_.substr(start, pos_ - start);
  }
  // A reference at '&': &amp; &lt; &gt; &quot; &apos; &#N; &#xH; of a
  // character XML allows.
  KAJIYAMA_CHECKER bool reference() {
    const std::size_t end = text_.find(';', pos_);
    if (end == std::string_view::npos || end - pos_ > 10) return false;
    const std::string_view body = text_.substr(pos_ + 1, end - pos_ - 1);
    pos_ = end + 1;
    for (const std::string_view named : {"amp", "lt", "gt", "quot", "apos"}) {
      if (body == named) return true;
    }
    if (body.size() < 2 || body[0] != '#') return false;
    const bool hex = body[1] == 'x';
    const std::string_view digits = body.substr(hex ? 2 : 1);
    if (digits.empty()) return false;
    long point = 0;
    for (const char c : digits) {
      int digit;
      if (c >= '0' && c <= '9') {
        digit = c - '0';
      } else if (hex && c >= 'a' && c <= 'f') {
        digit = c - 'a' + 10;
      } else if (hex && c >= 'A' && c <= 'F') {
        digit = c - 'A' + 10;
      } else {
        return false;
      }
      point = point * (hex ? 16 : 10) + digit;
    }
    return point == 0x9 || point == 0xA || point == 0xD ||
           (point >= 0x20 && point <= 0xD7FF) ||
           (point >= 0xE000 && point <= 0xFFFD) ||
           (point >= 0x10000 && point <= 0x10FFFF);
  }
  // Text up to the next tag.
  KAJIYAMA_CHECKER std::string text() {
    while (peek() >= 0 && peek() != '<') {
      if (peek() == '&') {
        if (!reference()) return "bad reference in text";
        continue;
      }
      if (text_.substr(pos_, 3) == "]]>") return "]]> in text";
      ++pos_;
    }
    return {};
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

// ---------------------------------------------------------------------------

// The number of fields of each row of `csv`; empty when a quote is not
// closed, a quoted field is followed by anything but a comma or the row's
// end, or the text does not end with LF.
KAJIYAMA_CHECKER std::optional<std::vector<std::size_t>> csvRowLengths(
    std::string_view csv) {
  std::vector<std::size_t> rows;
  if (csv.empty() || csv.back() != '\n') return std::nullopt;
  std::size_t at = 0;
  std::size_t fields = 1;
  while (at < csv.size()) {
    if (csv[at] == '"') {
      ++at;
      for (;;) {
        if (at == csv.size()) return std::nullopt;
        if (csv[at] == '"') {
          if (at + 1 < csv.size() && csv[at + 1] == '"') {
            at += 2;
            continue;
          }
          ++at;
          break;
        }
        ++at;
      }
      if (at < csv.size() && csv[at] != ',' && csv[at] != '\n') {
        return std::nullopt;
      }
      continue;
    }
    if (csv[at] == ',') {
      ++fields;
    } else if (csv[at] == '\n') {
      rows.push_back(fields);
      fields = 1;
    }
    ++at;
  }
  return rows;
}

void checkCsv(const char* what, std::string_view csv) {
  if (!isUtf8(csv)) fail(what, csv);
  const std::optional<std::vector<std::size_t>> rows = csvRowLengths(csv);
  if (!rows || rows->empty()) fail(what, csv);
  for (const std::size_t fields : *rows) {
    if (fields != rows->front()) fail(what, csv);
  }
}

void checkMessages(const std::vector<kajiyama::batch::Diagnostic>& messages) {
  for (const kajiyama::batch::Diagnostic& message : messages) {
    const std::string line = kajiyama::batch::formatDiagnostic(message);
    if (!isUtf8(line) || line.find('\n') != line.size() - 1 ||
        line.find('\r') != std::string::npos) {
      fail("a message that is not one line of UTF-8", line);
    }
  }
}

// Observed flows for the hydrograph, from the input's last bytes: none,
// the computed flows scaled, or the ends of the double range.
std::vector<std::optional<double>> observedFlows(
    const kajiyama::batch::WatershedResult& result, const uint8_t* data,
    std::size_t size) {
  std::vector<std::optional<double>> observed;
  if (size == 0 || data[size - 1] % 4 != 0) return observed;
  std::size_t next = size;
  for (const kajiyama::batch::RunoffYear& year : result.years) {
    for (const float discharge : year.discharge) {
      const uint8_t byte = next > 0 ? data[--next] : 0;
      switch (byte % 8) {
        case 0:
          observed.emplace_back();
          break;
        case 1:
          observed.emplace_back(std::numeric_limits<double>::max());
          break;
        case 2:
          observed.emplace_back(-std::numeric_limits<double>::max());
          break;
        case 3:
          observed.emplace_back(std::numeric_limits<double>::denorm_min());
          break;
        default:
          observed.emplace_back(static_cast<double>(discharge) * (byte / 64.0));
      }
    }
  }
  return observed;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (::chdir(kajiyama::fuzzing::scratchDir().c_str()) != 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace kajiyama::batch;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  checkMessages(checkInput(bytes, "in.dat"));

  kajiyama::fuzzing::writeBytes("in.dat", data, size);
  const RunOutcome outcome =
      runOne("in.dat", discardedReport(), StationRows::kKept);
  const std::vector<Diagnostic> messages =
      runDiagnostics(outcome, "in.dat", "in.out");
  checkMessages(messages);
  const WatershedResult result = readWatershedResult(outcome);

  const RunRecord record{"in.dat", "in.out", outcome.status, messages, &result};
  const std::string json = runJson(record);
  try {
    const nlohmann::json parsed = nlohmann::json::parse(json);
    if (!parsed.is_object() || parsed.at("status") != outcome.status) {
      fail("JSON without the run's status", json);
    }
  } catch (const nlohmann::json::exception& error) {
    fail(error.what(), json);
  }

  HydrographOptions picture;
  picture.observed = observedFlows(result, data, size);
  const std::string svg = hydrographSvg(result, picture);
  if (const std::string why = XmlChecker(svg).check(); !why.empty()) {
    fail(("SVG: " + why).c_str(), svg);
  }

  if (result.complete) {
    checkCsv("stations CSV", stationsCsv(result));
    checkCsv("runoff CSV", runoffCsv(result));
    checkCsv("summary CSV", summaryCsv(result));
  }
  return 0;
}
