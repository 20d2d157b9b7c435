// One watershed run inside this process, without a console: the input data
// file and the report file are named by the caller, what the run showed is
// captured, and the state it left is handed back together with each
// station block as it stood when the block was complete.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "input/record_log.h"
#include "records/run_end.h"
#include "records/units.h"
#include "watershed/watershed_run.h"

namespace kajiyama::batch {

// A station block as it stood after its tables were written and its
// rainfall weighted. The rows are kept only when the run was asked for them.
struct StationBlock {
  int slot = 0;  // the station number
  records::Text80 heading{};
  records::Text80 name{};
  float area = 0.0f;  // km²
  int yearCount = 0;
  std::vector<records::Text80> yearLabels;          // one per year row
  std::vector<std::array<float, MONTHS>> rain;      // mm, as read
  std::vector<std::array<float, MONTHS>> weighted;  // mm, the slot's rows
};

struct RunOutcome {
  int status = -1;  // the exit status the console program would end with
  // The failures in the order met, as the record layer kept them: the one
  // that ended the run, then each met while the report was written out at
  // the end.
  std::vector<records::RunFailure> failures;
  std::string output;                   // what the run wrote to standard output
  std::string error;                    // what the run wrote to standard error
  std::vector<StationBlock> stations;   // every complete block, in file order
  std::unique_ptr<WatershedRun> state;  // the state as the run left it
  // Where each record of the input data file the run read is; the record
  // the run stopped in, if any, too.
  input::RecordLog inputRecords;
};

// A report file name whose records go nowhere.
const char* discardedReport();

enum class StationRows { kKept, kDropped };

// Runs the input data file `inputPath` and writes its report to `reportPath`,
// as the console program does when both answers are those names; the files
// are read and written in large blocks. With `report.replaced` the report
// takes its name only when it is whole (runFiles). Safe to call from
// several threads at once.
RunOutcome runOne(const std::string& inputPath, const std::string& reportPath,
                  StationRows rows = StationRows::kKept,
                  const records::WriteTarget& report = {});

// The console program's run, its prompts answered from `answers` (the two
// file names, each ending in a line end): what runOne gives, with the
// console's bytes from the start banner to the stop line as output and
// error, the report where the second answer names it; the files read and
// written in large blocks, as runOne does.
RunOutcome runOnConsole(std::string answers,
                        StationRows rows = StationRows::kKept);

}  // namespace kajiyama::batch
