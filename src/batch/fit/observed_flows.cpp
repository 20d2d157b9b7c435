#include "batch/fit/observed_flows.h"

#include <set>
#include <utility>

namespace kajiyama::batch {

bool readObservedFlows(std::string_view bytes,
                       std::vector<ObservedMonth>& months, TableError& error) {
  months.clear();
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
      error = {row.line, "the year `" + yearText + "` is not a whole number"};
      return false;
    }
    const std::optional<long> month = parseWhole(monthText);
    if (!month || *month < 1 || *month > 12) {
      error = {row.line, "the month `" + monthText + "` is not 1 to 12"};
      return false;
    }
    if (!seen.emplace(*year, static_cast<int>(*month)).second) {
      error = {row.line, "month " + std::to_string(*month) + " of " +
                             std::to_string(*year) + " is given twice"};
      return false;
    }
    if (dischargeText.empty() || dischargeText == "NA" ||
        dischargeText == "na") {
      continue;
    }
    const std::optional<double> discharge = parseNumber(dischargeText);
    if (!discharge) {
      error = {row.line,
               "the discharge `" + dischargeText + "` is not a number"};
      return false;
    }
    months.push_back({*year, static_cast<int>(*month), *discharge});
  }
  return true;
}

}  // namespace kajiyama::batch
