/*
 * Forms measures of fit between an observed and a computed flow series and rates some of them.
 * sumsOf reduces the two series to one set of scaled sums, and the small functions after it each
 * turn those sums into a measure. The public functions form the sums for a single measure, whereas
 * flowMetrics forms them once and shares them. A measure whose divisor would be 0 has no value,
 * and neither has one for empty series or series of different lengths. The logarithmic efficiency
 * also needs the flows themselves and goes through sumsOf a second time with their logarithms.
 */
#include "batch/fit/flow_metrics.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kajiyama::batch {

namespace {

// The exponent that brings the largest magnitude of `values` to at most 1.
int exponentOf(std::span<const double> values) {
  double largest = 0.0;
  for (const double value : values)
    largest = std::max(largest, std::fabs(value));
  int exponent = 0;
  // Only the exponent is wanted; the fraction frexp returns is dropped. For 10 = 0.625 * 2^4 it is
  // 4. A series of zeros, or one with an infinite value, keeps 0 and is not scaled.
  if (largest > 0.0 && std::isfinite(largest)) std::frexp(largest, &exponent);
  return exponent;
}

// The sums every measure is formed from. Each is formed over flows divided
// by a power of two (exact for any flow that stays a normal double), so
// that no sum of squares overflows: the sums of one series over its own
// power, 2^observedExponent or 2^computedExponent, so that neither
// series's spread vanishes beside the other's; the sums of the differences
// c - o over the power of both, 2^exponent. Where a measure puts sums of
// different powers together, it puts the power back with ldexp.
struct Sums {
  std::size_t n = 0;
  double count = 0.0;
  int observedExponent = 0;
  int computedExponent = 0;
  int exponent = 0;  // the larger of the two
  // Over 2^observedExponent, 2^computedExponent or both.
  double observedSum = 0.0;     // Σo
  double computedSum = 0.0;     // Σc
  double observedSpread = 0.0;  // Σ(o - ō)²
  double computedSpread = 0.0;  // Σ(c - c̄)²
  double coSpread = 0.0;        // Σ(o - ō)(c - c̄)
  // Over 2^exponent.
  double squaredError = 0.0;   // Σ(c - o)²
  double absoluteError = 0.0;  // Σ|c - o|
  double difference = 0.0;     // Σ(c - o)

  double observedMean() const { return observedSum / count; }
  double computedMean() const { return computedSum / count; }
  // A ratio of a sum over 2^exponent to one of the observed series: put
  // back 2^(exponent - observedExponent) for each power in it.
  double errorOverObserved(double ratio, int powers) const {
    // `powers` is how often a flow is multiplied into the sum above the line: 1 for absolute or
    // plain differences, 2 for squared ones. With a largest observed flow of 10 (exponent 4) and a
    // largest computed flow of 100 (exponent 7), the ratio is multiplied by 2^3 = 8 or by 2^6 =
    // 64.
    return std::ldexp(ratio, powers * (exponent - observedExponent));
  }
};

std::optional<Sums> sumsOf(std::span<const double> observed,
                           std::span<const double> computed) {
  const std::size_t n = observed.size();
  // Every measure relies on this check: past it count is at least 1, so the means can be divided
  // by it, and both series can be read with one index.
  if (n == 0 || computed.size() != n) return std::nullopt;
  Sums sums;
  sums.n = n;
  sums.count = static_cast<double>(n);
  sums.observedExponent = exponentOf(observed);
  sums.computedExponent = exponentOf(computed);
  sums.exponent = std::max(sums.observedExponent, sums.computedExponent);
  const auto o = [&](std::size_t i) {
    return std::ldexp(observed[i], -sums.observedExponent);
  };
  const auto c = [&](std::size_t i) {
    return std::ldexp(computed[i], -sums.computedExponent);
  };
  // The means need a pass of their own, because the spreads below are taken around the finished
  // means.
  for (std::size_t i = 0; i < n; ++i) {
    sums.observedSum += o(i);
    sums.computedSum += c(i);
  }
  const double observedMean = sums.observedMean();
  const double computedMean = sums.computedMean();
  for (std::size_t i = 0; i < n; ++i) {
    const double fromObservedMean = o(i) - observedMean;
    const double fromComputedMean = c(i) - computedMean;
    sums.observedSpread += fromObservedMean * fromObservedMean;
    sums.computedSpread += fromComputedMean * fromComputedMean;
    sums.coSpread += fromObservedMean * fromComputedMean;
    // o(i) and c(i) cannot be subtracted here, as they may be over different powers. With
    // exponents 4 and 7, flows of 10 and 100 would become 0.625 and 0.78; over the common 2^7 the
    // error is 90 / 128, which scales back to 90.
    const double error = std::ldexp(computed[i], -sums.exponent) -
                         std::ldexp(observed[i], -sums.exponent);
    sums.squaredError += error * error;
    sums.absoluteError += std::fabs(error);
    sums.difference += error;
  }
  return sums;
}

// One minus the squared error over the observed spread. Observed 1, 2, 3 against computed 2, 2, 2
// has both sums equal to 2 before scaling, which gives 0. The test is written as a negation so
// that a NaN spread has no value either.
std::optional<double> nseOf(const Sums& s) {
  if (!(s.observedSpread > 0.0)) return std::nullopt;
  return 1.0 - s.errorOverObserved(s.squaredError / s.observedSpread, 2);
}

std::optional<double> pearsonOf(const Sums& s) {
  if (!(s.observedSpread > 0.0 && s.computedSpread > 0.0)) return std::nullopt;
  // No power has to be put back: coSpread and the root below it both carry one observed and one
  // computed power, and these cancel.
  return s.coSpread / std::sqrt(s.observedSpread * s.computedSpread);
}

// σc/σo and c̄/ō.
double alphaOf(const Sums& s) {
  // The number of months cancels in the ratio, so the spreads can stand in for the variances. The
  // caller must have ruled out an observed spread of 0; both callers do so through pearsonOf.
  return std::ldexp(std::sqrt(s.computedSpread / s.observedSpread),
                    s.computedExponent - s.observedExponent);
}
// Both sums are over the same number of months, so their ratio is that of the means. The observed
// sum must not be 0.
double betaOf(const Sums& s) {
  return std::ldexp(s.computedSum / s.observedSum,
                    s.computedExponent - s.observedExponent);
}

// One minus the distance of (r, alpha, beta) from the ideal (1, 1, 1). With r and alpha at 1 and
// beta at 1.2 the result is 0.8.
std::optional<KlingGupta2009> kge2009Of(const Sums& s) {
  const std::optional<double> r = pearsonOf(s);
  if (!r || s.observedSum == 0.0) return std::nullopt;
  KlingGupta2009 kge;
  kge.r = *r;
  kge.alpha = alphaOf(s);
  kge.beta = betaOf(s);
  kge.kge = 1.0 - std::sqrt((kge.r - 1.0) * (kge.r - 1.0) +
                            (kge.alpha - 1.0) * (kge.alpha - 1.0) +
                            (kge.beta - 1.0) * (kge.beta - 1.0));
  return kge;
}

std::optional<KlingGupta2012> kge2012Of(const Sums& s) {
  const std::optional<double> r = pearsonOf(s);
  // The computed sum must differ from 0 here as well, because gamma is divided by beta.
  if (!r || s.observedSum == 0.0 || s.computedSum == 0.0) return std::nullopt;
  KlingGupta2012 kge;
  kge.r = *r;
  kge.beta = betaOf(s);
  // (σc/c̄) / (σo/ō) = (σc/σo) / (c̄/ō)
  kge.gamma = alphaOf(s) / kge.beta;
  kge.kge = 1.0 - std::sqrt((kge.r - 1.0) * (kge.r - 1.0) +
                            (kge.gamma - 1.0) * (kge.gamma - 1.0) +
                            (kge.beta - 1.0) * (kge.beta - 1.0));
  return kge;
}

// The root turns the squared error into a single power, hence the 1. The result equals the root of
// 1 - NSE, so an NSE of 0.75 goes with 0.5.
std::optional<double> rsrOf(const Sums& s) {
  if (!(s.observedSpread > 0.0)) return std::nullopt;
  return s.errorOverObserved(std::sqrt(s.squaredError / s.observedSpread), 1);
}

std::optional<double> veOf(const Sums& s) {
  if (s.observedSum == 0.0) return std::nullopt;
  return 1.0 - s.errorOverObserved(s.absoluteError / s.observedSum, 1);
}

// The differences are computed minus observed, so a positive result means too much computed flow:
// sums of 220 against 200 give 10.
std::optional<double> pbiasOf(const Sums& s) {
  if (s.observedSum == 0.0) return std::nullopt;
  return s.errorOverObserved(100.0 * s.difference / s.observedSum, 1);
}

// The squared error is over 2^exponent twice, and its root over it once, so one ldexp brings the
// result back to the unit of the flows.
double rmseOf(const Sums& s) {
  return std::ldexp(std::sqrt(s.squaredError / s.count), s.exponent);
}

double maeOf(const Sums& s) {
  return std::ldexp(s.absoluteError / s.count, s.exponent);
}

// One hundredth of the observed mean, in the unit of the flows: a mean of 5 gives 0.05. It has a
// value for any Sums, and that value is 0 when the observed flows are all 0.
std::optional<double> epsilonOf(const Sums& s) {
  return std::ldexp(s.observedMean() / 100.0, s.observedExponent);
}

// ln(q + ε) without forming a sum beyond the largest double; no value when
// q + ε is not above 0.
std::optional<double> logFlow(double q, double epsilon) {
  const double sum = q + epsilon;
  if (!(sum > 0.0)) return std::nullopt;
  // Uses ln(q + ε) = ln q + ln(1 + ε/q), which stays finite where the sum itself does not.
  if (std::isinf(sum)) return std::log(q) + std::log1p(epsilon / q);
  return std::log(sum);
}

std::optional<double> logNseOf(std::span<const double> observed,
                               std::span<const double> computed,
                               const Sums& s) {
  const double epsilon = *epsilonOf(s);
  std::vector<double> logObserved(s.n);
  std::vector<double> logComputed(s.n);
  for (std::size_t i = 0; i < s.n; ++i) {
    const std::optional<double> o = logFlow(observed[i], epsilon);
    const std::optional<double> c = logFlow(computed[i], epsilon);
    // One month without a logarithm leaves the whole measure without a value; the month is not
    // skipped. With ε at 0.05 an observed 0 still passes as ln 0.05, but a computed flow of -0.1
    // does not.
    if (!o || !c) return std::nullopt;
    logObserved[i] = *o;
    logComputed[i] = *c;
  }
  // The logarithms get sums and exponents of their own. They may be negative, which exponentOf
  // allows for by looking at magnitudes.
  return nashSutcliffe(logObserved, logComputed);
}

}  // namespace

std::optional<double> nashSutcliffe(std::span<const double> observed,
                                    std::span<const double> computed) {
  const std::optional<Sums> sums = sumsOf(observed, computed);
  return sums ? nseOf(*sums) : std::nullopt;
}

std::optional<KlingGupta2009> klingGupta2009(std::span<const double> observed,
                                             std::span<const double> computed) {
  const std::optional<Sums> sums = sumsOf(observed, computed);
  return sums ? kge2009Of(*sums) : std::nullopt;
}

std::optional<KlingGupta2012> klingGupta2012(std::span<const double> observed,
                                             std::span<const double> computed) {
  const std::optional<Sums> sums = sumsOf(observed, computed);
  return sums ? kge2012Of(*sums) : std::nullopt;
}

std::optional<double> logNashSutcliffe(std::span<const double> observed,
                                       std::span<const double> computed) {
  const std::optional<Sums> sums = sumsOf(observed, computed);
  return sums ? logNseOf(observed, computed, *sums) : std::nullopt;
}

std::optional<double> rmseObservedSdRatio(std::span<const double> observed,
                                          std::span<const double> computed) {
  const std::optional<Sums> sums = sumsOf(observed, computed);
  return sums ? rsrOf(*sums) : std::nullopt;
}

std::optional<double> volumetricEfficiency(std::span<const double> observed,
                                           std::span<const double> computed) {
  const std::optional<Sums> sums = sumsOf(observed, computed);
  return sums ? veOf(*sums) : std::nullopt;
}

std::optional<double> meanAbsoluteError(std::span<const double> observed,
                                        std::span<const double> computed) {
  const std::optional<Sums> sums = sumsOf(observed, computed);
  // Needs no divisor but the count, so it has a value for any non-empty pair of equal length, even
  // where the observed flows never vary.
  return sums ? std::optional(maeOf(*sums)) : std::nullopt;
}

std::optional<double> rootMeanSquareError(std::span<const double> observed,
                                          std::span<const double> computed) {
  const std::optional<Sums> sums = sumsOf(observed, computed);
  return sums ? std::optional(rmseOf(*sums)) : std::nullopt;
}

std::optional<double> squaredPearson(std::span<const double> observed,
                                     std::span<const double> computed) {
  const std::optional<Sums> sums = sumsOf(observed, computed);
  if (!sums) return std::nullopt;
  const std::optional<double> r = pearsonOf(*sums);
  return r ? std::optional(*r * *r) : std::nullopt;
}

std::optional<double> percentBias(std::span<const double> observed,
                                  std::span<const double> computed) {
  const std::optional<Sums> sums = sumsOf(observed, computed);
  return sums ? pbiasOf(*sums) : std::nullopt;
}

std::optional<double> logEpsilon(std::span<const double> observed) {
  // The observed series is passed twice because sumsOf wants two of equal length; epsilonOf reads
  // the observed sums alone.
  const std::optional<Sums> sums = sumsOf(observed, observed);
  return sums ? epsilonOf(*sums) : std::nullopt;
}

FlowMetrics flowMetrics(std::span<const double> observed,
                        std::span<const double> computed) {
  FlowMetrics metrics;
  // Set before the sums are tried, so the number of months is reported even when no measure can be
  // formed.
  metrics.months = observed.size();
  const std::optional<Sums> sums = sumsOf(observed, computed);
  if (!sums) return metrics;
  const Sums& s = *sums;
  metrics.nse = nseOf(s);
  metrics.r = pearsonOf(s);
  if (metrics.r) metrics.r2 = *metrics.r * *metrics.r;
  if (const std::optional<KlingGupta2009> kge = kge2009Of(s)) {
    metrics.kge = kge->kge;
    metrics.alpha = kge->alpha;
    metrics.beta = kge->beta;
  }
  if (const std::optional<KlingGupta2012> kge = kge2012Of(s)) {
    metrics.kge2012 = kge->kge;
    metrics.gamma = kge->gamma;
    // This repeats the value set above: whenever the 2012 form exists the 2009 form does too, and
    // both take beta from betaOf.
    metrics.beta = kge->beta;
  }
  // A series without spread has no r and so neither KGE, but the ratio of the means needs only an
  // observed sum other than 0.
  if (!metrics.beta && s.observedSum != 0.0) metrics.beta = betaOf(s);
  metrics.epsilon = epsilonOf(s);
  metrics.logNse = logNseOf(observed, computed, s);
  metrics.rsr = rsrOf(s);
  metrics.ve = veOf(s);
  metrics.pbias = pbiasOf(s);
  metrics.rmse = rmseOf(s);
  metrics.mae = maeOf(s);
  return metrics;
}

// The limits belong to the lower class: exactly 0.75 is good, not very good. A NaN fails each
// comparison and ends as unsatisfactory.
Rating nseRating(double nse) {
  if (nse > 0.75) return Rating::kVeryGood;
  if (nse > 0.65) return Rating::kGood;
  if (nse > 0.50) return Rating::kSatisfactory;
  return Rating::kUnsatisfactory;
}

// Smaller is better here and the limits belong to the better class, so exactly 0.50 is very good.
Rating rsrRating(double rsr) {
  if (rsr <= 0.50) return Rating::kVeryGood;
  if (rsr <= 0.60) return Rating::kGood;
  if (rsr <= 0.70) return Rating::kSatisfactory;
  return Rating::kUnsatisfactory;
}

// Only the size of the bias counts, so -12 and 12 are both good. A limit belongs to the worse
// class: exactly 10 is no longer very good.
Rating pbiasRating(double pbias) {
  const double size = std::fabs(pbias);
  if (size < 10.0) return Rating::kVeryGood;
  if (size < 15.0) return Rating::kGood;
  if (size < 25.0) return Rating::kSatisfactory;
  return Rating::kUnsatisfactory;
}

std::string_view ratingName(Rating rating) {
  switch (rating) {
    case Rating::kVeryGood:
      return "very good";
    case Rating::kGood:
      return "good";
    case Rating::kSatisfactory:
      return "satisfactory";
    case Rating::kUnsatisfactory:
      return "unsatisfactory";
  }
  // Reached only by a value that is none of the enumerators. Leaving out a default case lets
  // compilers warn when a new rating has no name.
  return "unsatisfactory";
}

}  // namespace kajiyama::batch
