// Reading the input data file: the watershed records, each station block
// and the closing record, one record per read.
#pragma once

#include "watershed/watershed_run.h"

namespace kajiyama {

// The watershed name record (A80) and the watershed area record (I5,F10.3).
void readWatershedRecords(WatershedRun& run);

// The heading record of a station block (A80).
void readStationHeading(WatershedRun& run);

// The rest of a station block: station number, station name, year count
// and station area, the year rows, the continuation flag. True when the
// file ends where a year row is due; the run then stops, and the reason is
// already on standard error.
bool readStationBody(WatershedRun& run);

// The closing record: the year count of the runoff stages and the
// watershed coefficient (I5,F10.5).
void readClosingRecord(WatershedRun& run);

}  // namespace kajiyama
