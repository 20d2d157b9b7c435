// The order of the stages of a run, shared by every entry that runs one.
#pragma once

#include "run/run_observer.h"
#include "watershed/watershed_run.h"

namespace kajiyama {

// The record units of the two files.
inline constexpr int INPUT_UNIT = 5;
inline constexpr int REPORT_UNIT = 6;

// With the input data file open on run.inputUnit and the report file on
// run.reportUnit: the watershed records, every station block with its
// progress line, the area rainfall, the closing record, the runoff stages,
// the closing banner and the stop. Does not return: the run ends (RunEnd).
// `observer`, if any, is told of each complete station block.
[[noreturn]] void runStages(WatershedRun& run, RunObserver* observer = nullptr);

}  // namespace kajiyama
