/*
 * Picks out the two calls that end with a text instead of a run; main prints what comes back, or
 * passes the same arguments on to the run.
 */
#include "run/command_line.h"

#include "kajiyama_version.h"

namespace kajiyama {

namespace {

// Keep this ASCII: main writes it before the UTF-8 conversion is set up, so EUC-KR bytes would
// reach a UTF-8 terminal unconverted.
constexpr const char* USAGE =
    "Usage: kajiyama [FILE]...\n"
    "       kajiyama --help | --version\n"
    "\n"
    "Computes the monthly runoff of a river watershed from its monthly\n"
    "rainfall by the Kajiyama method and writes every stage as a report.\n"
    "\n"
    "It asks at the console for two file names: first the input data file\n"
    "(??.DAT), then the report file (??.OUT). A blank answer takes the next\n"
    "FILE of the command line instead; when none is left, it asks again.\n"
    "\n"
    "The report goes to the file named at the second prompt, which is\n"
    "created, or replaced from its first record on: EUC-KR text with CR LF\n"
    "line ends, one section per page. The console texts are EUC-KR too;\n"
    "a terminal whose character set is UTF-8 shows them in UTF-8.\n"
    "\n"
    "Exit status: 0 at the stop line, 1 after a failure message on standard\n"
    "error, 129, 131 or 132 after a floating-point fault.\n"
    "\n"
    "See kajiyama(1) and the user guide (docs/user-guide.md).\n";

}  // namespace

std::optional<std::string> informationText(
    const std::vector<std::string>& arguments) {
  // Also guards arguments[0] below against an empty list.
  if (arguments.size() != 1) return std::nullopt;
  if (arguments[0] == "--help") return std::string(USAGE);
  if (arguments[0] == "--version") {
    return std::string("kajiyama ") + KAJIYAMA_VERSION + "\n";
  }
  // The match is exact, so a lone "-h" lands here and is taken as a file name.
  return std::nullopt;
}

}  // namespace kajiyama
