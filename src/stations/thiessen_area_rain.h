// Thiessen weighting of each station's rainfall by its share of the
// watershed area, and the watershed's area rainfall summed from the slots.
#pragma once

#include "watershed/watershed_run.h"

namespace kajiyama {

// Slot stationNumber of weightedRain, rows 1 to yearCount:
// rain × station area ÷ watershed area, stored once.
void weightStation(WatershedRun& run);

// areaRain from all ten slots, then its running row sums.
void sumAreaRain(WatershedRun& run);

}  // namespace kajiyama
