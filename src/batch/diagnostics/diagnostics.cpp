#include "batch/diagnostics/diagnostics.h"

namespace kajiyama::batch {

std::string formatDiagnostic(const Diagnostic& diagnostic) {
  std::string out = diagnostic.file;
  if (diagnostic.line > 0) {
    out += ':';
    out += std::to_string(diagnostic.line);
    if (diagnostic.column > 0) {
      out += ':';
      out += std::to_string(diagnostic.column);
    }
  }
  out += diagnostic.severity == Severity::kError ? ": error: " : ": warning: ";
  out += diagnostic.text;
  out += '\n';
  return out;
}

std::string failureSummary(records::Failure failure) {
  return "F" + std::to_string(static_cast<int>(failure)) + " " +
         std::string(records::failureMessage(failure));
}

}  // namespace kajiyama::batch
