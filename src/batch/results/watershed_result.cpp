/*
 * Reads a RunOutcome into a WatershedResult of plain rows and UTF-8 text. readWatershedResult
 * copies the station blocks first, then the watershed records from the state, and only for a run
 * with status 0 the runoff years and summary rows. textToUtf8 converts the fixed-width texts,
 * rowOf cuts one year out of a month grid, and meanAnnualDischarge derives the one summary value
 * the run does not store.
 */
#include "batch/results/watershed_result.h"

#include <algorithm>

#include "arithmetic/extended.h"
#include "arithmetic/store_single.h"
#include "encoding/euc_kr.h"
#include "watershed/month_grid.h"

namespace kajiyama::batch {

namespace {

MonthValues rowOf(const MonthGrid& grid, int year) {
  MonthValues values{};
  for (int month = 1; month <= MONTHS; ++month) {
    values[month - 1] = grid(month, year);
  }
  return values;
}

// Σ mean(m) × days(m) ÷ 365 in extended precision, stored once: the mean
// annual volume over the seconds of a year, from the values the MONTH row
// is made of rather than from its rounded sum.
float meanAnnualDischarge(const MonthValues& mean) {
  constexpr float DAYS_IN_YEAR = 365.0f;
  // Weighting by days keeps a steady flow unchanged: twelve means of 2 m³/s add up to 2 × 365 =
  // 730, and 730 ÷ 365 is 2 again.
  Extended dayDischarges{0.0f};
  for (int month = 1; month <= MONTHS; ++month) {
    dayDischarges += Extended{mean[static_cast<std::size_t>(month - 1)]} *
                     Extended{daysInMonth(month)};
  }
  return storeSingle(dayDischarges / Extended{DAYS_IN_YEAR});
}

}  // namespace

std::string textToUtf8(const records::Text80& text, std::size_t width) {
  std::string_view bytes(text.data(),
                         width < text.size() ? width : text.size());
  // Everything from the first zero byte on is dropped, not just that byte. This comes before the
  // blanks are stripped, so blanks standing just ahead of the zero go too.
  const std::size_t zero = bytes.find('\0');
  if (zero != std::string_view::npos) bytes = bytes.substr(0, zero);
  while (!bytes.empty() && bytes.back() == ' ') bytes.remove_suffix(1);
  while (!bytes.empty() && bytes.front() == ' ') bytes.remove_prefix(1);
  // The cast matters where char is signed, since bytes of 0x80 and above would be negative there
  // and pass as ASCII. An empty text counts as ASCII and returns an empty string.
  const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x80;
  });
  if (ascii) return std::string(bytes);
  // Bytes that are no character of either encoding become U+FFFD.
  return encoding::validUtf8(encoding::eucKrToUtf8Lenient(bytes));
}

WatershedResult readWatershedResult(const RunOutcome& outcome) {
  WatershedResult result;
  // Blocks captured with StationRows::kDropped still give a station with its number, names and
  // area, but with no years or rows.
  for (const StationBlock& block : outcome.stations) {
    StationResult station;
    station.slot = block.slot;
    station.heading = textToUtf8(block.heading, 60);
    station.name = textToUtf8(block.name, 40);
    station.area = block.area;
    for (const records::Text80& label : block.yearLabels) {
      station.years.push_back(textToUtf8(label, 5));
    }
    station.rain = block.rain;
    station.weighted = block.weighted;
    result.stations.push_back(std::move(station));
  }
  // Without a state the result keeps its defaults beside the stations, and complete stays false
  // even for status 0.
  if (!outcome.state) return result;
  const WatershedRun& run = *outcome.state;
  result.name = textToUtf8(run.watershedName);
  result.number = run.watershedNumber;
  result.area = run.watershedArea;
  result.complete = outcome.status == 0;
  // A run that failed stops here, so its coefficient, years and summary stay at their defaults.
  if (!result.complete) return result;
  result.coefficient = run.watershedCoefficient;
  const int years = run.yearCount;
  for (int year = 1; year <= years; ++year) {
    RunoffYear row;
    row.label = textToUtf8(run.yearLabels[year - 1], 5);
    row.areaRain = rowOf(run.areaRain, year);
    row.modifiedRain = rowOf(run.modifiedRain, year);
    row.runoffHeight = rowOf(run.runoffHeight, year);
    row.discharge = rowOf(run.runoffDischarge, year);
    result.years.push_back(row);
  }
  SummaryRows& summary = result.summary;
  // The summary is read at the row of the last year, not from a row of its own: with 10 years,
  // total is row 10 of dischargeColumnSums. The sums over months stand likewise at month 12 of
  // that row.
  summary.total = rowOf(run.dischargeColumnSums, years);
  summary.sumOfYearTotals = run.yearTotalSums(MONTHS, years);
  summary.mean = rowOf(run.meanDischarge, years);
  summary.sumOfMonthlyMeans = run.meanYearTotal;
  summary.volume = rowOf(run.meanMonthVolume, years);
  summary.meanAnnualVolume = run.volumeRowSums(MONTHS, years);
  // Needs summary.mean, so it must follow that assignment; before it, the twelve zeros would give
  // 0.
  summary.meanAnnualDischarge = meanAnnualDischarge(summary.mean);
  return result;
}

}  // namespace kajiyama::batch
