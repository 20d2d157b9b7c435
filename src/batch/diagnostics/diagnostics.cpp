/*
 * Builds the batch's messages as single lines and escapes the bytes a terminal would act on.
 * Escaping happens in formatDiagnostic, so a Diagnostic holds its text raw and programError need
 * not escape it. Text escaped earlier comes through unchanged, since a backslash is not escaped
 * again.
 */
#include "batch/diagnostics/diagnostics.h"

#include "encoding/euc_kr.h"

namespace kajiyama::batch {

namespace {

void appendEscaped(std::string& out, std::string_view bytes) {
  constexpr char HEX[] = "0123456789ABCDEF";
  for (const char c : bytes) {
    // Where char is signed, a byte such as 0xFF would be negative and the shifted value would
    // index before HEX; the cast keeps both digits in 0 to 15.
    const auto byte = static_cast<unsigned char>(c);
    out += "\\x";
    out += HEX[byte >> 4];
    out += HEX[byte & 0x0F];
  }
}

}  // namespace

std::string printableText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const std::size_t length = encoding::utf8SequenceLength(text);
    const auto lead = static_cast<unsigned char>(text.front());
    const bool control =
        length == 0 || lead < 0x20 || lead == 0x7F ||
        (length == 2 && lead == 0xC2 &&
         static_cast<unsigned char>(text[1]) < 0xA0);  // U+0080 to U+009F
    // Bytes that start no well-formed sequence are taken one at a time, so the loop always
    // advances and picks up again at the next good character.
    const std::size_t taken = length == 0 ? 1 : length;
    if (control) {
      appendEscaped(out, text.substr(0, taken));
    } else {
      out += text.substr(0, taken);
    }
    text.remove_prefix(taken);
  }
  return out;
}

std::string formatDiagnostic(const Diagnostic& diagnostic) {
  std::string out = printableText(diagnostic.file);
  if (diagnostic.line > 0) {
    out += ':';
    out += std::to_string(diagnostic.line);
    // A column counts only within a line, so one given without a line is left out.
    if (diagnostic.column > 0) {
      out += ':';
      out += std::to_string(diagnostic.column);
    }
  }
  out += diagnostic.severity == Severity::kError ? ": error: " : ": warning: ";
  out += printableText(diagnostic.text);
  out += '\n';
  return out;
}

void printDiagnostics(std::ostream& out,
                      const std::vector<Diagnostic>& diagnostics) {
  for (const Diagnostic& diagnostic : diagnostics) {
    out << formatDiagnostic(diagnostic);
  }
}

Diagnostic programError(std::string text) {
  return {std::string(PROGRAM), 0, 0, Severity::kError, std::move(text)};
}

std::string failureSummary(records::Failure failure) {
  // Appended piece by piece: GCC 12 at -O3 takes "F" + std::string&& for
  // an overlapping copy (-Wrestrict) where there is none.
  std::string text = "F";
  text += std::to_string(static_cast<int>(failure));
  text += ' ';
  text += records::failureMessage(failure);
  return text;
}

}  // namespace kajiyama::batch
