// The rain gauges of a Thiessen network as a table: a CSV file with a
// header line and the columns station (the slot, 1 to 10), name, and
// either lon,lat (degrees on WGS 84) or x,y (in a CRS named elsewhere).
// Other columns are left alone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "batch/inputs/csv_table.h"

namespace kajiyama::batch {

inline constexpr int FIRST_SLOT = 1;
inline constexpr int LAST_SLOT = 10;

struct Gauge {
  int slot = 0;
  std::string name;  // UTF-8, as the table holds it
  double x = 0.0;    // longitude or easting
  double y = 0.0;    // latitude or northing
  long line = 0;     // of the table
};

struct GaugeTable {
  bool lonLat = true;         // lon,lat columns; else x,y
  std::vector<Gauge> gauges;  // in the order of the table
};

// Reads the table `bytes`. False with `error` at the first fault: a column
// missing, a slot that is not 1 to 10 or is given twice, a coordinate that
// is not a number or, in degrees, out of range; no gauge, or more than 10.
bool readGaugeTable(std::string_view bytes, GaugeTable& table,
                    TableError& error);

}  // namespace kajiyama::batch
