// Goodness of fit of computed against observed monthly discharge, in double
// precision, apart from the arithmetic of the run.
//
// Over n pairs of observed o and computed c, with means ō and c̄, standard
// deviations σo and σc (divided by n) and Pearson's correlation
//   r = Σ(o - ō)(c - c̄) / √(Σ(o - ō)² Σ(c - c̄)²):
//   NSE     1 - Σ(c - o)² / Σ(o - ō)²
//           Nash and Sutcliffe (1970)
//   KGE     1 - √((r - 1)² + (α - 1)² + (β - 1)²), α = σc/σo, β = c̄/ō
//           Gupta, Kling, Yilmaz and Martinez (2009)
//   KGE′    1 - √((r - 1)² + (γ - 1)² + (β - 1)²),
//           γ = (σc/c̄) / (σo/ō), the ratio of the coefficients of variation
//           Kling, Fuchs and Paulin (2012)
//   lnNSE   NSE of ln(o + ε) against ln(c + ε), ε = ō/100, so that a month
//           without flow has a logarithm
//   RSR     √Σ(c - o)² / √Σ(o - ō)², the RMSE over σo
//           Moriasi et al. (2007)
//   VE      1 - Σ|c - o| / Σo, volumetric efficiency
//           Criss and Winston (2008)
//   MAE     Σ|c - o| / n, m³/s
//   RMSE    √(Σ(c - o)² / n), m³/s
//   r²      r², the squared Pearson correlation
//   PBIAS   100 Σ(c - o) / Σo, percent: above 0 when the computed flows are
//           too high, below 0 when too low (the opposite sign to Moriasi et
//           al. 2007, who write 100 Σ(o - c) / Σo)
// A measure that divides by zero (observed flows all equal, or summing to
// zero; computed flows all equal or averaging zero for r, KGE and KGE′; a
// flow whose ln(q + ε) has no value for lnNSE) has no value.
//
// Every sum is formed over the flows divided by a power of two near the
// largest of them (of each series, or of both for the differences), which
// changes no bit of a measure of ordinary flows and keeps every measure
// finite for flows up to the largest double.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace kajiyama::batch {

// The components of the Kling-Gupta efficiency of 2009.
struct KlingGupta2009 {
  double kge = 0.0;
  double r = 0.0;
  double alpha = 0.0;  // σc/σo
  double beta = 0.0;   // c̄/ō
};

// The components of the Kling-Gupta efficiency of 2012, KGE′.
struct KlingGupta2012 {
  double kge = 0.0;
  double r = 0.0;
  double gamma = 0.0;  // (σc/c̄) / (σo/ō)
  double beta = 0.0;   // c̄/ō
};

// One measure of the pairs (observed[i], computed[i]) each; both spans have
// the same length, at least 1, or the measure has no value.
std::optional<double> nashSutcliffe(std::span<const double> observed,
                                    std::span<const double> computed);
std::optional<KlingGupta2009> klingGupta2009(std::span<const double> observed,
                                             std::span<const double> computed);
std::optional<KlingGupta2012> klingGupta2012(std::span<const double> observed,
                                             std::span<const double> computed);
std::optional<double> logNashSutcliffe(std::span<const double> observed,
                                       std::span<const double> computed);
std::optional<double> rmseObservedSdRatio(std::span<const double> observed,
                                          std::span<const double> computed);
std::optional<double> volumetricEfficiency(std::span<const double> observed,
                                           std::span<const double> computed);
std::optional<double> meanAbsoluteError(std::span<const double> observed,
                                        std::span<const double> computed);
std::optional<double> rootMeanSquareError(std::span<const double> observed,
                                          std::span<const double> computed);
std::optional<double> squaredPearson(std::span<const double> observed,
                                     std::span<const double> computed);
std::optional<double> percentBias(std::span<const double> observed,
                                  std::span<const double> computed);

// The ε that lnNSE adds to every flow: the mean observed flow over 100.
std::optional<double> logEpsilon(std::span<const double> observed);

// All the measures at once.
struct FlowMetrics {
  std::size_t months = 0;
  std::optional<double> nse;
  std::optional<double> kge;  // 2009
  std::optional<double> r2;
  std::optional<double> pbias;
  double rmse = 0.0;
  std::optional<double> r;
  std::optional<double> alpha;  // of KGE
  std::optional<double> beta;   // c̄/ō, of KGE and KGE′; wherever Σo != 0
  std::optional<double> kge2012;
  std::optional<double> gamma;  // of KGE′
  std::optional<double> logNse;
  std::optional<double> epsilon;  // of lnNSE, m³/s
  std::optional<double> rsr;
  std::optional<double> ve;
  double mae = 0.0;
};

FlowMetrics flowMetrics(std::span<const double> observed,
                        std::span<const double> computed);

// How Moriasi et al. (2007, table 4) rate a model of monthly streamflow:
//   very good     0.75 < NSE          RSR <= 0.50      |PBIAS| < 10
//   good          0.65 < NSE <= 0.75  0.50 < RSR <= 0.60  10 <= |PBIAS| < 15
//   satisfactory  0.50 < NSE <= 0.65  0.60 < RSR <= 0.70  15 <= |PBIAS| < 25
//   unsatisfactory     NSE <= 0.50    0.70 < RSR          25 <= |PBIAS|
enum class Rating { kVeryGood, kGood, kSatisfactory, kUnsatisfactory };
Rating nseRating(double nse);
Rating rsrRating(double rsr);
Rating pbiasRating(double pbias);
// "very good", "good", "satisfactory", "unsatisfactory".
std::string_view ratingName(Rating rating);

}  // namespace kajiyama::batch
