// Checking an input data file without running it: the file is read record
// by record with the record layer's own field rules, so a field the run
// can't read is an error here at the same place, and the slips that read
// without failure but give a wrong result (a comma, a TAB, UTF-8 text, a
// missing decimal point, station areas that don't add up, ...) are
// warnings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "batch/diagnostics/diagnostics.h"
#include "batch/results/run_one.h"

namespace kajiyama::batch {

// The findings for the bytes of an input data file named `file`, ordered by
// line and column. An error is something the run fails on; a warning is
// input the run reads without failure although it is likely not what was
// meant. Columns count bytes.
std::vector<Diagnostic> checkInput(std::string_view bytes,
                                   const std::string& file);

// The findings for the file at `path`; a file that can't be read is one
// error with line 0. When every field reads, the stages of the run also run
// in memory (no report is kept), so a floating-point fault of the run is an
// error too.
std::vector<Diagnostic> checkInputFile(const std::string& path);

// checkInputFile's findings for `bytes`, the file at `path`, whose run
// (runOne's or runOnConsole's on the same bytes) is `outcome`: the stages
// are not run again.
std::vector<Diagnostic> checkInputRun(std::string_view bytes,
                                      const std::string& path,
                                      const RunOutcome& outcome);

// The warnings of checkInput for the file at `path`, without running its
// stages: what `kajiyama-batch run` shows beside the run's own messages.
// None when the file can't be read (the run says why) or is no regular
// file: a pipe or FIFO can be read only once, by the run.
std::vector<Diagnostic> inputWarnings(const std::string& path);

inline constexpr int CHECK_CLEAN = 0;
inline constexpr int CHECK_ERRORS = 1;
inline constexpr int CHECK_WARNINGS = 3;

// 1 when any finding is an error, 3 when there are only warnings, else 0.
int checkStatus(const std::vector<Diagnostic>& findings);

// Bytes shown in a message: printable ASCII as it is, every other byte as
// \xHH, so a message stays valid UTF-8 whatever the file holds.
std::string quoteBytes(std::string_view bytes);

}  // namespace kajiyama::batch
