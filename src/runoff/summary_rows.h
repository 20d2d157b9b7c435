// The TOTAL, MEAN and MONTH rows under the runoff-discharge table.
#pragma once

#include "watershed/watershed_run.h"

namespace kajiyama {

// Column sums down the years, sums of the year totals, means over the
// years, monthly volumes in 10^6 m³ and their sum; then the three rows and
// the report's closing double rule. Every derived row lives in the row of
// the last year of its grid.
void writeSummaryRows(WatershedRun& run);

}  // namespace kajiyama
