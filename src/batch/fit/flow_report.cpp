#include "batch/fit/flow_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "batch/diagnostics/diagnostics.h"
#include "batch/files/file_bytes.h"
#include "batch/inputs/csv_table.h"

namespace kajiyama::batch {

namespace {

constexpr std::size_t NAME_COLUMNS = 6;

// `name` and blanks up to 6 columns (a UTF-8 character is one column), the
// value right-aligned in 10 columns, the unit.
std::string line(std::string_view name, const std::optional<double>& value,
                 int decimals, std::string_view unit) {
  std::string text = "  ";
  text += name;
  std::size_t columns = 0;
  for (const char c : name) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++columns;
  }
  text.append(NAME_COLUMNS + 1 - std::min(columns, NAME_COLUMNS), ' ');
  char number[64];
  if (value) {
    // A value that rounds to zero shows as 0, without a minus sign.
    const double shown =
        std::fabs(*value) < 0.5 * std::pow(10.0, -decimals) ? 0.0 : *value;
    std::snprintf(number, sizeof number, "%10.*f", decimals, shown);
  } else {
    std::snprintf(number, sizeof number, "%10s", "n/a");
  }
  text += number;
  if (value && !unit.empty()) {
    text += ' ';
    text += unit;
  }
  text += '\n';
  return text;
}

nlohmann::ordered_json valueOrNull(const std::optional<double>& value) {
  return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json();
}

}  // namespace

bool loadComparison(const std::string& input, const std::string& observedPath,
                    DischargeModel& model, std::vector<ObservedMonth>& observed,
                    std::vector<Diagnostic>& messages) {
  std::string bytes;
  if (const std::optional<FileFailure> failure =
          readWholeFile(observedPath, bytes)) {
    messages.push_back(fileFailureDiagnostic(*failure));
    return false;
  }
  TableError tableError;
  if (!readObservedFlows(bytes, observed, tableError)) {
    messages.push_back(tableDiagnostic(observedPath, tableError));
    return false;
  }
  return model.load(input, messages);
}

std::string metricsText(const FlowMetrics& metrics) {
  std::string text;
  text += line("NSE", metrics.nse, 4, "");
  text += line("KGE", metrics.kge, 4, "");
  text += line("R\xC2\xB2", metrics.r2, 4, "");
  text += line("PBIAS", metrics.pbias, 2, "%");
  text += line("RMSE", metrics.rmse, 3, "m\xC2\xB3/s");
  return text;
}

nlohmann::ordered_json metricsJson(const FlowMetrics& metrics) {
  nlohmann::ordered_json json;
  json["months"] = metrics.months;
  json["nse"] = valueOrNull(metrics.nse);
  json["kge"] = valueOrNull(metrics.kge);
  json["r2"] = valueOrNull(metrics.r2);
  json["pbias_percent"] = valueOrNull(metrics.pbias);
  json["rmse_m3s"] = metrics.rmse;
  return json;
}

}  // namespace kajiyama::batch
