#include "stations/watershed_input.h"

#include <string>

#include "records/run_end.h"
#include "records/statement.h"
#include "records/units.h"

namespace kajiyama {

namespace {

using records::integer;
using records::layout;
using records::real;
using records::reals;
using records::text;

constexpr records::Layout NAME_RECORD = layout("(A80)");
constexpr records::Layout AREA_RECORD = layout("(I5,F10.3)");
constexpr records::Layout STATION_NUMBER_RECORD = layout("(I5)");
constexpr records::Layout STATION_NAME_RECORD = layout("(A40)");
constexpr records::Layout YEAR_ROW = layout("(10X,A5,12F6.1)");
constexpr records::Layout FLAG_RECORD = layout("(I1)");
constexpr records::Layout CLOSING_RECORD = layout("(I5,F10.5)");

// Stops the run when the record just read holds a value the run can't use.
void rejectRecord(const WatershedRun& run, const std::string& what) {
  records::inputError(*run.units, run.inputUnit,
                      records::recordsRead(*run.units, run.inputUnit), what);
}

}  // namespace

void readWatershedRecords(WatershedRun& run) {
  records::readUnit(*run.units, run.inputUnit, NAME_RECORD,
                    {text(run.watershedName)});
  records::readUnit(*run.units, run.inputUnit, AREA_RECORD,
                    {integer(run.watershedNumber), real(run.watershedArea)});
}

void readStationHeading(WatershedRun& run) {
  records::readUnit(*run.units, run.inputUnit, NAME_RECORD,
                    {text(run.stationHeading)});
}

bool readStationBody(WatershedRun& run) {
  records::readUnit(*run.units, run.inputUnit, STATION_NUMBER_RECORD,
                    {integer(run.stationNumber)});
  if (run.stationNumber < 1 || run.stationNumber > MAX_STATIONS) {
    rejectRecord(run, "station number " + std::to_string(run.stationNumber) +
                          " is outside 1 to " + std::to_string(MAX_STATIONS));
  }
  records::readUnit(*run.units, run.inputUnit, STATION_NAME_RECORD,
                    {text(run.stationName)});
  records::readUnit(*run.units, run.inputUnit, AREA_RECORD,
                    {integer(run.yearCount), real(run.stationArea)});
  if (run.yearCount > MAX_YEARS) {
    rejectRecord(run, "year count " + std::to_string(run.yearCount) +
                          " of a station block is above " +
                          std::to_string(MAX_YEARS));
  }

  const int years = run.yearCount;  // below 1: no year rows
  for (int year = 1; year <= years; ++year) {
    const records::ReadResult result = records::readUnit(
        *run.units, run.inputUnit, YEAR_ROW,
        {text(run.yearLabels[year - 1]), reals(run.stationRain.row(year))},
        /*endBranch=*/true);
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

  records::readUnit(*run.units, run.inputUnit, FLAG_RECORD,
                    {integer(run.lastStationFlag)});
  return false;
}

void readClosingRecord(WatershedRun& run) {
  records::readUnit(*run.units, run.inputUnit, CLOSING_RECORD,
                    {integer(run.yearCount), real(run.watershedCoefficient)});
  if (run.yearCount < 1 || run.yearCount > MAX_YEARS) {
    rejectRecord(run, "year count " + std::to_string(run.yearCount) +
                          " of the closing record is outside 1 to " +
                          std::to_string(MAX_YEARS));
  }
}

}  // namespace kajiyama
