// Goodness of fit of computed against observed monthly discharge, in double
// precision, apart from the arithmetic of the run.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

namespace kajiyama::batch {

// Over n pairs of observed o and computed c, with means ō and c̄ and
// standard deviations σo and σc (divided by n):
//   nse   = 1 - Σ(c - o)² / Σ(o - ō)²        (Nash-Sutcliffe efficiency)
//   r     = Σ(o - ō)(c - c̄) / √(Σ(o - ō)² Σ(c - c̄)²)   (Pearson)
//   kge   = 1 - √((r - 1)² + (σc/σo - 1)² + (c̄/ō - 1)²) (Kling-Gupta, 2009)
//   r2    = r²
//   pbias = 100 Σ(c - o) / Σo, percent; above 0 when the computed flows are
//           too high
//   rmse  = √(Σ(c - o)² / n), m³/s
// A measure that divides by zero (observed flows all equal, or summing to
// zero, or computed flows all equal for r) has no value.
struct FlowMetrics {
  std::size_t months = 0;
  std::optional<double> nse;
  std::optional<double> kge;
  std::optional<double> r2;
  std::optional<double> pbias;
  double rmse = 0.0;
};

// The measures of the pairs (observed[i], computed[i]); both spans have the
// same length, at least 1.
FlowMetrics flowMetrics(std::span<const double> observed,
                        std::span<const double> computed);

}  // namespace kajiyama::batch
