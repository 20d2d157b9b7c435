/*
 * Turns a run's results into four CSV tables, each built in one string and returned whole. Text
 * cells pass through csvField, which decides on quotes and on the guard against formulas; floats
 * are written in their shortest form. The two monthly tables multiply years by months into rows,
 * while the two summary tables stay at their header line until the result is complete.
 */
#include "batch/outputs/csv_writer.h"

#include <charconv>

#include "batch/outputs/number_text.h"

namespace kajiyama::batch {

std::string shortestFloat(float value) {
  std::string text;
  appendShortest(text, value);
  return text;
}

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
  // Digits before and after the point are counted together, so "5." and ".5" pass, while "-" and
  // "." have none and fail.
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
  // Anything left over rejects the text: "-1+2" stops at the second sign, is no plain number and
  // so is guarded as a formula.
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
  // The apostrophe goes inside the opening quote, which makes it part of the cell; this is why a
  // formula is quoted even without a comma.
  std::string out = formula ? "\"'" : "\"";
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

namespace {

void appendInteger(std::string& out, int value) {
  // An int of 32 bits takes at most 11 characters, so to_chars does not run out of room here.
  char text[16];
  out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// The bytes of the lines of a table, about: a year's or a month's fields.
constexpr std::size_t BYTES_PER_FIELD = 10;

}  // namespace

std::string stationsCsv(const WatershedResult& result) {
  std::string out = "slot,station,year,month,rain_mm,weighted_mm\n";
  std::size_t rows = 0;
  for (const StationResult& station : result.stations) {
    rows += station.years.size() * MONTHS;
  }
  // An estimate of six fields a row that only saves reallocations; with longer names the string
  // simply grows.
  out.reserve(out.size() + rows * 6 * BYTES_PER_FIELD);
  for (const StationResult& station : result.stations) {
    // Slot and name are the same in every row of a station, so they are formatted and escaped once
    // and then copied.
    std::string head;
    appendInteger(head, station.slot);
    head += ',';
    head += csvField(station.name);
    head += ',';
    // One index runs through years, rain and weighted, so the three must have a row for each year.
    for (std::size_t row = 0; row < station.years.size(); ++row) {
      const std::string year = csvField(station.years[row]) + ',';
      for (int month = 1; month <= MONTHS; ++month) {
        out += head;
        out += year;
        appendInteger(out, month);
        out += ',';
        appendShortest(out, station.rain[row][month - 1]);
        out += ',';
        appendShortest(out, station.weighted[row][month - 1]);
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
  out.reserve(out.size() + result.years.size() * MONTHS * 6 * BYTES_PER_FIELD);
  for (const RunoffYear& year : result.years) {
    const std::string label = csvField(year.label) + ',';
    for (int month = 1; month <= MONTHS; ++month) {
      const std::size_t m = static_cast<std::size_t>(month - 1);
      out += label;
      appendInteger(out, month);
      // The order here must stay that of the column names in the header line.
      for (const float value : {year.areaRain[m], year.modifiedRain[m],
                                year.runoffHeight[m], year.discharge[m]}) {
        out += ',';
        appendShortest(out, value);
      }
      out += '\n';
    }
  }
  return out;
}

std::string summaryCsv(const WatershedResult& result) {
  const SummaryRows& rows = result.summary;
  std::string out = "month,total,mean,volume_1e6m3\n";
  // A table without rows is still well formed, and a reader can't mistake unfinished sums for
  // results.
  if (!result.complete) return out;
  for (int month = 1; month <= MONTHS; ++month) {
    const std::size_t m = static_cast<std::size_t>(month - 1);
    out += std::to_string(month);
    for (const float value : {rows.total[m], rows.mean[m], rows.volume[m]}) {
      out += ',';
      appendShortest(out, value);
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
  // Empty before the first value and a comma before the others, so the row has no comma at either
  // end.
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
