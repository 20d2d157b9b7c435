/*
 * Turns the bytes of a CSV table into a checked list of gauges, stopping at the first fault with a
 * line number and a message. The header decides first whether the coordinates are degrees or plane
 * ones, and the column positions found there serve the rows that follow. In a row the slot is
 * checked before the coordinates, so that their messages can name the station. The caller's table
 * is emptied at the start and filled row by row, so after a failure it may hold the gauges that
 * came before the faulty row.
 */
#include "batch/thiessen/gauge_table.h"

#include <cmath>
#include <cstdio>
#include <map>

namespace kajiyama::batch {

namespace {

// Ten significant digits without trailing zeros: a message shows 180.5, where std::to_string would
// give 180.500000.
std::string number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

}  // namespace

bool readGaugeTable(std::string_view bytes, GaugeTable& table,
                    TableError& error) {
  table = {};
  CsvTable csv;
  if (!parseCsv(bytes, csv, error)) return false;
  const bool lonLat = csv.column("lon") && csv.column("lat");
  const bool xy = csv.column("x") && csv.column("y");
  if (lonLat && xy) {
    error = {1, "the table has both lon,lat and x,y columns: keep one pair"};
    return false;
  }
  // With neither pair present this settles on lon,lat; findColumns then fails, and the wider
  // message below replaces its error.
  table.lonLat = !xy;
  std::vector<std::size_t> columns;
  const std::vector<std::string> names =
      table.lonLat ? std::vector<std::string>{"station", "name", "lon", "lat"}
                   : std::vector<std::string>{"station", "name", "x", "y"};
  if (!findColumns(csv, names, columns, error)) {
    if (!lonLat && !xy) {
      error = {1,
               "the table needs the columns station, name and either "
               "lon,lat or x,y"};
    }
    return false;
  }
  if (csv.rows.empty()) {
    error = {0, "no gauge in the table"};
    return false;
  }
  if (csv.rows.size() > static_cast<std::size_t>(LAST_SLOT)) {
    error = {0, std::to_string(csv.rows.size()) +
                    " gauges in the table: a network has at most 10"};
    return false;
  }
  std::map<int, long> slotLines;
  for (const CsvRow& row : csv.rows) {
    Gauge gauge;
    gauge.line = row.line;
    const std::string slotText = fieldOf(row, columns[0]);
    const std::optional<long> slot = parseWhole(slotText);
    // The range is tested on the long, before the cast to int could change the value.
    if (!slot || *slot < FIRST_SLOT || *slot > LAST_SLOT) {
      error = {row.line, "station `" + slotText + "` is not a slot 1 to 10"};
      return false;
    }
    gauge.slot = static_cast<int>(*slot);
    if (const auto seen = slotLines.find(gauge.slot); seen != slotLines.end()) {
      error = {row.line, "station " + std::to_string(gauge.slot) +
                             " is given twice (also on line " +
                             std::to_string(seen->second) + ")"};
      return false;
    }
    slotLines[gauge.slot] = row.line;
    gauge.name = fieldOf(row, columns[1]);
    const std::string& xName = names[2];
    const std::string& yName = names[3];
    const std::optional<double> x = parseNumber(fieldOf(row, columns[2]));
    const std::optional<double> y = parseNumber(fieldOf(row, columns[3]));
    // A NaN would pass the range checks below, since comparing it with a limit gives false, so it
    // is stopped here along with the infinities.
    if (!x || !std::isfinite(*x)) {
      error = {row.line, xName + " `" + fieldOf(row, columns[2]) +
                             "` of station " + std::to_string(gauge.slot) +
                             " is not a number"};
      return false;
    }
    if (!y || !std::isfinite(*y)) {
      error = {row.line, yName + " `" + fieldOf(row, columns[3]) +
                             "` of station " + std::to_string(gauge.slot) +
                             " is not a number"};
      return false;
    }
    // Only degrees have limits known here, and both ends are allowed: 180 passes, 180.5 does not.
    if (table.lonLat && std::fabs(*x) > 180.0) {
      error = {row.line, "lon " + number(*x) + " of station " +
                             std::to_string(gauge.slot) +
                             " is outside -180 to 180 degrees"};
      return false;
    }
    if (table.lonLat && std::fabs(*y) > 90.0) {
      error = {row.line, "lat " + number(*y) + " of station " +
                             std::to_string(gauge.slot) +
                             " is outside -90 to 90 degrees"};
      return false;
    }
    gauge.x = *x;
    gauge.y = *y;
    table.gauges.push_back(std::move(gauge));
  }
  return true;
}

}  // namespace kajiyama::batch
