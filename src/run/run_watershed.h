// The run from the start banner to the stop line.
#pragma once

#include <string>
#include <vector>

#include "records/run_end.h"
#include "records/units.h"
#include "run/run_observer.h"
#include "watershed/watershed_run.h"

namespace kajiyama {

// Performs the whole run on the console `streams`, with `arguments` as the
// command-line arguments that blank file-name answers fall back on, and
// returns the exit status once the run has ended (every end, the normal stop
// and each failure stop, has then written out and closed the units).
int runWatershed(records::ConsoleStreams& streams,
                 std::vector<std::string> arguments);

// The same run with its state kept in `run` (freshly created, every field
// zero; its `units` pointer null again afterwards), `observer`, if any, told
// of each complete station block, and every failure of the run, in the
// order met, put into `failures`. The files are read and written in blocks
// of `fileBlockBytes`. The console and the files get the same bytes.
int runWatershed(records::ConsoleStreams& streams,
                 std::vector<std::string> arguments, WatershedRun& run,
                 RunObserver* observer,
                 std::vector<records::RunFailure>& failures,
                 int fileBlockBytes = records::FILE_BLOCK_BYTES);

}  // namespace kajiyama
