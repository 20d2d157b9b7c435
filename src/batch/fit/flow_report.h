// What evaluate and calibrate share: the watershed run and the observed
// flows they compare, how the two met, and the measures as text or JSON.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "batch/fit/discharge_model.h"
#include "batch/fit/flow_metrics.h"
#include "batch/fit/observed_flows.h"

namespace kajiyama::batch {

// The measures with their formulas and sources, the ratings and the rules
// of the observed flows, for --help.
extern const char* const MEASURES_HELP;

// Reads OBS (`missingCodes` declared missing) and runs INPUT; false with
// the reason in `messages`.
bool loadComparison(const std::string& input, const std::string& observedPath,
                    const std::vector<std::string>& missingCodes,
                    DischargeModel& model, ObservedFlows& observed,
                    std::vector<Diagnostic>& messages);
// The same with no codes declared missing, the months with a discharge
// only.
bool loadComparison(const std::string& input, const std::string& observedPath,
                    DischargeModel& model, std::vector<ObservedMonth>& observed,
                    std::vector<Diagnostic>& messages);

// Where each observed row went. A computed year is one whose label reads
// as a whole number, the first row of that label:
//   compared    rows with a discharge of a computed year
//   missing     rows without one (blank, NA, a declared code) of a
//               computed year
//   outside     rows of a year the run does not compute, with a discharge
//               or without
//   unobserved  computed months without a row, 12 for each computed year
//               row less compared and missing (a row whose label is no
//               year, or repeats one, has all 12)
// compared + missing + outside is every row of the table.
struct FlowCounts {
  std::size_t rows = 0;
  std::size_t compared = 0;
  std::size_t missing = 0;
  std::size_t outside = 0;
  std::size_t unobserved = 0;
  // Year labels that more than one computed year row has, in the order of
  // their second row.
  std::vector<long> repeatedYears;
};
FlowCounts countFlows(const std::vector<DischargeYear>& computed,
                      const ObservedFlows& observed);

// Fewer months than this make the measures say little.
inline constexpr std::size_t FEW_MONTHS = 24;

// The warnings of a comparison: each repeated year label, placed at the
// input data file; fewer than FEW_MONTHS compared, placed at the observed
// flows' table.
std::vector<Diagnostic> comparisonWarnings(const FlowCounts& counts,
                                           const std::string& input,
                                           const std::string& observedPath);

// The counts in two lines, the table named `observedName`:
//   "rows of obs.csv: 23 = 21 compared + 2 missing + 0 outside the computed
//   years", "computed months without an observed row: 3"
std::vector<std::string> countsLines(const FlowCounts& counts,
                                     const std::string& observedName);
// Those lines indented by two blanks and ended by LF, the table's name
// through printableText.
std::string countsText(const FlowCounts& counts,
                       const std::string& observedPath);

// {"observed_rows", "missing_months", "outside_rows",
//  "unobserved_months"}.
nlohmann::ordered_json countsJson(const FlowCounts& counts);

// The measures, one per line, indented by two blanks: the name in 6
// columns, the value in 10, its unit, and after two blanks its rating or
// its components:
//   "  NSE        0.9912  very good"
//   "  KGE        0.9756  r 0.9958, α 0.9876, β 0.9952"  ...
//   "  RMSE        0.237 m³/s"
// and a last line naming the source of the ratings. A measure without a
// value shows "n/a".
std::string metricsText(const FlowMetrics& metrics);

// {"months": n, "nse", "kge", "r2", "pbias_percent", "rmse_m3s", "r",
//  "kge_alpha", "kge_beta", "kge2012", "kge2012_gamma", "log_nse",
//  "log_nse_epsilon_m3s", "rsr", "ve", "mae_m3s", "ratings": {"nse",
//  "rsr", "pbias"}}, null for a measure without a value.
nlohmann::ordered_json metricsJson(const FlowMetrics& metrics);

}  // namespace kajiyama::batch
