#include "batch/results/run_messages.h"

#include <algorithm>

#include "batch/results/watershed_result.h"
#include "run/stages.h"

namespace kajiyama::batch {

namespace {

std::string stationOf(int slot, const records::Text80& name) {
  std::string text = "station " + std::to_string(slot);
  const std::string utf8 = textToUtf8(name, 40);
  if (!utf8.empty()) text += " (" + utf8 + ")";
  return text;
}

// The name record and the area record come before the station blocks.
constexpr long FIRST_BLOCK_LINE = 3;

// A station block's continuation flag record, counted from its first line:
// four records of heading, number, name and area, then the year rows.
long flagOffset(const StationBlock& block) {
  return 4 + std::max(block.yearCount, 0);
}

}  // namespace

long lineAfterStationBlocks(const RunOutcome& outcome) {
  long first = FIRST_BLOCK_LINE;
  for (const StationBlock& block : outcome.stations) {
    first += flagOffset(block) + 1;
  }
  return first;
}

std::string describeInputLine(const RunOutcome& outcome, long line) {
  if (line == 1) return "the watershed name record";
  if (line == 2) return "the watershed area record";
  long first = FIRST_BLOCK_LINE;  // the heading record of the next block
  for (const StationBlock& block : outcome.stations) {
    const long flag = first + flagOffset(block);
    if (line < flag) {
      return "the records of " + stationOf(block.slot, block.name);
    }
    if (line == flag) {
      return "the continuation flag record of " +
             stationOf(block.slot, block.name);
    }
    first = flag + 1;
  }
  const WatershedRun* run = outcome.state.get();
  if (!outcome.stations.empty() && run != nullptr &&
      run->lastStationFlag != 0) {
    return line == first ? "the closing record"
                         : "a record after the closing record";
  }
  const long offset = line - first;
  const std::string block =
      "block " + std::to_string(outcome.stations.size() + 1);
  if (offset == 0) return "the heading record of " + block;
  if (offset == 1) return "the station number record of " + block;
  if (run == nullptr) return "a record of " + block;
  const std::string station = stationOf(run->stationNumber, run->stationName);
  if (offset == 2) return "the station name record of " + block;
  if (offset == 3) return "the year count record of " + station;
  if (offset - 3 <= run->yearCount) return "the year row of " + station;
  return "the continuation flag record of " + station;
}

std::vector<Diagnostic> runDiagnostics(const RunOutcome& outcome,
                                       const std::string& inputPath,
                                       const std::string& reportPath) {
  std::vector<Diagnostic> diagnostics;
  if (outcome.status == 0) return diagnostics;
  for (const records::RunFailure& failure : outcome.failures) {
    Diagnostic diagnostic;
    const bool onReport = failure.unit == REPORT_UNIT;
    diagnostic.file = onReport ? reportPath : inputPath;
    if (failure.unit == INPUT_UNIT) {
      diagnostic.line = failure.line;
      diagnostic.column = failure.column;
    }
    std::string text = failure.code;
    if (!text.empty()) text += ' ';
    text += failure.message;
    if (diagnostic.line > 0 &&
        failure.kind == records::RunFailure::Kind::kRecord &&
        failure.statement == records::Statement::kRead) {
      const std::string where = describeInputLine(outcome, diagnostic.line);
      text += failure.failure == records::Failure::kEndOfFile
                  ? " where " + where + " is due"
                  : " in " + where;
    }
    diagnostic.text = text;
    diagnostics.push_back(diagnostic);
  }
  if (diagnostics.empty()) {
    diagnostics.push_back(
        {inputPath, 0, 0, Severity::kError,
         "the run failed with exit status " + std::to_string(outcome.status)});
  }
  return diagnostics;
}

}  // namespace kajiyama::batch
