// Messages in the form compilers use, so that an editor can jump to the
// place:
//   tests/x.dat:7: error: F6103 invalid REAL in the year row of station 3
//   tests/x.dat:7:22: warning: a TAB byte moves every later field
//   kajiyama-batch: error: cannot open obs.csv: No such file or directory
// UTF-8 text, one line each, ended by LF. Every finding and failure of
// kajiyama-batch is a Diagnostic and is shown through formatDiagnostic;
// only CLI11's own messages on the options are shown as CLI11 words them.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "records/failures.h"

namespace kajiyama::batch {

// The exit status of a command line that kajiyama-batch can't take; 0 and 1
// are those of the work asked for.
inline constexpr int EXIT_USAGE = 2;

enum class Severity { kError, kWarning };

// The name in the place of the file of a message that is about no place in
// a file of the user's: a command line that can't be taken, a file the
// system refuses to open, read or write.
inline constexpr std::string_view PROGRAM = "kajiyama-batch";

struct Diagnostic {
  std::string file;  // the path as the user gave it, or PROGRAM
  long line = 0;     // 1-based; 0: the message is about the whole file
  int column = 0;    // 1-based byte column; 0: not known
  Severity severity = Severity::kError;
  std::string text;  // UTF-8
};

// "FILE:LINE:COLUMN: error: text" and LF; the line and the column are left
// out where they are 0. The file and the text are shown through
// printableText, so the message is one line of valid UTF-8 whatever bytes
// they hold.
std::string formatDiagnostic(const Diagnostic& diagnostic);

// Writes each of `diagnostics` to `out` through formatDiagnostic.
void printDiagnostics(std::ostream& out,
                      const std::vector<Diagnostic>& diagnostics);

// An error about no place in a file, under PROGRAM:
//   programError("--k-range A B needs A <= B")
//     -> "kajiyama-batch: error: --k-range A B needs A <= B"
Diagnostic programError(std::string text);

// Text for a terminal: printable UTF-8 (Korean names too) as it is, and
// each byte of a control character (C0, DEL, C1 U+0080 to U+009F) or of no
// well-formed UTF-8 sequence as \xHH, so that no name, path or file byte
// can move the cursor, recolour the screen or end the line:
//   "a\x1B[2Jb" -> "a\\x1B[2Jb"   "서울\tA" -> "서울\\x09A"
//   "\xC2\x9B" (U+009B) -> "\\xC2\\x9B"   "obs\xFF" -> "obs\\xFF"
// A backslash stays as it is.
std::string printableText(std::string_view text);

// A failure of the record layer as a message text: its number and its
// words, "F6416 file not found".
std::string failureSummary(records::Failure failure);

}  // namespace kajiyama::batch
