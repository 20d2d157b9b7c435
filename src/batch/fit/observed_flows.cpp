/*
 * Turns the bytes of a discharge table into two lists in row order, one of months with a value and
 * one of rows without. parseCsv splits the bytes, findColumns locates the three columns, and each
 * row is then checked for year, month, repetition, missing marker and number, in that order. The
 * first fault ends the reading, so the lists may be partly filled when the result is false.
 */
#include "batch/fit/observed_flows.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <set>
#include <utility>

namespace kajiyama::batch {

namespace {

// A field that strtod reads whole as infinity, NaN or beyond the range of
// a double: 1e400, -inf, NaN.
bool isNonFinite(const std::string& text) {
  if (text.empty()) return false;
  char* end = nullptr;
  // strtod sets errno on a range error but leaves it alone on success, so an older ERANGE could be
  // taken for this field's.
  errno = 0;
  const double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return false;
  // Underflow can set ERANGE too, but with a result near 0, so 1e-400 does not count as
  // non-finite, while 1e400 does.
  return !std::isfinite(value) ||
         (errno == ERANGE && value != 0.0 && std::fabs(value) > 1.0);
}

}  // namespace

bool isMissingDischarge(std::string_view field,
                        const std::vector<std::string>& codes) {
  if (field.empty() || field == "NA" || field == "na" || field == "N/A" ||
      field == "n/a") {
    return true;
  }
  const std::optional<double> value = parseNumber(field);
  for (const std::string& code : codes) {
    const std::optional<double> number = parseNumber(code);
    // A numeric code is compared by value alone, with no fallback to its text; other codes are
    // compared byte for byte, case included.
    if (number ? value && *value == *number : field == code) return true;
  }
  return false;
}

bool readObservedFlows(std::string_view bytes,
                       const std::vector<std::string>& missingCodes,
                       ObservedFlows& flows, TableError& error) {
  flows = {};
  CsvTable table;
  if (!parseCsv(bytes, table, error)) return false;
  std::vector<std::size_t> columns;
  if (!findColumns(table, {"year", "month", "discharge_m3s"}, columns, error)) {
    return false;
  }
  std::set<std::pair<long, int>> seen;
  for (const CsvRow& row : table.rows) {
    const std::string yearText = fieldOf(row, columns[0]);
    const std::string monthText = fieldOf(row, columns[1]);
    const std::string dischargeText = fieldOf(row, columns[2]);
    const std::optional<long> year = parseWhole(yearText);
    if (!year) {
      error = {row.line, "the year `" + yearText + "` is not a whole number",
               columnOf(row, columns[0])};
      return false;
    }
    const std::optional<long> month = parseWhole(monthText);
    if (!month || *month < 1 || *month > 12) {
      error = {row.line, "the month `" + monthText + "` is not 1 to 12",
               columnOf(row, columns[1])};
      return false;
    }
    // Recorded before the discharge is looked at, so a month given once as missing and once with a
    // value is a repeat too.
    if (!seen.emplace(*year, static_cast<int>(*month)).second) {
      error = {row.line,
               "month " + std::to_string(*month) + " of " +
                   std::to_string(*year) + " is given twice",
               columnOf(row, columns[1])};
      return false;
    }
    ObservedMonth observed{*year, static_cast<int>(*month), 0.0, row.line};
    // Must precede the sign test: with -999 declared missing, the row lands in missing instead of
    // failing as below 0.
    if (isMissingDischarge(dischargeText, missingCodes)) {
      flows.missing.push_back(observed);
      continue;
    }
    const int column = columnOf(row, columns[2]);
    const std::optional<double> discharge = parseNumber(dischargeText);
    if (!discharge) {
      error = {
          row.line,
          "the discharge `" + dischargeText + "` is not " +
              (isNonFinite(dischargeText) ? "a finite number" : "a number"),
          column};
      return false;
    }
    if (*discharge < 0.0) {
      error = {row.line,
               "the discharge `" + dischargeText +
                   "` is below 0; a code that marks a missing month is "
                   "declared with --missing-value " +
                   dischargeText,
               column};
      return false;
    }
    observed.discharge = *discharge;
    flows.months.push_back(observed);
  }
  return true;
}

bool readObservedFlows(std::string_view bytes,
                       std::vector<ObservedMonth>& months, TableError& error) {
  ObservedFlows flows;
  // After a fault, months still receives the rows accepted before it.
  const bool read = readObservedFlows(bytes, {}, flows, error);
  months = std::move(flows.months);
  return read;
}

}  // namespace kajiyama::batch
