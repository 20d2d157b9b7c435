// The comparison of a run's monthly discharge with observed flows as one
// SVG picture of 960 × 720 units (y downward), each plot in a panel of its
// own:
//   scatter   x 80 to 380, y 70 to 370: each compared month at (observed,
//             computed), both axes from 0 to the same top, and the 1:1 line
//             from corner to corner
//   duration  x 520 to 880, y 70 to 370: the flow duration curve of each
//             series, the i-th largest of n flows at the exceedance
//             probability i/(n + 1) (Weibull), 0 to 100 % on x; log10 of the
//             discharge on y, from the power of ten at or below the smallest
//             flow above 0 to the one at or above the largest (one decade
//             at least); a flow of 0 has no place on it and is left out
//   regime    x 80 to 460, y 450 to 650: the mean of each calendar month
//             over the compared months, observed and computed, the month's
//             point in the middle of its twelfth of the width; 0 to top on y
//   measures  the measures of evaluate's text, from x 540, y 470, a line
//             each 17 units
// A top of a linear axis is the first multiple at or above the largest
// value of the step (1, 2 or 5 times a power of ten) that cuts it into at
// most five parts; its ticks are 0, step, ... top. Text goes through
// svgText, so the picture is well-formed XML whatever the names hold.
#pragma once

#include <string>
#include <vector>

#include "batch/fit/discharge_model.h"
#include "batch/fit/flow_metrics.h"
#include "batch/fit/observed_flows.h"

namespace kajiyama::batch {

struct ComparedMonth {
  int month = 0;  // 1 to 12
  double observed = 0.0;
  double computed = 0.0;
};

// The months both have, matched as pairMonths matches them, in the order of
// the computed years.
std::vector<ComparedMonth> comparedMonths(
    const std::vector<DischargeYear>& computed,
    const std::vector<ObservedMonth>& observed);

struct EvaluationFigure {
  std::string title;                  // the watershed, its area and K
  std::vector<ComparedMonth> months;  // at least one
  FlowMetrics metrics;
  std::vector<std::string> notes;  // lines below the measures
};

std::string evaluationSvg(const EvaluationFigure& figure);

}  // namespace kajiyama::batch
