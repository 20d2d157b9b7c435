// Comparing a watershed's computed monthly discharge with observed flows,
// and fitting its watershed coefficient K to them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/fit/discharge_model.h"
#include "batch/fit/flow_metrics.h"
#include "batch/fit/observed_flows.h"

namespace kajiyama::batch {

// The months that both have, in the order of the computed years: a
// computed year is matched by its label read as a whole number (1981).
struct PairedMonths {
  std::vector<double> observed;
  std::vector<double> computed;
};
PairedMonths pairMonths(const std::vector<DischargeYear>& computed,
                        const std::vector<ObservedMonth>& observed);

// The observed flow of every computed month under the same matching,
// element 12 × (y - 1) + (m - 1) for month m of year row y; empty where
// none was observed (or the year's label is not a year, or repeats an
// earlier row's).
std::vector<std::optional<double>> observedByRow(
    const std::vector<DischargeYear>& computed,
    const std::vector<ObservedMonth>& observed);

// The K a closing record can hold, in the 10 columns of its F10.5 field:
// the singles from -999.99993896484375 ("-999.99994") to 9999.9990234375
// ("9999.99902"); the next singles beyond, -1000 and 10000, take 11
// columns ("-1000.00000", "10000.00000"). calibrate searches from 0 up.
inline constexpr double LOWEST_K = -999.99994;
inline constexpr double HIGHEST_K = 9999.99902;

// A number of the command line as a user writes it: the fewest digits
// that read back to it, a whole number without an exponent (100000, 0.5,
// 1e+308).
std::string numberText(double value);

// Why K can't be searched from `low` to `high`, or empty when it can: each
// end a finite number from 0 to HIGHEST_K, low <= high (equal ends try that
// one K), and at least one K the field holds between them.
//   (0, inf) -> "--k-range takes finite numbers, not inf"
//   (-1, 2) -> "--k-range: K below 0 makes the runoff exceed the rainfall
//   (by 138.6 × |K| mm a month or more): A must be at least 0"
//   (0, 1e308) -> "--k-range: 1e+308 is above 9999.99902, the largest K
//   that the closing record's F10.5 field holds"
//   (5, 1) -> "--k-range A B needs A <= B"
//   (0.123451, 0.123459) -> "--k-range: no K from 0.123451 to 0.123459 is
//   one the closing record's F10.5 field holds: it holds K in steps of
//   0.00001"
std::string kRangeProblem(double low, double high);

// The coefficient as the run reads it from a closing record that holds it
// with 5 decimals: `value` (from LOWEST_K to HIGHEST_K) rounded to 5
// decimals, then stored as single.
float coefficientWithFiveDecimals(double value);

// The K the closing record's field holds next to the held K `k`, above it
// or below it. Up to 128 these are the singles nearest the multiples of
// 0.00001; from 128 on, where the singles lie further apart than 0.00001,
// every single, each written with its 5 decimals.
//   heldKAbove(0.43700f) -> 0.43701f   heldKAbove(128.0f) -> 128.0000153f
float heldKAbove(float k);
float heldKBelow(float k);

// The value the field's 5 decimals show for `k`: 0.7f -> 0.7,
// 5000.12353515625f -> 5000.12354.
double shownK(float k);

// The closing record's coefficient field (F10.5) for `k`: 10 bytes, or
// empty when k does not fit.
std::string coefficientField(float k);

// The measure calibrate maximises. Each is 1 for flows computed as
// observed and falls as they part.
enum class Objective { kNse, kKge, kKge2012, kLogNse };

struct ObjectiveName {
  Objective objective;
  std::string_view key;    // the word of --objective: "nse"
  std::string_view label;  // as the text shows it: "NSE"
  std::string_view words;  // "the Nash-Sutcliffe efficiency"
};
// nse, kge (2009), kge2012 (KGE′) and lognse (NSE of ln(Q + ε)).
extern const ObjectiveName OBJECTIVES[4];
const ObjectiveName& objectiveName(Objective objective);
std::optional<Objective> objectiveNamed(std::string_view key);

// The objective's value among `metrics`; empty where it has none.
std::optional<double> objectiveValue(Objective objective,
                                     const FlowMetrics& metrics);

// The observed months of the years `from` to `to`.
std::vector<ObservedMonth> observedIn(
    const std::vector<ObservedMonth>& observed, long from, long to);

struct CalibrationSettings {
  double low = 0.0;  // the range of K searched
  double high = 2.0;
  Objective objective = Objective::kNse;
  double tolerance = 0.01;  // of the interval of K near the best
};

// A K tried and the objective there, empty where the run stops with a
// floating-point fault at that K or the objective has no value.
struct ProfilePoint {
  float k = 0.0f;
  std::optional<double> value;
};

struct Calibration {
  float k = 0.0f;  // a K the closing record holds, as the run reads it
  FlowMetrics metrics;
  int runs = 0;  // how many values of K were tried
  // The lowest and the highest K of the range that the field holds.
  float lowest = 0.0f;
  float highest = 0.0f;
  // k is the lowest or the highest of a range of more than one K.
  bool atLowEnd = false;
  bool atHighEnd = false;
  // The K around k whose objective lies within the tolerance of k's, each
  // end found to the field's step; reaching an end of the range, it ends
  // there (lowReached, highReached).
  float intervalLow = 0.0f;
  float intervalHigh = 0.0f;
  bool lowReached = false;
  bool highReached = false;
  // Every K tried, from the lowest up.
  std::vector<ProfilePoint> profile;
};

// The K of the range (settings.low to settings.high) with the largest
// objective over the months `observed` has:
//   1. a scan of 201 K spaced evenly in ln(1 + K) from end to end (every
//      K the field holds in the range, when that is fewer);
//   2. around the best K of the scan, between its neighbours in the scan,
//      grids of 21 points, each ten times finer around the best point of
//      the last, until they reach the field's step, and the held K next to
//      the best;
//   3. from the best, outwards over the K tried, the first where the
//      objective falls more than the tolerance below the best, and by
//      halving between it and the one before, the end of the interval
//      (sought again around a better K that the halving comes upon, so
//      that k is the best of every K tried).
// Every K tried is one the closing record's field holds. The runoff height
// changes less and less with K as K grows, and the scan's steps grow with
// it: from 0 to 2 they run from 0.0055 to 0.016; from 0 to 9999.99902,
// from 0.047 near 0 to 4.7 % of K. A top narrower than two steps of the
// scan, beside a higher one, can be missed. False with the reason in
// `messages`, placed at the model's input data file, when the range is one
// kRangeProblem refuses, no month pairs, the observed flows give the objective
// no value, or the run stops at every K tried.
bool calibrate(DischargeModel& model,
               const std::vector<ObservedMonth>& observed,
               const CalibrationSettings& settings, Calibration& result,
               std::vector<Diagnostic>& messages);

// The measures at coefficient `k`; false when the run would stop with a
// floating-point fault there.
bool metricsAt(DischargeModel& model,
               const std::vector<ObservedMonth>& observed, float k,
               FlowMetrics& metrics);

// The input data file `bytes` with the coefficient field of its closing
// record (line `closingLine`, columns 6 to 15) replaced by `field`.
std::string replaceCoefficient(std::string_view bytes, long closingLine,
                               std::string_view field);

}  // namespace kajiyama::batch
