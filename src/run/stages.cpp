#include "run/stages.h"

#include "arithmetic/precision_control.h"
#include "records/run_end.h"
#include "records/statement.h"
#include "runoff/discharge.h"
#include "runoff/modified_rain.h"
#include "runoff/runoff_height.h"
#include "runoff/summary_rows.h"
#include "stations/station_tables.h"
#include "stations/thiessen_area_rain.h"
#include "stations/watershed_input.h"

namespace kajiyama {

namespace {

using records::CONSOLE_UNIT;
using records::layout;
using records::text;

constexpr records::Layout CLOSING_BANNER = layout(
    "(/,/,"
    "10X,\"***********************************************\",/,"
    "10X,\"********  PROGRAM RUNNING TERMINATE  **********\",/,"
    "10X,\"********  GOOD BYE AND GOOD LOCK !   **********\",/,"
    "10X,\"********        ORVANDELIKSTAM       **********\",/,"
    "10X,\"***********************************************\",/,/)");

constexpr records::Layout PROGRESS_LINE =
    layout("(10X,\"=================> \",A40)");

}  // namespace

void runStages(WatershedRun& run, RunObserver* observer) {
  // On the thread that runs the stages, whichever entry led here: each
  // thread has its own precision control.
  setExtendedPrecision();
  records::RecordUnits& units = *run.units;
  readWatershedRecords(run);
  for (;;) {
    readStationHeading(run);
    writeStationHeading(run);
    // A file that ends inside the year rows stops the run here: no more
    // report output and no closing banner, the stop line, and a failed run.
    if (readStationBody(run)) {
      records::stopRun(units, records::EXIT_FAILURE_STOP);
    }
    writeStationTable(run);
    weightStation(run);
    records::writeUnit(units, CONSOLE_UNIT, PROGRESS_LINE,
                       {text(run.stationName)});
    if (observer != nullptr) observer->stationBlockDone(run);
    if (run.lastStationFlag != 0) break;
  }
  sumAreaRain(run);
  writeAreaRainTable(run);
  readClosingRecord(run);

  writeModifiedRainHeading(run);
  computeModifiedRain(units, run.reportUnit, run.yearLabels,
                      run.modifiedRowSums, run.areaRain, run.modifiedRain,
                      run.yearCount);
  computeRunoff(run);
  writeDischargeTables(run);
  writeSummaryRows(run);

  records::writeUnit(units, CONSOLE_UNIT, CLOSING_BANNER);
  records::stopRun(units);
}

}  // namespace kajiyama
