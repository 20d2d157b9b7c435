// The station sections of the report, the Thiessen weighting of each
// station and the watershed's area rainfall with its table.
#pragma once

#include "watershed/watershed_run.h"

namespace kajiyama {

// The station heading box: a form feed, two empty records, "▣::: " with
// the first 60 bytes of the heading, 30 "@".
void writeStationHeading(WatershedRun& run);

// The input-data section: box, station name and area, unit line, column
// header, one row per year with its running row sum, double rule.
void writeStationTable(WatershedRun& run);

// Slot stationNumber of weightedRain, rows 1 to yearCount:
// rain × station area ÷ watershed area, stored once.
void weightStation(WatershedRun& run);

// areaRain from all ten slots, then its running row sums.
void sumAreaRain(WatershedRun& run);

// The area-rainfall table.
void writeAreaRainTable(WatershedRun& run);

}  // namespace kajiyama
