#include "batch/fit/flow_metrics.h"

#include <cmath>

namespace kajiyama::batch {

FlowMetrics flowMetrics(std::span<const double> observed,
                        std::span<const double> computed) {
  FlowMetrics metrics;
  const std::size_t n = observed.size();
  metrics.months = n;
  if (n == 0 || computed.size() != n) return metrics;

  double observedSum = 0.0;
  double computedSum = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    observedSum += observed[i];
    computedSum += computed[i];
  }
  const double count = static_cast<double>(n);
  const double observedMean = observedSum / count;
  const double computedMean = computedSum / count;

  double squaredError = 0.0;    // Σ(c - o)²
  double observedSpread = 0.0;  // Σ(o - ō)²
  double computedSpread = 0.0;  // Σ(c - c̄)²
  double coSpread = 0.0;        // Σ(o - ō)(c - c̄)
  double difference = 0.0;      // Σ(c - o)
  for (std::size_t i = 0; i < n; ++i) {
    const double error = computed[i] - observed[i];
    const double o = observed[i] - observedMean;
    const double c = computed[i] - computedMean;
    squaredError += error * error;
    observedSpread += o * o;
    computedSpread += c * c;
    coSpread += o * c;
    difference += error;
  }

  metrics.rmse = std::sqrt(squaredError / count);
  if (observedSpread > 0.0) metrics.nse = 1.0 - squaredError / observedSpread;
  if (observedSum != 0.0) metrics.pbias = 100.0 * difference / observedSum;
  if (observedSpread > 0.0 && computedSpread > 0.0) {
    const double r = coSpread / std::sqrt(observedSpread * computedSpread);
    metrics.r2 = r * r;
    if (observedMean != 0.0) {
      const double alpha = std::sqrt(computedSpread / observedSpread);
      const double beta = computedMean / observedMean;
      metrics.kge = 1.0 - std::sqrt((r - 1.0) * (r - 1.0) +
                                    (alpha - 1.0) * (alpha - 1.0) +
                                    (beta - 1.0) * (beta - 1.0));
    }
  }
  return metrics;
}

}  // namespace kajiyama::batch
