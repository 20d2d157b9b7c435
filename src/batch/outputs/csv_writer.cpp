#include "batch/outputs/csv_writer.h"

#include "arithmetic/decimal_text.h"

namespace kajiyama::batch {

std::string shortestFloat(float value) { return shortestText(value); }

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A sign, digits with at most one decimal point, an exponent: "-3.5",
// "+1e-3", "-.5". A spreadsheet reads such a text as a number, never as a
// formula.
bool isPlainNumber(std::string_view text) {
  std::size_t at = 0;
  const auto digits = [&] {
    const std::size_t start = at;
    while (at < text.size() && isDigit(text[at])) ++at;
    return at - start;
  };
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  std::size_t mantissa = digits();
  if (at < text.size() && text[at] == '.') {
    ++at;
    mantissa += digits();
  }
  if (mantissa == 0) return false;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    if (digits() == 0) return false;
  }
  return at == text.size();
}

// The first bytes by which spreadsheets start a formula (TAB and CR as
// well, which some of them drop before looking).
bool readAsFormula(std::string_view text) {
  return !text.empty() &&
         std::string_view("=+-@\t\r").find(text.front()) !=
             std::string_view::npos &&
         !isPlainNumber(text);
}

}  // namespace

std::string csvField(std::string_view text) {
  const bool formula = readAsFormula(text);
  const bool quoted =
      formula || text.find_first_of(",\"\r\n") != std::string_view::npos ||
      (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  if (!quoted) return std::string(text);
  std::string out = formula ? "\"'" : "\"";
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string stationsCsv(const WatershedResult& result) {
  std::string out = "slot,station,year,month,rain_mm,weighted_mm\n";
  for (const StationResult& station : result.stations) {
    const std::string head =
        std::to_string(station.slot) + ',' + csvField(station.name) + ',';
    for (std::size_t row = 0; row < station.years.size(); ++row) {
      const std::string year = csvField(station.years[row]) + ',';
      for (int month = 1; month <= MONTHS; ++month) {
        out += head;
        out += year;
        out += std::to_string(month);
        out += ',';
        out += shortestFloat(station.rain[row][month - 1]);
        out += ',';
        out += shortestFloat(station.weighted[row][month - 1]);
        out += '\n';
      }
    }
  }
  return out;
}

std::string runoffCsv(const WatershedResult& result) {
  std::string out =
      "year,month,area_rain_mm,modified_rain_mm,runoff_height_mm,"
      "discharge_m3s\n";
  for (const RunoffYear& year : result.years) {
    const std::string label = csvField(year.label) + ',';
    for (int month = 1; month <= MONTHS; ++month) {
      const std::size_t m = static_cast<std::size_t>(month - 1);
      out += label;
      out += std::to_string(month);
      for (const float value : {year.areaRain[m], year.modifiedRain[m],
                                year.runoffHeight[m], year.discharge[m]}) {
        out += ',';
        out += shortestFloat(value);
      }
      out += '\n';
    }
  }
  return out;
}

std::string summaryCsv(const WatershedResult& result) {
  const SummaryRows& rows = result.summary;
  std::string out = "month,total,mean,volume_1e6m3\n";
  if (!result.complete) return out;
  for (int month = 1; month <= MONTHS; ++month) {
    const std::size_t m = static_cast<std::size_t>(month - 1);
    out += std::to_string(month);
    for (const float value : {rows.total[m], rows.mean[m], rows.volume[m]}) {
      out += ',';
      out += shortestFloat(value);
    }
    out += '\n';
  }
  return out;
}

std::string annualCsv(const WatershedResult& result) {
  const SummaryRows& rows = result.summary;
  std::string out =
      "mean_annual_discharge_m3s,mean_annual_volume_1e6m3,"
      "sum_of_monthly_means_m3s,sum_of_year_totals_m3s\n";
  if (!result.complete) return out;
  const char* separator = "";
  for (const float value : {rows.meanAnnualDischarge, rows.meanAnnualVolume,
                            rows.sumOfMonthlyMeans, rows.sumOfYearTotals}) {
    out += separator;
    out += shortestFloat(value);
    separator = ",";
  }
  out += '\n';
  return out;
}

}  // namespace kajiyama::batch
