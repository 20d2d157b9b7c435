#include "stations/watershed_input.h"

#include <initializer_list>
#include <string>

#include "input/input_format.h"
#include "input/record_log.h"
#include "records/run_end.h"
#include "records/statement.h"
#include "records/units.h"

namespace kajiyama {

namespace {

using input::RecordKind;
using records::integer;
using records::real;
using records::reals;
using records::text;

// Reads the next record, a record of `kind`, into `items`; the log of the
// run's records, if it keeps one, notes where it is. Only a year row
// (`yearRow` of its block) takes the end of the file as an answer.
records::ReadResult readRecord(WatershedRun& run, RecordKind kind,
                               std::initializer_list<records::Target> items,
                               int yearRow = 0) {
  input::RecordLog* const log = run.inputRecords;
  if (log != nullptr) log->begin(kind, yearRow);
  const records::ReadResult result =
      records::readUnit(*run.units, run.inputUnit, input::layoutOf(kind), items,
                        /*endBranch=*/kind == RecordKind::kYearRow);
  if (log != nullptr && result == records::ReadResult::kNormal) {
    log->read(records::recordsRead(*run.units, run.inputUnit));
  }
  return result;
}

// Stops the run when the record just read holds a value the run can't use.
void rejectRecord(const WatershedRun& run, const std::string& what) {
  records::inputError(*run.units, run.inputUnit,
                      records::recordsRead(*run.units, run.inputUnit), what);
}

}  // namespace

void readWatershedRecords(WatershedRun& run) {
  readRecord(run, RecordKind::kWatershedName, {text(run.watershedName)});
  readRecord(run, RecordKind::kWatershedArea,
             {integer(run.watershedNumber), real(run.watershedArea)});
}

void readStationHeading(WatershedRun& run) {
  readRecord(run, RecordKind::kStationHeading, {text(run.stationHeading)});
}

bool readStationBody(WatershedRun& run) {
  readRecord(run, RecordKind::kStationNumber, {integer(run.stationNumber)});
  if (run.stationNumber < 1 || run.stationNumber > MAX_STATIONS) {
    rejectRecord(run, "station number " + std::to_string(run.stationNumber) +
                          " is outside 1 to " + std::to_string(MAX_STATIONS));
  }
  readRecord(run, RecordKind::kStationName, {text(run.stationName)});
  readRecord(run, RecordKind::kYearCount,
             {integer(run.yearCount), real(run.stationArea)});
  if (run.yearCount > MAX_YEARS) {
    rejectRecord(run, "year count " + std::to_string(run.yearCount) +
                          " of a station block is above " +
                          std::to_string(MAX_YEARS));
  }

  const int years = run.yearCount;  // below 1: no year rows
  for (int year = 1; year <= years; ++year) {
    const records::ReadResult result = readRecord(
        run, RecordKind::kYearRow,
        {text(run.yearLabels[year - 1]), reals(run.stationRain.row(year))},
        year);
    if (result == records::ReadResult::kEndOfFile) {
      // The block is cut short: the run stops with its stop line, and fails.
      records::reportInputError(
          *run.units, run.inputUnit,
          records::recordsRead(*run.units, run.inputUnit) + 1,
          "the file ends before year row " + std::to_string(year) + " of " +
              std::to_string(years));
      return true;
    }
  }

  readRecord(run, RecordKind::kContinuationFlag,
             {integer(run.lastStationFlag)});
  return false;
}

void readClosingRecord(WatershedRun& run) {
  readRecord(run, RecordKind::kClosing,
             {integer(run.yearCount), real(run.watershedCoefficient)});
  if (run.yearCount < 1 || run.yearCount > MAX_YEARS) {
    rejectRecord(run, "year count " + std::to_string(run.yearCount) +
                          " of the closing record is outside 1 to " +
                          std::to_string(MAX_YEARS));
  }
}

}  // namespace kajiyama
