// Comparing a watershed's computed monthly discharge with observed flows,
// and fitting its watershed coefficient K to them.
#pragma once

#include <optional>
#include <string>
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
// columns ("-1000.00000", "10000.00000").
inline constexpr double LOWEST_K = -999.99994;
inline constexpr double HIGHEST_K = 9999.99902;

// Why K can't be searched from `low` to `high`, or empty when it can: each
// end a finite number from LOWEST_K to HIGHEST_K, and low <= high (equal
// ends try that one K).
//   (0, inf) -> "--k-range takes finite numbers, not inf"
//   (1e308, 1e308) -> "--k-range: 1e+308 is outside -999.99994 to
//   9999.99902, the K that the closing record's F10.5 field holds"
//   (5, 1) -> "--k-range A B needs A <= B"
std::string kRangeProblem(double low, double high);

// The coefficient as the run reads it from a closing record that holds it
// with 5 decimals: `value` (from LOWEST_K to HIGHEST_K) rounded to 5
// decimals, then stored as single.
float coefficientWithFiveDecimals(double value);

// The closing record's coefficient field (F10.5) for `k`: 10 bytes, or
// empty when k does not fit.
std::string coefficientField(float k);

struct Calibration {
  float k = 0.0f;  // a multiple of 0.00001, as the run reads it
  FlowMetrics metrics;
  int runs = 0;  // how many values of K were tried
};

// The K in [low, high] with the largest Nash-Sutcliffe efficiency: a grid
// of 21 points over the range, then grids of 21 points around the best
// point, each ten times finer, down to a step of 0.00001. Every K tried is
// a multiple of 0.00001. False with the reason in `messages`, placed at the
// model's input data file, when the range is one kRangeProblem refuses, no
// month pairs or the observed flows have no spread.
bool calibrate(DischargeModel& model,
               const std::vector<ObservedMonth>& observed, double low,
               double high, Calibration& result,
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
