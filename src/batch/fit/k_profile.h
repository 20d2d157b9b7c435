// The objective of calibrate over the K it tried: as CSV for a spreadsheet
// and drawn as an SVG picture, so that a user sees how sharply the flows
// pin K down.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "batch/fit/calibration.h"

namespace kajiyama::batch {

struct KProfile {
  Objective objective = Objective::kNse;
  std::vector<ProfilePoint> points;  // every K tried, from the lowest up
  // The objective over the validation years at each of `points`; empty
  // without them.
  std::vector<std::optional<double>> validation;
  float best = 0.0f;
  double tolerance = 0.0;
  float intervalLow = 0.0f;  // the K within the tolerance of the best
  float intervalHigh = 0.0f;
};

// k,nse (the objective's word of --objective), and nse_validation with the
// validation years: K with its 5 decimals as the closing record holds it,
// the objective in the fewest digits that read back to it, empty where it
// has no value. LF line ends.
//   k,nse
//   0.00000,-0.5123
std::string profileCsv(const KProfile& profile);

// The picture: the objective over K as a line (the validation years' as a
// dashed second line), the interval within the tolerance shaded, the best K
// marked. K runs along x linearly, or as ln(1 + K) when the K tried span
// more than ten times 1 + their lowest, as the scan spaces them.
std::string profileSvg(const KProfile& profile);

}  // namespace kajiyama::batch
