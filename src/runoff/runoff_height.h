// The Kajiyama runoff height of every month.
#pragma once

#include "watershed/watershed_run.h"

namespace kajiyama {

// R = E + √(P² + (138.6·K + 10.2)²) − 138.6·K, with P² stored as single,
// 138.6·K + 10.2 rounded to single for one factor of its square, the square
// stored as single, and nothing else rounded. Zero rain and zero E give
// 10.2 (for K = 0.5 the stored height is 10.199996948242188).
//   P = 100.0, E = 0, K = 0.5     -> stored 58.45072937011719
//   P = 250.3, E = 12.5, K = 0.35 -> stored 221.08328247070312
Extended kajiyamaHeight(float rain, float modifiedRain, float coefficient);

// runoffHeight and runoffDischarge for years 1 to yearCount; each month's
// discharge comes from the unrounded height.
void computeRunoff(WatershedRun& run);

}  // namespace kajiyama
