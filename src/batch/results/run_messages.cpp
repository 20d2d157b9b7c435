/*
 * Turns the failures of a finished run into diagnostics that name a file and, for the input data
 * file, a line and column. runDiagnostics walks the failures in order and asks describeInputLine
 * to say in words which record stands at a failed line. describeInputLine finds the line in the
 * outcome's record log, then takes the station from the completed blocks or, for the block under
 * way, from the run's state. Both therefore work on an outcome whose run has ended.
 */
#include "batch/results/run_messages.h"

#include "batch/results/watershed_result.h"
#include "run/stages.h"

namespace kajiyama::batch {

namespace {

// The name is cut to its first 40 bytes, and a blank one leaves out the brackets: slot 3 gives
// "station 3 (SEOUL)" or just "station 3".
std::string stationOf(int slot, const records::Text80& name) {
  std::string text = "station " + std::to_string(slot);
  const std::string utf8 = textToUtf8(name, 40);
  if (!utf8.empty()) text += " (" + utf8 + ")";
  return text;
}

}  // namespace

std::string describeInputLine(const RunOutcome& outcome, long line) {
  using input::RecordKind;
  // A line with no entry in the log gives a null place, and the answer falls back to the bare line
  // number.
  const input::RecordPlace* place = outcome.inputRecords.at(line);
  if (place == nullptr) return "line " + std::to_string(line);
  // These three kinds are answered first because their wording needs no block number or station.
  switch (place->kind) {
    case RecordKind::kWatershedName:
      return "the watershed name record";
    case RecordKind::kWatershedArea:
      return "the watershed area record";
    case RecordKind::kClosing:
      return "the closing record";
    default:
      break;
  }
  const auto complete = static_cast<int>(outcome.stations.size());
  // Blocks count from 1 and the vector from 0: with three complete blocks, block 2 is stations[1],
  // while block 4 is the one under way.
  if (place->block <= complete) {
    const StationBlock& block =
        outcome.stations[static_cast<std::size_t>(place->block - 1)];
    const std::string station = stationOf(block.slot, block.name);
    return place->kind == RecordKind::kContinuationFlag
               ? "the continuation flag record of " + station
               : "the records of " + station;
  }
  // The block the run stopped in: its station is known from its number
  // record on.
  const std::string block = "block " + std::to_string(place->block);
  const WatershedRun* run = outcome.state.get();
  // These three are named by block number alone, without touching the state, so they also work
  // when it is null.
  switch (place->kind) {
    case RecordKind::kStationHeading:
      return "the heading record of " + block;
    case RecordKind::kStationNumber:
      return "the station number record of " + block;
    case RecordKind::kStationName:
      return "the station name record of " + block;
    default:
      break;
  }
  if (run == nullptr) return "a record of " + block;
  const std::string station = stationOf(run->stationNumber, run->stationName);
  switch (place->kind) {
    case RecordKind::kYearCount:
      return "the year count record of " + station;
    case RecordKind::kYearRow:
      return "the year row of " + station;
    default:
      return "the continuation flag record of " + station;
  }
}

std::vector<Diagnostic> runDiagnostics(const RunOutcome& outcome,
                                       const std::string& inputPath,
                                       const std::string& reportPath) {
  std::vector<Diagnostic> diagnostics;
  // The status decides: at 0 the list stays empty whatever outcome.failures holds.
  if (outcome.status == 0) return diagnostics;
  for (const records::RunFailure& failure : outcome.failures) {
    Diagnostic diagnostic;
    // A failure on any unit but the report's is filed under the input path, but only one on the
    // input unit itself gets a line and column.
    const bool onReport = failure.unit == REPORT_UNIT;
    diagnostic.file = onReport ? reportPath : inputPath;
    if (failure.unit == INPUT_UNIT) {
      diagnostic.line = failure.line;
      diagnostic.column = failure.column;
    }
    std::string text = failure.code;
    if (!text.empty()) text += ' ';
    text += failure.message;
    // Only a failed read of a record at a known line is described. At end of file that line holds
    // no record yet, so the text reads "where the year row of station 3 (SEOUL) is due" instead of
    // "in the year row of station 3 (SEOUL)".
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
