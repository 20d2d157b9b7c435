// The run from the start banner to the stop line.
#pragma once

#include <string>
#include <vector>

#include "records/units.h"

namespace kajiyama {

// Performs the whole run on the console `streams`, with `arguments` as the
// command-line arguments that blank file-name answers fall back on, and
// returns the exit status once the run has ended (every end, the normal stop
// and each failure stop, has then written out and closed the units).
int runWatershed(records::ConsoleStreams& streams,
                 std::vector<std::string> arguments);

}  // namespace kajiyama
