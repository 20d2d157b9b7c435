// One watershed run without the console dialogue: the input data file and
// the report file are given by their paths, and what the run shows on the
// console is captured.
#pragma once

#include <string>
#include <vector>

#include "records/run_end.h"
#include "records/units.h"
#include "run/run_observer.h"
#include "watershed/watershed_run.h"

namespace kajiyama {

// How a run of runFiles ended.
struct FilesRunResult {
  // 0 for a complete run; 1 for a failure stop, an input error, an input
  // data file that ends inside the year rows of a station block or a report
  // that could not be written out at the end; 129, 131 or 132 for a
  // floating-point fault.
  int status = -1;
  // Every failure of the run in the order met: the one that ended it (for
  // the early end, the input error it reported), then each met while a file
  // was written out at the end (F6422 on a full device). Each has its code
  // ("F6103", "M6103", empty for an input error), message text, statement,
  // file name, unit (5, 6, or -1 for the console), line of the record in
  // that file and 1-based column of the field where the record layer knows
  // them (0 otherwise). Empty for a complete run.
  std::vector<records::RunFailure> failures;
  // The bytes the run wrote to standard output (progress lines, closing
  // banner, stop line) and to standard error (the failures' messages).
  std::string output;
  std::string error;
};

// Runs one watershed: opens `inputPath` on unit 5 with status old and
// `reportPath` on unit 6 with status unknown, exactly as the console
// program opens the answers to its prompts (blanks around a name removed;
// the same-file test; the input only read, so a pipe or FIFO ends where its
// writer stops; the report only written and cut at its first write), then
// runs the stages in their order. There is no start banner and no prompt; a
// blank path finds no command-line argument and no console answer, so it ends
// with the failure F6501 on the console. Paths may be of any length.
//
// `run` must be freshly created (every field zero); afterwards it holds the
// run's final state (its `units` pointer null again). The report file
// holds the same bytes as the console program's report for that input.
// Runs share nothing: several may go on at once on different threads.
// `observer`, if any, is told of each complete station block. The files
// are read and written in blocks of `fileBlockBytes`; the report's bytes do
// not depend on it. With `report.replaced`, the report is written to a new
// file that takes its name when the run ends (records::openReplacingUnit):
// a failure or the end of the run leaves the same bytes under the name, but
// no reader ever finds a part of them there, and a report that can't be
// written out leaves the old file as it was. The caller has then made sure
// the report is not the input.
FilesRunResult runFiles(const std::string& inputPath,
                        const std::string& reportPath, WatershedRun& run,
                        RunObserver* observer = nullptr,
                        int fileBlockBytes = records::FILE_BLOCK_BYTES,
                        const records::WriteTarget& report = {});

}  // namespace kajiyama
