// The goodness-of-fit measures on series small enough to work by hand.
#include "batch/fit/flow_metrics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kajiyama::testing {
namespace {

using batch::FlowMetrics;
using batch::flowMetrics;

TEST(FlowMetricsTest, FourMonthsWorkedByHand) {
  // o = 1 2 3 4, c = 2 2 4 4: ō = 2.5, c̄ = 3.
  //   c - o = 1 0 1 0: Σ(c - o)² = 2, Σ(c - o) = 2, Σo = 10
  //   o - ō = -1.5 -0.5 0.5 1.5: Σ(o - ō)² = 5
  //   c - c̄ = -1 -1 1 1: Σ(c - c̄)² = 4, Σ(o - ō)(c - c̄) = 4
  //   NSE = 1 - 2/5 = 0.6
  //   r = 4/√(5·4) = 2/√5, R² = 0.8
  //   α = σc/σo = √(4/5) = 2/√5, β = 3/2.5 = 1.2
  //   KGE = 1 - √(2(1 - 2/√5)² + 0.2²) = 1 - √(3.64 - 8/√5) = 0.75041787...
  //   PBIAS = 100·2/10 = 20 %, RMSE = √(2/4) = 0.70710678...
  const std::vector<double> observed = {1, 2, 3, 4};
  const std::vector<double> computed = {2, 2, 4, 4};
  const FlowMetrics m = flowMetrics(observed, computed);
  EXPECT_EQ(m.months, 4u);
  EXPECT_NEAR(*m.nse, 0.6, 1e-15);
  EXPECT_NEAR(*m.r2, 0.8, 1e-15);
  EXPECT_NEAR(*m.kge, 1.0 - std::sqrt(3.64 - 8.0 / std::sqrt(5.0)), 1e-15);
  EXPECT_NEAR(*m.kge, 0.750417877, 1e-9);
  EXPECT_NEAR(*m.pbias, 20.0, 1e-13);
  EXPECT_NEAR(m.rmse, std::sqrt(0.5), 1e-15);
}

TEST(FlowMetricsTest, ComputedTooLowByAThird) {
  // o = 3 6 9, c = 2 4 6 = (2/3)·o: ō = 6, c̄ = 4.
  //   c - o = -1 -2 -3: Σ(c - o)² = 14, Σ(c - o) = -6, Σo = 18
  //   Σ(o - ō)² = 9 + 0 + 9 = 18: NSE = 1 - 14/18 = 2/9
  //   c is a multiple of o: r = 1, R² = 1
  //   α = σc/σo = 2/3, β = c̄/ō = 2/3:
  //   KGE = 1 - √(0² + (1/3)² + (1/3)²) = 1 - √2/3 = 0.52859547...
  //   PBIAS = 100·(-6)/18 = -33.33... %, RMSE = √(14/3)
  const std::vector<double> observed = {3, 6, 9};
  const std::vector<double> computed = {2, 4, 6};
  const FlowMetrics m = flowMetrics(observed, computed);
  EXPECT_NEAR(*m.nse, 2.0 / 9.0, 1e-15);
  EXPECT_NEAR(*m.r2, 1.0, 1e-15);
  EXPECT_NEAR(*m.kge, 1.0 - std::sqrt(2.0) / 3.0, 1e-15);
  EXPECT_NEAR(*m.pbias, -100.0 / 3.0, 1e-13);
  EXPECT_NEAR(m.rmse, std::sqrt(14.0 / 3.0), 1e-15);
}

TEST(FlowMetricsTest, PerfectFit) {
  const std::vector<double> flows = {3.5, 5.25, 7.0};
  const FlowMetrics m = flowMetrics(flows, flows);
  EXPECT_EQ(*m.nse, 1.0);
  EXPECT_EQ(*m.r2, 1.0);
  EXPECT_EQ(*m.kge, 1.0);
  EXPECT_EQ(*m.pbias, 0.0);
  EXPECT_EQ(m.rmse, 0.0);
}

TEST(FlowMetricsTest, MeasuresThatDivideByZeroHaveNoValue) {
  // Computed flows all at the observed mean: NSE = 1 - 5/5 = 0; the
  // computed flows have no spread, so neither r nor KGE has a value.
  {
    const FlowMetrics m = flowMetrics(std::vector<double>{1, 2, 3, 4},
                                      std::vector<double>{2.5, 2.5, 2.5, 2.5});
    EXPECT_EQ(*m.nse, 0.0);
    EXPECT_FALSE(m.r2);
    EXPECT_FALSE(m.kge);
    EXPECT_EQ(*m.pbias, 0.0);
    EXPECT_EQ(m.rmse, std::sqrt(1.25));
  }
  // Observed flows all equal: no NSE, no r; Σo = 4, Σ(c - o) = 0.
  {
    const FlowMetrics m =
        flowMetrics(std::vector<double>{2, 2}, std::vector<double>{1, 3});
    EXPECT_FALSE(m.nse);
    EXPECT_FALSE(m.r2);
    EXPECT_FALSE(m.kge);
    EXPECT_EQ(*m.pbias, 0.0);
    EXPECT_EQ(m.rmse, 1.0);
  }
  // Observed flows summing to zero: no percent bias.
  {
    const FlowMetrics m =
        flowMetrics(std::vector<double>{-1, 1}, std::vector<double>{0, 2});
    EXPECT_FALSE(m.pbias);
    EXPECT_EQ(*m.nse, 0.0);  // 1 - (1 + 1)/(1 + 1)
  }
}

}  // namespace
}  // namespace kajiyama::testing
