// The station sections of the report and the area-rainfall table.
#pragma once

#include "watershed/watershed_run.h"

namespace kajiyama {

// The station heading box: a form feed, two empty records, "▣::: " with
// the first 60 bytes of the heading, 30 "@".
void writeStationHeading(WatershedRun& run);

// The input-data section: box, station name and area, unit line, column
// header, one row per year with its running row sum, double rule.
void writeStationTable(WatershedRun& run);

// The area-rainfall table.
void writeAreaRainTable(WatershedRun& run);

}  // namespace kajiyama
