// The goodness-of-fit measures on series small enough to work by hand.
#include "batch/fit/flow_metrics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace kajiyama::testing {
namespace {

using batch::FlowMetrics;
using batch::flowMetrics;
using batch::Rating;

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

TEST(FlowMetricsTest, TheFieldsMeasuresOfFourMonthsWorkedByHand) {
  // o = 1 2 3 4, c = 2 2 4 4 as above: ō = 2.5, c̄ = 3, σo = √1.25, σc = 1,
  // r = 2/√5.
  //   α = σc/σo = 2/√5 = 0.894427..., β = 1.2
  //   γ = (σc/c̄)/(σo/ō) = (1/3)/(√1.25/2.5) = √5/3 = 0.745356...
  //   KGE′ = 1 - √((r - 1)² + (γ - 1)² + (β - 1)²)
  //        = 1 - √((9/5 - 4/√5) + (14/9 - 2√5/3) + 1/25)
  //        = 1 - √(764/225 - 22√5/15) = 0.659428144...
  //   RSR = √(2/5) = 0.632455..., VE = 1 - 2/10 = 0.8, MAE = 2/4 = 0.5
  //   ε = 2.5/100 = 0.025: ln(o + ε) = ln 1.025, ln 2.025, ln 3.025,
  //   ln 4.025 (mean 0.807425); ln(c + ε) = ln 2.025, ln 2.025, ln 4.025,
  //   ln 4.025; Σ of squared differences 0.545169 over the spread 1.055078:
  //   lnNSE = 0.48329062...
  const std::vector<double> observed = {1, 2, 3, 4};
  const std::vector<double> computed = {2, 2, 4, 4};
  const FlowMetrics m = flowMetrics(observed, computed);
  EXPECT_NEAR(*m.r, 0.894427191, 1e-9);
  EXPECT_NEAR(*m.alpha, 0.894427191, 1e-9);
  EXPECT_NEAR(*m.beta, 1.2, 1e-15);
  EXPECT_NEAR(*m.gamma, 0.745355992, 1e-9);
  EXPECT_NEAR(*m.kge2012, 0.659428145, 1e-9);
  EXPECT_NEAR(*m.rsr, 0.632455532, 1e-9);
  EXPECT_NEAR(*m.ve, 0.8, 1e-15);
  EXPECT_NEAR(m.mae, 0.5, 1e-15);
  EXPECT_NEAR(*m.epsilon, 0.025, 1e-17);
  EXPECT_NEAR(*m.logNse, 0.483290620, 1e-9);

  // Each measure on its own gives the same.
  EXPECT_NEAR(*batch::nashSutcliffe(observed, computed), 0.6, 1e-15);
  const auto kge = batch::klingGupta2009(observed, computed);
  EXPECT_NEAR(kge->kge, 0.750417877, 1e-9);
  EXPECT_NEAR(kge->alpha, 0.894427191, 1e-9);
  EXPECT_NEAR(kge->beta, 1.2, 1e-15);
  const auto kge2012 = batch::klingGupta2012(observed, computed);
  EXPECT_NEAR(kge2012->kge, 0.659428145, 1e-9);
  EXPECT_NEAR(kge2012->gamma, 0.745355992, 1e-9);
  EXPECT_NEAR(*batch::logNashSutcliffe(observed, computed), 0.483290620, 1e-9);
  EXPECT_NEAR(*batch::rmseObservedSdRatio(observed, computed), 0.632455532,
              1e-9);
  EXPECT_NEAR(*batch::volumetricEfficiency(observed, computed), 0.8, 1e-15);
  EXPECT_NEAR(*batch::meanAbsoluteError(observed, computed), 0.5, 1e-15);
  EXPECT_NEAR(*batch::rootMeanSquareError(observed, computed), 0.707106781,
              1e-9);
  EXPECT_NEAR(*batch::squaredPearson(observed, computed), 0.8, 1e-15);
  EXPECT_NEAR(*batch::percentBias(observed, computed), 20.0, 1e-13);
  EXPECT_NEAR(*batch::logEpsilon(observed), 0.025, 1e-17);
}

TEST(FlowMetricsTest, KlingGupta2012TellsVariabilityFromBias) {
  // o = 3 6 9, c = 2 4 6 = (2/3)·o: r = 1, α = β = 2/3, so the computed
  // flows vary as much for their mean as the observed: γ = α/β = 1 and
  // KGE′ = 1 - √(0 + 0 + (1/3)²) = 2/3, where KGE = 1 - √2/3.
  //   RSR = √(14/18) = √7/3, VE = 1 - 6/18 = 2/3, MAE = 6/3 = 2
  //   ε = 6/100 = 0.06: ln(o + ε) = ln 3.06, ln 6.06, ln 9.06 = 1.118415,
  //   1.801710, 2.203869 (mean 1.707998, spread 0.602278); ln(c + ε) =
  //   0.722706, 1.401183, 1.801710, differences -0.395709, -0.400527,
  //   -0.402159, squares adding to 0.478739: lnNSE = 0.20511924...
  const std::vector<double> observed = {3, 6, 9};
  const std::vector<double> computed = {2, 4, 6};
  const FlowMetrics m = flowMetrics(observed, computed);
  EXPECT_NEAR(*m.gamma, 1.0, 1e-15);
  EXPECT_NEAR(*m.kge2012, 2.0 / 3.0, 1e-15);
  EXPECT_NEAR(*m.kge, 1.0 - std::sqrt(2.0) / 3.0, 1e-15);
  EXPECT_NEAR(*m.rsr, std::sqrt(7.0) / 3.0, 1e-15);
  EXPECT_NEAR(*m.ve, 2.0 / 3.0, 1e-15);
  EXPECT_NEAR(m.mae, 2.0, 1e-15);
  EXPECT_NEAR(*m.logNse, 0.205119243, 1e-9);
}

TEST(FlowMetricsTest, LogNseGivesMonthsWithoutFlowALogarithm) {
  // o = 0 2, c = 2 0: ō = 1, ε = 0.01. ln(o + ε) = ln 0.01, ln 2.01, whose
  // mean is ½ ln 2.01·0.01, so Σ(ln(o + ε) - mean)² = 2 (½ ln 201)²; the
  // computed flows swap them, Σ(ln(c + ε) - ln(o + ε))² = 2 (ln 201)²:
  // lnNSE = 1 - 2/(1/2) = -3.
  EXPECT_NEAR(*batch::logNashSutcliffe(std::vector<double>{0, 2},
                                       std::vector<double>{2, 0}),
              -3.0, 1e-14);
  // A computed flow below -ε has no logarithm: ε = 2/100.
  EXPECT_FALSE(batch::logNashSutcliffe(std::vector<double>{1, 3},
                                       std::vector<double>{-1, 3}));
  // Observed flows all zero: ε = 0 and no spread.
  EXPECT_FALSE(batch::logNashSutcliffe(std::vector<double>{0, 0},
                                       std::vector<double>{1, 0}));
}

TEST(FlowMetricsTest, FlowsNearTheLargestDoubleGiveFiniteMeasures) {
  // o = 1 2 3 4, c = 2 2 4 4 as in the first case, times 2^1020 (up to
  // 4.5e307, whose squares would overflow): every ratio is that of the
  // small flows, the measures in m³/s are 2^1020 times theirs.
  const double big = std::ldexp(1.0, 1020);
  const std::vector<double> observed = {big, 2 * big, 3 * big, 4 * big};
  const std::vector<double> computed = {2 * big, 2 * big, 4 * big, 4 * big};
  const FlowMetrics m = flowMetrics(observed, computed);
  EXPECT_NEAR(*m.nse, 0.6, 1e-15);
  EXPECT_NEAR(*m.r2, 0.8, 1e-15);
  EXPECT_NEAR(*m.kge, 0.750417877, 1e-9);
  EXPECT_NEAR(*m.kge2012, 0.659428145, 1e-9);
  EXPECT_NEAR(*m.pbias, 20.0, 1e-13);
  EXPECT_NEAR(*m.rsr, 0.632455532, 1e-9);
  EXPECT_NEAR(*m.ve, 0.8, 1e-15);
  EXPECT_EQ(m.rmse, std::sqrt(0.5) * big);
  EXPECT_EQ(m.mae, 0.5 * big);
  EXPECT_EQ(*m.epsilon, 0.025 * big);
  // ln(o + ε) - ln(c + ε) does not depend on the factor.
  EXPECT_NEAR(*m.logNse, 0.483290620, 1e-9);

  // One month of the largest double against computed flows of 1 and 0:
  // ō = DBL_MAX/2, Σ(o - ō)² = 2 (DBL_MAX/2)², Σ(c - o)² = (DBL_MAX - 1)²
  // + 0² ≈ DBL_MAX²: NSE = 1 - 2 = -1; PBIAS = 100 (1 - DBL_MAX)/DBL_MAX
  // = -100; VE = 1 - (DBL_MAX - 1)/DBL_MAX = 0; RMSE = DBL_MAX/√2.
  const double most = std::numeric_limits<double>::max();
  const FlowMetrics edge =
      flowMetrics(std::vector<double>{most, 0}, std::vector<double>{1, 0});
  EXPECT_NEAR(*edge.nse, -1.0, 1e-15);
  EXPECT_NEAR(*edge.pbias, -100.0, 1e-13);
  EXPECT_NEAR(*edge.ve, 0.0, 1e-15);
  EXPECT_NEAR(edge.rmse / most, std::sqrt(0.5), 1e-15);
  EXPECT_TRUE(std::isfinite(*edge.kge));
  EXPECT_TRUE(std::isfinite(*edge.logNse));

  // Computed flows of a few m³/s beside an observed 1e308 keep their own
  // spread: o = x 0, c = 1 2 with x = 1e308. r = -1 (one falls as the other
  // rises), α = σc/σo = 0.5/(x/2) = 1/x, β = c̄/ō = 1.5/(x/2) = 3/x, both
  // negligible beside 1: KGE = 1 - √(4 + 1 + 1) = 1 - √6; γ = α/β = 1/3:
  // KGE′ = 1 - √(4 + 4/9 + 1) = 1 - 7/3 = -4/3.
  const FlowMetrics apart =
      flowMetrics(std::vector<double>{1e308, 0}, std::vector<double>{1, 2});
  EXPECT_NEAR(*apart.r, -1.0, 1e-15);
  EXPECT_NEAR(*apart.alpha * 1e308, 1.0, 1e-15);
  EXPECT_NEAR(*apart.beta * 1e308, 3.0, 1e-15);
  EXPECT_NEAR(*apart.kge, 1.0 - std::sqrt(6.0), 1e-15);
  EXPECT_NEAR(*apart.gamma, 1.0 / 3.0, 1e-15);
  EXPECT_NEAR(*apart.kge2012, -4.0 / 3.0, 1e-15);
}

TEST(FlowMetricsTest, RatingsOfMonthlyStreamflow) {
  struct Case {
    double value;
    Rating nse, rsr, pbias;  // the value read as each measure
  };
  const Case cases[] = {
      {0.0, Rating::kUnsatisfactory, Rating::kVeryGood, Rating::kVeryGood},
      {0.50, Rating::kUnsatisfactory, Rating::kVeryGood, Rating::kVeryGood},
      {0.5000001, Rating::kSatisfactory, Rating::kGood, Rating::kVeryGood},
      {0.60, Rating::kSatisfactory, Rating::kGood, Rating::kVeryGood},
      {0.65, Rating::kSatisfactory, Rating::kSatisfactory, Rating::kVeryGood},
      {0.70, Rating::kGood, Rating::kSatisfactory, Rating::kVeryGood},
      {0.7000001, Rating::kGood, Rating::kUnsatisfactory, Rating::kVeryGood},
      {0.75, Rating::kGood, Rating::kUnsatisfactory, Rating::kVeryGood},
      {0.7500001, Rating::kVeryGood, Rating::kUnsatisfactory,
       Rating::kVeryGood},
      {9.99, Rating::kVeryGood, Rating::kUnsatisfactory, Rating::kVeryGood},
      {10.0, Rating::kVeryGood, Rating::kUnsatisfactory, Rating::kGood},
      {-10.0, Rating::kUnsatisfactory, Rating::kVeryGood, Rating::kGood},
      {-14.99, Rating::kUnsatisfactory, Rating::kVeryGood, Rating::kGood},
      {15.0, Rating::kVeryGood, Rating::kUnsatisfactory, Rating::kSatisfactory},
      {-24.99, Rating::kUnsatisfactory, Rating::kVeryGood,
       Rating::kSatisfactory},
      {25.0, Rating::kVeryGood, Rating::kUnsatisfactory,
       Rating::kUnsatisfactory},
      {-25.0, Rating::kUnsatisfactory, Rating::kVeryGood,
       Rating::kUnsatisfactory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(batch::nseRating(c.value), c.nse);
    EXPECT_EQ(batch::rsrRating(c.value), c.rsr);
    EXPECT_EQ(batch::pbiasRating(c.value), c.pbias);
  }
  EXPECT_EQ(batch::ratingName(Rating::kVeryGood), "very good");
  EXPECT_EQ(batch::ratingName(Rating::kGood), "good");
  EXPECT_EQ(batch::ratingName(Rating::kSatisfactory), "satisfactory");
  EXPECT_EQ(batch::ratingName(Rating::kUnsatisfactory), "unsatisfactory");
}

}  // namespace
}  // namespace kajiyama::testing
