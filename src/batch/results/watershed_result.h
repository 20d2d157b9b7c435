// The result of one run read out of its state, with names and labels as
// UTF-8 text: what the CSV, JSON and SVG writers and the evaluation of a run
// work from. Every number is the single value the run stored.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "batch/results/run_one.h"

namespace kajiyama::batch {

using MonthValues = std::array<float, MONTHS>;

struct StationResult {
  int slot = 0;
  std::string heading;                // UTF-8, blanks at the end removed
  std::string name;                   // UTF-8, blanks at the end removed
  float area = 0.0f;                  // km²
  std::vector<std::string> years;     // year labels, blanks removed
  std::vector<MonthValues> rain;      // mm, by year row
  std::vector<MonthValues> weighted;  // mm, by year row
};

// One year of the runoff stages.
struct RunoffYear {
  std::string label;           // the year label, blanks removed
  MonthValues areaRain{};      // mm
  MonthValues modifiedRain{};  // mm
  MonthValues runoffHeight{};  // mm
  MonthValues discharge{};     // m³/s
};

// The TOTAL, MEAN and MONTH rows of the report, twelve months and the
// thirteenth value of each, and the mean annual discharge the report does
// not print. The thirteenth values of TOTAL and MEAN are sums of mean
// discharges, which are no flow; the mean annual discharge is.
struct SummaryRows {
  MonthValues total{};  // m³/s, each month's discharge summed over the years
  // TOTAL's thirteenth: the year totals (the sum of a year's twelve mean
  // discharges) summed over the years, m³/s.
  float sumOfYearTotals = 0.0f;
  MonthValues mean{};  // m³/s, the mean discharge of each month
  // MEAN's thirteenth: the mean year total, which is the sum of the twelve
  // monthly mean discharges, m³/s.
  float sumOfMonthlyMeans = 0.0f;
  MonthValues volume{};  // 10^6 m³, the mean runoff volume of each month
  // MONTH's thirteenth: the twelve volumes summed, the mean annual runoff
  // volume, 10^6 m³.
  float meanAnnualVolume = 0.0f;
  // The mean discharge over a year of 365 days, m³/s: each month's mean
  // discharge times its days (February 28, as the run counts them), summed
  // in month order and divided by 365, rounded once.
  float meanAnnualDischarge = 0.0f;
};

struct WatershedResult {
  bool complete = false;     // the run reached its summary rows and stopped
  std::string name;          // UTF-8, blanks at the end removed
  int number = 0;            // read and not used by the run
  float area = 0.0f;         // km²
  float coefficient = 0.0f;  // K of the closing record
  std::vector<StationResult> stations;  // every complete block, in order
  std::vector<RunoffYear> years;        // complete runs only
  SummaryRows summary;                  // complete runs only
};

// Reads the result of `outcome`. A run that failed has its watershed
// records and the station blocks it completed, and no runoff years.
WatershedResult readWatershedResult(const RunOutcome& outcome);

// An 80-byte text of the run as UTF-8: zero bytes and trailing blanks
// dropped, EUC-KR characters converted, any other byte kept as U+FFFD.
std::string textToUtf8(const records::Text80& text, std::size_t width = 80);

}  // namespace kajiyama::batch
