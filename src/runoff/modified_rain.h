// Modified rainfall E: a month-dependent piecewise-linear rule on the area
// rainfall, and the rows of its report section.
#pragma once

#include <cstdint>

#include "records/units.h"
#include "watershed/watershed_run.h"

namespace kajiyama {

// The heading of the modified-rainfall section and its column header,
// written by the run before computeModifiedRain.
void writeModifiedRainHeading(const WatershedRun& run);

// E for every month of years 1 to yearCount by the rule (cells the rule
// leaves unassigned keep their value), then the running row sums, one data
// row per year and the double rule, written to `reportUnit`.
void computeModifiedRain(records::RecordUnits& units, int32_t reportUnit,
                         const YearLabels& yearLabels,
                         MonthGrid& modifiedRowSums, const MonthGrid& areaRain,
                         MonthGrid& modifiedRain, int32_t yearCount);

// One month's E by the rule, or false when the rule assigns none.
//   month 4, A = 0   -> 5.00       month 6, A = 3 -> -2.40
//   month 1, A = 2.9 -> unassigned month 3, any A -> 0
bool modifiedRainOf(int month, float areaRain, float* modified);

}  // namespace kajiyama
