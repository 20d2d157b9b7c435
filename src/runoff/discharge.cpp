#include "runoff/discharge.h"

#include <string_view>

#include "records/report_frame.h"
#include "records/statement.h"

namespace kajiyama {

namespace {

namespace frame = records::frame;

// The heading box of a discharge table: a form feed, two empty records and
// the box indented 46 columns.
consteval records::LayoutText tableHeading(std::string_view title) {
  return records::join(frame::FORM_FEED, "/", "/", "/",
                       frame::headingBox(46, title));
}

// Two empty records, the watershed lines, an empty record and the unit
// line(s) of a discharge table.
consteval records::LayoutText tableLines(std::string_view unitLines) {
  return records::join(
      "/", "/",
      frame::watershedLines(frame::WATERSHED_NAME_CAPTION, "A80",
                            frame::WATERSHED_AREA_CAPTION),
      "/", "/", unitLines);
}

constexpr records::Layout INLET_HEADING =
    records::layout(tableHeading("  INLET DISCHARGE FOR EACH MONTHS  "));
constexpr records::Layout INLET_LINES =
    records::layout(tableLines(frame::UNIT_LINE));

constexpr records::Layout RUNOFF_HEADING =
    records::layout(tableHeading(" RUNOFF DISCHARGE FOR EACH MONTHS "));
constexpr records::Layout RUNOFF_LINES =
    records::layout(tableLines(frame::DISCHARGE_UNIT_LINES));

// One table: its running row sums formed first, then the heading box, the
// watershed lines, the column header, all year rows in one statement (14
// items a year, so each year fills one record and the layout reverts for
// the next) and the closing double rule.
void writeTable(WatershedRun& run, const records::Layout& heading,
                const records::Layout& lines, const MonthGrid& values,
                MonthGrid& rowSums) {
  const int years = run.yearCount;
  for (int year = 1; year <= years; ++year) {
    sumAlongYear(values, rowSums, year);
  }
  records::writeUnit(*run.units, run.reportUnit, heading);
  records::writeUnit(
      *run.units, run.reportUnit, lines,
      {records::text(run.watershedName), records::real(run.watershedArea)});
  records::writeUnit(*run.units, run.reportUnit, frame::COLUMN_HEADER);
  records::WriteStatement rows(*run.units, run.reportUnit,
                               frame::DATA_ROW_LAYOUT);
  for (int year = 1; year <= years; ++year) {
    rows.put({records::text(run.yearLabels[year - 1]),
              records::reals(values.row(year)),
              records::real(rowSums(12, year))});
  }
  rows.finish();
  records::writeUnit(*run.units, run.reportUnit, frame::DOUBLE_RULE_LAYOUT);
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
  writeTable(run, INLET_HEADING, INLET_LINES, run.runoffHeight,
             run.heightRowSums);
  writeTable(run, RUNOFF_HEADING, RUNOFF_LINES, run.runoffDischarge,
             run.dischargeRowSums);
}

}  // namespace kajiyama
