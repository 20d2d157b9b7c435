/*
 * Composes the expected console and standard error bytes, the larger strings joining the smaller
 * ones in the order the run shows them. Prompts and progress lines carry no line end of their own:
 * the piece that follows supplies it, so the pieces only fit together in that order.
 */
#include "support/expected_console.h"

#include <cstddef>

namespace kajiyama::testing {

namespace {

// The bytes of a banner after a pending line or after the run's first
// record, which shows nothing: two empty records (CR LF each), each text
// after its line advance and its 9 blanks, two empty records.
template <std::size_t N>
std::string banner(const std::string (&texts)[N]) {
  std::string bytes = CRLF + CRLF;
  for (const std::string& text : texts) bytes += CRLF + NINE_BLANKS + text;
  return bytes + CRLF + CRLF;
}

}  // namespace

std::string startBanner() { return banner(START_TEXTS); }

std::string closingBanner() { return banner(CLOSING_TEXTS); }

std::string startAndFirstPrompt() {
  return startBanner() + CRLF + INPUT_PROMPT_SHOWN;
}

std::string consoleStart() {
  return startAndFirstPrompt() + REPORT_PROMPT_SHOWN;
}

std::string progressLine(std::string_view stationName40) {
  // The name is neither padded nor cut here, so callers pass the full field: SEOUL comes with 35
  // trailing blanks.
  return NINE_BLANKS + "=================> " + std::string(stationName40);
}

std::string progressLines(const std::vector<std::string>& stationNames40) {
  std::string bytes;
  for (const std::string& name : stationNames40) {
    // Empty only before the first name, so CR LF falls between lines and the last one stays
    // pending; no names give an empty string.
    if (!bytes.empty()) bytes += CRLF;
    bytes += progressLine(name);
  }
  return bytes;
}

std::string closingAndStop() {
  return closingBanner() + STOP_AFTER_PENDING_LINE;
}

std::string completeRunOutput(const std::vector<std::string>& stationNames40) {
  // The closing banner's first CR LF ends the last progress line.
  return consoleStart() + progressLines(stationNames40) + closingAndStop();
}

std::string fallbackPrompt(int unit) {
  return "File name missing or blank - please enter file name" + CRLF +
         "UNIT " + std::to_string(unit) + "? ";
}

std::string runTimeError(std::string_view number, std::string_view statement,
                         std::string_view name, std::string_view message) {
  // F6501 on READ of A.DAT gives "run-time error F6501: READ(A.DAT)", then the message on its own
  // line after "- ".
  return CRLF + "run-time error " + std::string(number) + ": " +
         std::string(statement) + "(" + std::string(name) + ")" + CRLF + "- " +
         std::string(message) + CRLF;
}

std::string mathError(std::string_view number, std::string_view what) {
  return CRLF + "run-time error " + std::string(number) + ": MATH" + CRLF +
         "- floating-point error: " + std::string(what) + CRLF;
}

std::string inputError(std::string_view name, long line,
                       std::string_view message) {
  return CRLF + "input error: READ(" + std::string(name) + ") line " +
         std::to_string(line) + CRLF + "- " + std::string(message) + CRLF;
}

}  // namespace kajiyama::testing
