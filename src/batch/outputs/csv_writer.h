// The results of a run as CSV in long form (one value per month and row),
// UTF-8 with a header line and LF line ends. Every number is the stored
// single value in the fewest digits that read back to the same float.
#pragma once

#include <string>

#include "batch/results/watershed_result.h"

namespace kajiyama::batch {

// The fewest decimal digits that read back to `value`: 0.1f -> "0.1",
// 1742.7412f -> "1742.7412", 1e-08f -> "1e-08".
std::string shortestFloat(float value);

// A CSV text field: quoted, with quotes doubled, when it holds a comma, a
// quote, a line end or a blank at either end. A text that a spreadsheet
// would take for a formula, one that begins with = + - @ TAB or CR and is
// not a plain decimal number, is shown as text: a single quote in front,
// the whole in quotes.
//   "A, B" -> "\"A, B\""    "=1+2" -> "\"'=1+2\""    "-3.5" -> "-3.5"
std::string csvField(std::string_view text);

// slot,station,year,month,rain_mm,weighted_mm: every station block in file
// order, its year rows, months 1 to 12.
std::string stationsCsv(const WatershedResult& result);

// year,month,area_rain_mm,modified_rain_mm,runoff_height_mm,discharge_m3s:
// the years of the runoff stages.
std::string runoffCsv(const WatershedResult& result);

// month,total,mean,volume_1e6m3: the months 1 to 12 of the TOTAL, MEAN and
// MONTH rows, so that `month` reads as a number.
std::string summaryCsv(const WatershedResult& result);

// mean_annual_discharge_m3s,mean_annual_volume_1e6m3,
// sum_of_monthly_means_m3s,sum_of_year_totals_m3s: one row of the values
// over the year, the thirteenth values of the rows under their meaning.
std::string annualCsv(const WatershedResult& result);

}  // namespace kajiyama::batch
