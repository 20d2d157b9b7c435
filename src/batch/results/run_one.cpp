/*
 * Runs one watershed calculation inside the process and gathers what it leaves in a RunOutcome.
 * runOne passes the two file names to runFiles, while runOnConsole feeds the answers to
 * runWatershed through captured streams. Both create the state first, lend it the outcome's record
 * log for the length of the run, and pass a Capture that copies each station block when the run
 * reports it done.
 */
#include "batch/results/run_one.h"

#include <algorithm>

#include "records/units.h"
#include "run/run_files.h"
#include "run/run_observer.h"
#include "run/run_watershed.h"
#include "run/stages.h"

namespace kajiyama::batch {

namespace {

// The run has one set of station fields for all blocks, so each block is copied out when it is
// done. The outcome is held by reference and must outlive this observer.
class Capture final : public RunObserver {
 public:
  Capture(RunOutcome& outcome, StationRows rows)
      : outcome_(outcome), rows_(rows) {}

  void stationBlockDone(const WatershedRun& run) override {
    StationBlock block;
    block.slot = run.stationNumber;
    block.heading = run.stationHeading;
    block.name = run.stationName;
    block.area = run.stationArea;
    block.yearCount = run.yearCount;
    if (rows_ == StationRows::kKept) keepRows(run, block);
    outcome_.stations.push_back(std::move(block));
  }

 private:
  static void keepRows(const WatershedRun& run, StationBlock& block) {
    // Station numbers count from 1, so station 3 has its weighted rows in weightedRain[2].
    const MonthGrid& slot = run.weightedRain[run.stationNumber - 1];
    // A block whose count is below 1 has no year rows.
    const auto years = static_cast<std::size_t>(std::max(run.yearCount, 0));
    // The count was raised to at least 0 before the cast: -1 as a std::size_t would be a huge
    // size, and reserve would throw.
    block.yearLabels.reserve(years);
    block.rain.reserve(years);
    block.weighted.reserve(years);
    for (int year = 1; year <= run.yearCount; ++year) {
      block.yearLabels.push_back(run.yearLabels[year - 1]);
      std::array<float, MONTHS> rain{}, weighted{};
      // The grids take month, then year, both from 1, while the rows count from 0: June is grid
      // month 6 and element 5.
      for (int month = 1; month <= MONTHS; ++month) {
        rain[month - 1] = run.stationRain(month, year);
        weighted[month - 1] = slot(month, year);
      }
      block.rain.push_back(rain);
      block.weighted.push_back(weighted);
    }
  }

  RunOutcome& outcome_;
  StationRows rows_;
};

}  // namespace

const char* discardedReport() {
#ifdef _WIN32
  return "NUL";
#else
  return "/dev/null";
#endif
}

RunOutcome runOne(const std::string& inputPath, const std::string& reportPath,
                  StationRows rows, const records::WriteTarget& report) {
  RunOutcome outcome;
  outcome.state = std::make_unique<WatershedRun>();
  Capture capture(outcome, rows);
  // A borrowed pointer into the local outcome. It is set back to null after the run, because the
  // state lives on in the returned outcome and the log may then have another address.
  outcome.state->inputRecords = &outcome.inputRecords;
  FilesRunResult result =
      runFiles(inputPath, reportPath, *outcome.state, &capture,
               records::LARGE_FILE_BLOCK_BYTES, report);
  outcome.state->inputRecords = nullptr;
  outcome.status = result.status;
  outcome.failures = std::move(result.failures);
  outcome.output = std::move(result.output);
  outcome.error = std::move(result.error);
  return outcome;
}

RunOutcome runOnConsole(std::string answers, StationRows rows) {
  RunOutcome outcome;
  outcome.state = std::make_unique<WatershedRun>();
  Capture capture(outcome, rows);
  outcome.state->inputRecords = &outcome.inputRecords;
  records::CapturedStreams console(std::move(answers));
  // The empty second argument names no files, so the names come from the answers. Failures are
  // written straight into the outcome here, where runOne moves them out of its result.
  outcome.status =
      runWatershed(console, {}, *outcome.state, &capture, outcome.failures,
                   records::LARGE_FILE_BLOCK_BYTES);
  outcome.state->inputRecords = nullptr;
  outcome.output = std::move(console.output);
  outcome.error = std::move(console.error);
  return outcome;
}

}  // namespace kajiyama::batch
