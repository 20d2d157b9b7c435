#include "runoff/discharge.h"

#include "records/report_frame.h"
#include "records/statement.h"

namespace kajiyama {

namespace {

namespace frame = records::frame;

constexpr records::LayoutText INLET_HEADING_TEXT = records::join(
    frame::FORM_FEED, "/", "/", "/",
    frame::headingBox(46, "  INLET DISCHARGE FOR EACH MONTHS  "));
constexpr records::Layout INLET_HEADING =
    records::layout(INLET_HEADING_TEXT.view());

constexpr records::LayoutText INLET_LINES_TEXT = records::join(
    "/", "/",
    frame::watershedLines(frame::WATERSHED_NAME_CAPTION, "A80",
                          frame::WATERSHED_AREA_CAPTION),
    "/", "/", frame::UNIT_LINE);
constexpr records::Layout INLET_LINES = records::layout(INLET_LINES_TEXT.view());

constexpr records::LayoutText RUNOFF_HEADING_TEXT = records::join(
    frame::FORM_FEED, "/", "/", "/",
    frame::headingBox(46, " RUNOFF DISCHARGE FOR EACH MONTHS "));
constexpr records::Layout RUNOFF_HEADING =
    records::layout(RUNOFF_HEADING_TEXT.view());

constexpr records::LayoutText RUNOFF_LINES_TEXT = records::join(
    "/", "/",
    frame::watershedLines(frame::WATERSHED_NAME_CAPTION, "A80",
                          frame::WATERSHED_AREA_CAPTION),
    "/", "/", frame::DISCHARGE_UNIT_LINES);
constexpr records::Layout RUNOFF_LINES =
    records::layout(RUNOFF_LINES_TEXT.view());

// All year rows of a table in one statement: 14 items a year, so each
// year fills one record and the layout reverts for the next.
void writeYearRows(const WatershedRun& run, const MonthGrid& values,
                   const MonthGrid& rowSums) {
  records::WriteStatement rows(run.reportUnit, frame::DATA_ROW_LAYOUT);
  const int years = run.yearCount;
  for (int year = 1; year <= years; ++year) {
    rows.put({records::text(run.yearLabels[year - 1]),
              records::reals(values.row(year)),
              records::real(rowSums(12, year))});
  }
  rows.finish();
}

}  // namespace

float monthlyDischarge(Extended height, float watershedArea, int month) {
  constexpr float CUBIC_METRES_PER_MM_KM2 = 1000.0f;
  constexpr float SECONDS_PER_DAY = 86400.0f;
  const Extended volume =
      height * Extended{watershedArea} * Extended{CUBIC_METRES_PER_MM_KM2};
  const Extended seconds =
      Extended{daysInMonth(month)} * Extended{SECONDS_PER_DAY};
  return storeSingle(volume / seconds);
}

void writeDischargeTables(WatershedRun& run) {
  const int years = run.yearCount;
  for (int year = 1; year <= years; ++year) {
    sumAlongYear(run.runoffHeight, run.heightRowSums, year);
  }
  records::writeUnit(run.reportUnit, INLET_HEADING);
  records::writeUnit(run.reportUnit, INLET_LINES,
                     {records::text(run.watershedName),
                      records::real(run.watershedArea)});
  records::writeUnit(run.reportUnit, frame::COLUMN_HEADER);
  writeYearRows(run, run.runoffHeight, run.heightRowSums);
  records::writeUnit(run.reportUnit, frame::DOUBLE_RULE_LAYOUT);

  for (int year = 1; year <= years; ++year) {
    sumAlongYear(run.runoffDischarge, run.dischargeRowSums, year);
  }
  records::writeUnit(run.reportUnit, RUNOFF_HEADING);
  records::writeUnit(run.reportUnit, RUNOFF_LINES,
                     {records::text(run.watershedName),
                      records::real(run.watershedArea)});
  records::writeUnit(run.reportUnit, frame::COLUMN_HEADER);
  writeYearRows(run, run.runoffDischarge, run.dischargeRowSums);
  records::writeUnit(run.reportUnit, frame::DOUBLE_RULE_LAYOUT);
}

}  // namespace kajiyama
