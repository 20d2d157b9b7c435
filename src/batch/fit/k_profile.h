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
  std::string title;  // the input and the years fitted to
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

// The picture, 960 × 540 units (y downward), the plot from x 80 to 880 and
// y 70 to 460:
//   x  K from the lowest K tried to the highest, evenly in K, or evenly in
//      ln(1 + K) (as the scan spaces them) when 1 + the highest is more
//      than ten times 1 + the lowest; ticks at 1, 2 or 5 times a power of
//      ten, or at 0, 1, 10, 100, ... on ln(1 + K)
//   y  the objective, from the largest value (of either line) down to the
//      smallest, but no further than 1 below the largest: a value below
//      lies on the bottom edge; ticks at 1, 2 or 5 times a power of ten
// The objective as a line (class "profile"), broken where it has no value;
// over the validation years as a dashed line ("validation"); the K within
// the tolerance shaded ("interval") with the level of the best less the
// tolerance ("tolerance"); the best K as a vertical line ("best"). Text
// goes through svgText.
std::string profileSvg(const KProfile& profile);

}  // namespace kajiyama::batch
