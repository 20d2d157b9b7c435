#include "batch/fit/calibration.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <set>
#include <utility>

#include "batch/inputs/csv_table.h"
#include "input/input_format.h"
#include "records/field_input.h"

namespace kajiyama::batch {

namespace {

constexpr int GRID_POINTS = 21;
constexpr double FINEST_STEP = 0.00001;
constexpr int COEFFICIENT_DECIMALS = input::COEFFICIENT_FIELD.decimals;
constexpr int COEFFICIENT_WIDTH = input::COEFFICIENT_FIELD.width;
// 0-based.
constexpr auto COEFFICIENT_COLUMN =
    static_cast<std::size_t>(input::COEFFICIENT_FIELD.first - 1);

double nseOf(const FlowMetrics& metrics) {
  return metrics.nse ? *metrics.nse : -std::numeric_limits<double>::infinity();
}

}  // namespace

std::vector<std::optional<double>> observedByRow(
    const std::vector<DischargeYear>& computed,
    const std::vector<ObservedMonth>& observed) {
  std::map<std::pair<long, int>, double> flows;
  for (const ObservedMonth& month : observed) {
    flows.emplace(std::make_pair(month.year, month.month), month.discharge);
  }
  std::vector<std::optional<double>> byRow;
  std::set<long> seen;
  for (const DischargeYear& year : computed) {
    const std::optional<long> label = parseWhole(year.label);
    const bool matched = label && seen.insert(*label).second;
    for (int month = 1; month <= MONTHS; ++month) {
      const auto flow = matched ? flows.find({*label, month}) : flows.end();
      byRow.push_back(flow == flows.end() ? std::nullopt
                                          : std::optional(flow->second));
    }
  }
  return byRow;
}

PairedMonths pairMonths(const std::vector<DischargeYear>& computed,
                        const std::vector<ObservedMonth>& observed) {
  const std::vector<std::optional<double>> byRow =
      observedByRow(computed, observed);
  PairedMonths pairs;
  for (std::size_t i = 0; i < byRow.size(); ++i) {
    if (!byRow[i]) continue;
    pairs.observed.push_back(*byRow[i]);
    pairs.computed.push_back(
        static_cast<double>(computed[i / MONTHS].discharge[i % MONTHS]));
  }
  return pairs;
}

std::string kRangeProblem(double low, double high) {
  const auto shown = [](double value) {
    char text[64];
    const std::to_chars_result end =
        std::to_chars(text, text + sizeof text, value);
    return std::string(text, end.ptr);
  };
  for (const double end : {low, high}) {
    if (!std::isfinite(end)) {
      return "--k-range takes finite numbers, not " + shown(end);
    }
  }
  for (const double end : {low, high}) {
    if (end < LOWEST_K || end > HIGHEST_K) {
      return "--k-range: " + shown(end) + " is outside " + shown(LOWEST_K) +
             " to " + shown(HIGHEST_K) +
             ", the K that the closing record's F10.5 field holds";
    }
  }
  if (!(low <= high)) return "--k-range A B needs A <= B";
  return {};
}

float coefficientWithFiveDecimals(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", COEFFICIENT_DECIMALS, value);
  return records::convertReal(text, COEFFICIENT_DECIMALS).value;
}

std::string coefficientField(float k) {
  char text[64];
  std::snprintf(text, sizeof text, "%*.*f", COEFFICIENT_WIDTH,
                COEFFICIENT_DECIMALS, static_cast<double>(k));
  const std::string field = text;
  if (field.size() != COEFFICIENT_WIDTH) return {};
  return field;
}

bool metricsAt(DischargeModel& model,
               const std::vector<ObservedMonth>& observed, float k,
               FlowMetrics& metrics) {
  std::vector<DischargeYear> years;
  if (!model.discharge(k, years)) return false;
  const PairedMonths pairs = pairMonths(years, observed);
  metrics = flowMetrics(pairs.observed, pairs.computed);
  return true;
}

bool calibrate(DischargeModel& model,
               const std::vector<ObservedMonth>& observed, double low,
               double high, Calibration& result,
               std::vector<Diagnostic>& messages) {
  result = {};
  const auto fail = [&](std::string text) {
    messages.push_back({model.path(), 0, 0, Severity::kError, std::move(text)});
    return false;
  };
  // Beyond these the grid never narrows (an infinite end) or K is no
  // longer one the closing record holds.
  if (std::string problem = kRangeProblem(low, high); !problem.empty()) {
    return fail(std::move(problem));
  }
  const PairedMonths pairs = pairMonths(model.loadedDischarge(), observed);
  if (pairs.observed.empty()) {
    return fail("no month of the observed flows matches a computed month");
  }
  if (!flowMetrics(pairs.observed, pairs.computed).nse) {
    return fail(
        "the observed flows are all equal: the Nash-Sutcliffe "
        "efficiency has no value");
  }

  double bestK = low;
  double bestNse = -std::numeric_limits<double>::infinity();
  FlowMetrics bestMetrics;
  bool any = false;
  std::map<float, double> tried;  // K as read -> its efficiency
  const auto tryK = [&](double candidate) {
    const float k = coefficientWithFiveDecimals(candidate);
    double nse = 0.0;
    if (const auto known = tried.find(k); known != tried.end()) {
      nse = known->second;
    } else {
      FlowMetrics metrics;
      nse = metricsAt(model, observed, k, metrics)
                ? nseOf(metrics)
                : -std::numeric_limits<double>::infinity();
      tried.emplace(k, nse);
      ++result.runs;
      if (!any || nse > bestNse) {
        any = true;
        bestNse = nse;
        bestK = candidate;
        bestMetrics = metrics;
      }
    }
  };

  double from = low;
  double to = high;
  for (;;) {
    const double step = (to - from) / (GRID_POINTS - 1);
    for (int i = 0; i < GRID_POINTS; ++i) {
      tryK(i == GRID_POINTS - 1 ? to : from + step * i);
    }
    if (step <= FINEST_STEP) break;
    from = std::max(low, bestK - step);
    to = std::min(high, bestK + step);
  }
  if (!std::isfinite(bestNse)) {
    return fail("every coefficient tried stops the run");
  }
  result.k = coefficientWithFiveDecimals(bestK);
  result.metrics = bestMetrics;
  return true;
}

std::string replaceCoefficient(std::string_view bytes, long closingLine,
                               std::string_view field) {
  std::string out;
  long line = 1;
  std::size_t pos = 0;
  while (pos <= bytes.size()) {
    const std::size_t end = bytes.find('\n', pos);
    const std::size_t stop = end == std::string_view::npos ? bytes.size() : end;
    std::string record(bytes.substr(pos, stop - pos));
    if (line == closingLine) {
      const bool cr = !record.empty() && record.back() == '\r';
      if (cr) record.pop_back();
      const std::size_t fieldEnd = COEFFICIENT_COLUMN + field.size();
      if (record.size() < fieldEnd) record.resize(fieldEnd, ' ');
      record.replace(COEFFICIENT_COLUMN, field.size(), field);
      if (cr) record.push_back('\r');
    }
    out += record;
    if (end == std::string_view::npos) break;
    out.push_back('\n');
    pos = end + 1;
    ++line;
  }
  return out;
}

}  // namespace kajiyama::batch
