// The messages of one run in the compiler form: the failure that ended it,
// placed at the record of the input data file where the record layer met
// it, and named by what that record holds.
#pragma once

#include <string>
#include <vector>

#include "batch/diagnostics/diagnostics.h"
#include "batch/results/run_one.h"

namespace kajiyama::batch {

// What line `line` of the input data file holds, as far as the run got:
// "the watershed area record", "the year row of station 3 (SEOUL)", ...
std::string describeInputLine(const RunOutcome& outcome, long line);

// No message for a run that succeeded.
std::vector<Diagnostic> runDiagnostics(const RunOutcome& outcome,
                                       const std::string& inputPath,
                                       const std::string& reportPath);

}  // namespace kajiyama::batch
