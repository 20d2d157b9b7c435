/*
 * Closes the runoff-discharge table with its total, mean and monthly volume rows. The sums run
 * down the years, the means come from the sums and the volumes from the means, so the steps can't
 * be reordered. The year totals are read from dischargeRowSums, which writeDischargeTables has to
 * form first.
 */
#include "runoff/summary_rows.h"

#include "records/report_frame.h"
#include "records/statement.h"

namespace kajiyama {

namespace {

namespace frame = records::frame;

constexpr records::Layout TOTAL_ROW =
    records::layout(frame::summaryRow("TOTAL"));

// The rule and the record break stand in front of the row, which parts it from the row above. The
// blank in the caption keeps it as wide as TOTAL.
constexpr records::Layout MEAN_ROW = records::layout(
    records::join(frame::SINGLE_RULE, "/", frame::summaryRow("MEAN ")));

constexpr records::Layout MONTH_ROW = records::layout(
    records::join(frame::SINGLE_RULE, "/", frame::summaryRow("MONTH")));

}  // namespace

// Needs a yearCount from 1 to MAX_YEARS: it is both the divisor of the means and the grid row that
// holds the results.
void writeSummaryRows(WatershedRun& run) {
  constexpr float SECONDS_PER_DAY = 86400.0f;
  constexpr float CUBIC_METRES_PER_MILLION = 1000000.0f;
  const int years = run.yearCount;

  // Column sums, month by month, each year by year in increasing order;
  // then the sums of the year totals, which stand in month 12.
  for (int month = 1; month <= MONTHS; ++month) {
    sumDownMonth(run.runoffDischarge, run.dischargeColumnSums, month, years);
  }
  sumDownMonth(run.dischargeRowSums, run.yearTotalSums, 12, years);
  // Means, divided by the exact year count.
  const Extended yearCount = years;
  // A mean of whole-year totals, not divided by 12, so it matches the last column of the rows
  // above.
  run.meanYearTotal =
      storeSingle(Extended{run.yearTotalSums(12, years)} / yearCount);
  for (int month = 1; month <= MONTHS; ++month) {
    run.meanDischarge(month, years) = storeSingle(
        Extended{run.dischargeColumnSums(month, years)} / yearCount);
  }
  // Monthly volumes: ((mean × days) × 86400) ÷ 1000000, rounded once.
  for (int month = 1; month <= MONTHS; ++month) {
    // Starts from the mean as stored in single. A mean of 10 m³/s in January gives 10 × 31 × 86400
    // = 26784000 m³, stored as 26.784.
    const Extended cubicMetres = (Extended{run.meanDischarge(month, years)} *
                                  Extended{daysInMonth(month)}) *
                                 Extended{SECONDS_PER_DAY};
    run.meanMonthVolume(month, years) =
        storeSingle(cubicMetres / Extended{CUBIC_METRES_PER_MILLION});
  }
  sumAlongYear(run.meanMonthVolume, run.volumeRowSums, years);

  records::writeUnit(*run.units, run.reportUnit, TOTAL_ROW,
                     {records::reals(run.dischargeColumnSums.row(years)),
                      records::real(run.yearTotalSums(12, years))});
  records::writeUnit(*run.units, run.reportUnit, MEAN_ROW,
                     {records::reals(run.meanDischarge.row(years)),
                      records::real(run.meanYearTotal)});
  records::writeUnit(*run.units, run.reportUnit, MONTH_ROW,
                     {records::reals(run.meanMonthVolume.row(years)),
                      records::real(run.volumeRowSums(12, years))});
  records::writeUnit(*run.units, run.reportUnit, frame::DOUBLE_RULE_LAYOUT);
}

}  // namespace kajiyama
