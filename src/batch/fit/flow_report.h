// What evaluate and calibrate share: the watershed run and the observed
// flows they compare, and the measures as text or JSON.
#pragma once

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "batch/fit/discharge_model.h"
#include "batch/fit/flow_metrics.h"
#include "batch/fit/observed_flows.h"

namespace kajiyama::batch {

// Reads OBS and runs INPUT; false with the reason in `messages`.
bool loadComparison(const std::string& input, const std::string& observedPath,
                    DischargeModel& model, std::vector<ObservedMonth>& observed,
                    std::vector<Diagnostic>& messages);

// The measures, one per line, indented by two blanks:
//   "  NSE      0.8123"  ...  "  RMSE     12.345 m³/s"
// A measure without a value shows "n/a".
std::string metricsText(const FlowMetrics& metrics);

// {"months": n, "nse": ..., "kge": ..., "r2": ..., "pbias_percent": ...,
//  "rmse_m3s": ...}, null for a measure without a value.
nlohmann::ordered_json metricsJson(const FlowMetrics& metrics);

}  // namespace kajiyama::batch
