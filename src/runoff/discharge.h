// Monthly mean discharge, and the inlet-discharge and runoff-discharge
// tables of the report.
#pragma once

#include "watershed/watershed_run.h"

namespace kajiyama {

// Q = h × A × 1000 ÷ (days × 86400) in m³/s from the unrounded height h in
// mm and the watershed area A in km², stored once.
//   h = kajiyamaHeight(250.3, 12.5, 0.35), A = 123.45, February
//     -> 11.281717300415039
float monthlyDischarge(Extended height, float watershedArea, int month);

// heightRowSums, the inlet-discharge table, dischargeRowSums and the
// runoff-discharge table up to the rule under its last year row. The year
// rows of each table are one statement.
void writeDischargeTables(WatershedRun& run);

}  // namespace kajiyama
