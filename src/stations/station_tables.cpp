/*
 * Writes the station heading, the station input table and the area-rainfall table to the run's
 * report unit, from constant layouts filled with fields of the run. The station table works out
 * its row sums as it prints, whereas the area table prints sums that sumAreaRain must already have
 * stored. Both tables loop over yearCount, so a count below 1 puts the double rule right after the
 * column header.
 */
#include "stations/station_tables.h"

#include "records/report_frame.h"
#include "records/statement.h"

namespace kajiyama {

namespace {

using records::layout;
using records::real;
using records::reals;
using records::text;
namespace frame = records::frame;

// ▣ is A2 C3.
constexpr records::Layout STATION_HEADING = records::layout(
    records::join(frame::FORM_FEED, "/", "/", "/", "5X,\"\xA2\xC3::: \",A60",
                  "/", "4X,30(\"@\")"));

// A40 prints the first 40 of the name's 80 bytes; the area table's A80 prints all of them.
constexpr records::Layout INPUT_DATA = records::layout(records::join(
    "/", "/", frame::headingBox(50, "  INPUT  DATA  "), "/", "/", "/",
    frame::watershedLines("* OBSERVATION STATION NAME : ", "A40",
                          "* WATERSHED  AREA : "),
    "/", "/", frame::UNIT_LINE));

constexpr records::Layout AREA_RAIN_HEADING = records::layout(records::join(
    frame::FORM_FEED, "/", "/", "/",
    frame::headingBox(46, " AREA RAINFALL FOR THIESSEN NETWORK "), "/", "/"));

constexpr records::Layout AREA_RAIN_LINES = records::layout(
    records::join(frame::watershedLines(frame::WATERSHED_NAME_CAPTION, "A80",
                                        "* WATERSHED TOTAL AREA : "),
                  "/", frame::UNIT_LINE));

}  // namespace

void writeStationHeading(WatershedRun& run) {
  records::writeUnit(*run.units, run.reportUnit, STATION_HEADING,
                     {text(run.stationHeading)});
}

void writeStationTable(WatershedRun& run) {
  records::writeUnit(*run.units, run.reportUnit, INPUT_DATA,
                     {text(run.stationName), real(run.stationArea)});
  records::writeUnit(*run.units, run.reportUnit, frame::COLUMN_HEADER);
  const int years = run.yearCount;
  for (int year = 1; year <= years; ++year) {
    // Filled before the row is written, because the row's last item is month 12 of the sums: 10,
    // 20 and 30 mm run up as 10, 30, 60.
    sumAlongYear(run.stationRain, run.stationRowSums, year);
    records::writeUnit(
        *run.units, run.reportUnit, frame::DATA_ROW_LAYOUT,
        {text(run.yearLabels[year - 1]), reals(run.stationRain.row(year)),
         real(run.stationRowSums(12, year))});
  }
  records::writeUnit(*run.units, run.reportUnit, frame::DOUBLE_RULE_LAYOUT);
}

void writeAreaRainTable(WatershedRun& run) {
  records::writeUnit(*run.units, run.reportUnit, AREA_RAIN_HEADING);
  records::writeUnit(*run.units, run.reportUnit, AREA_RAIN_LINES,
                     {text(run.watershedName), real(run.watershedArea)});
  records::writeUnit(*run.units, run.reportUnit, frame::COLUMN_HEADER);
  const int years = run.yearCount;
  for (int year = 1; year <= years; ++year) {
    // Each station block reads its labels into the same array, so a row shows the label from the
    // last block that had that year.
    records::writeUnit(
        *run.units, run.reportUnit, frame::DATA_ROW_LAYOUT,
        {text(run.yearLabels[year - 1]), reals(run.areaRain.row(year)),
         real(run.areaRowSums(12, year))});
  }
  records::writeUnit(*run.units, run.reportUnit, frame::DOUBLE_RULE_LAYOUT);
}

}  // namespace kajiyama
