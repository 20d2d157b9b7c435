// Messages in the form compilers use, so that an editor can jump to the
// place:
//   tests/x.dat:7: error: F6103 invalid REAL in the year row of station 3
//   tests/x.dat:7:22: warning: a TAB byte moves every later field
// UTF-8 text, one line each, ended by LF.
#pragma once

#include <string>

#include "records/failures.h"

namespace kajiyama::batch {

// The exit status of a command line that kajiyama-batch can't take; 0 and 1
// are those of the work asked for.
inline constexpr int EXIT_USAGE = 2;

enum class Severity { kError, kWarning };

struct Diagnostic {
  std::string file;  // the path as the user gave it
  long line = 0;     // 1-based; 0: the message is about the whole file
  int column = 0;    // 1-based byte column; 0: not known
  Severity severity = Severity::kError;
  std::string text;  // UTF-8
};

// "FILE:LINE:COLUMN: error: text" and LF; the line and the column are left
// out where they are 0.
std::string formatDiagnostic(const Diagnostic& diagnostic);

// A failure of the record layer as a message text: its number and its
// words, "F6416 file not found".
std::string failureSummary(records::Failure failure);

}  // namespace kajiyama::batch
