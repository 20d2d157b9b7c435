/*
 * Builds the JSON object of a run and turns JSON values into the text of a document. runJson
 * gathers the record, its diagnostics and the watershed's result; floats pass through jsonNumber
 * on the way in. The finished tree goes through documentOf, which repairs strings and keys just
 * before the dump, so the code that fills the tree need not look at encodings. What only a
 * complete result has is written as null or an empty array otherwise, which keeps the keys the
 * same for every run.
 */
#include "batch/outputs/json_writer.h"

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <utility>

#include "batch/outputs/csv_writer.h"
#include "encoding/euc_kr.h"

namespace kajiyama::batch {

namespace {

using nlohmann::json;

json number(float value) { return jsonNumber(value); }

json numbers(const MonthValues& values) {
  json array = json::array();
  for (const float value : values) array.push_back(number(value));
  return array;
}

}  // namespace

json diagnosticJson(const Diagnostic& diagnostic) {
  // Each element is a pair that starts with a string, which makes the library read the braces as
  // an object and not as an array.
  json message = {
      {"file", diagnostic.file},
      {"severity",
       diagnostic.severity == Severity::kError ? "error" : "warning"},
      {"text", diagnostic.text}};
  // A line or column of 0 or less counts as unknown; a default json value is null.
  message["line"] = diagnostic.line > 0 ? json(diagnostic.line) : json();
  message["column"] = diagnostic.column > 0 ? json(diagnostic.column) : json();
  return message;
}

namespace {

// Makes every string and key of `value` valid UTF-8, in place.
template <class Json>
void makeTextValid(Json& value) {
  if (value.is_string()) {
    std::string& text = value.template get_ref<std::string&>();
    if (!encoding::isValidUtf8(text)) text = encoding::validUtf8(text);
  } else if (value.is_array()) {
    for (Json& element : value) makeTextValid(element);
  } else if (value.is_object()) {
    bool keysValid = true;
    // Values are repaired where they stand, but a key can't be changed inside its object, so it is
    // only noted here.
    for (auto& [key, element] : value.items()) {
      keysValid = keysValid && encoding::isValidUtf8(key);
      makeTextValid(element);
    }
    if (keysValid) return;
    // One bad key has the whole object rebuilt under repaired keys. Two keys that become the same
    // text, such as "\xFF" and "\xFE", end as one entry with the later value.
    Json object = Json::object();
    for (auto& [key, element] : value.items()) {
      object[encoding::validUtf8(key)] = std::move(element);
    }
    value = std::move(object);
  }
}

// Serves json and ordered_json alike, and takes its argument by value because the repair changes
// it.
template <class Json>
std::string documentOf(Json value) {
  makeTextValid(value);
  // Nothing is left for the library to replace; `replace` only keeps a
  // stray byte from ever ending the process.
  return value.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace

std::string jsonDocument(nlohmann::json value) {
  return documentOf(std::move(value));
}

std::string jsonDocument(nlohmann::ordered_json value) {
  return documentOf(std::move(value));
}

double jsonNumber(float value) {
  // A NaN or an infinity passes through the text unchanged, and the library then dumps it as null.
  return std::strtod(shortestFloat(value).c_str(), nullptr);
}

std::string runJson(const RunRecord& record) {
  json object = {{"input", record.input},
                 {"report", record.report},
                 {"status", record.status},
                 {"succeeded", record.status == 0}};
  json messages = json::array();
  for (const Diagnostic& diagnostic : record.messages) {
    messages.push_back(diagnosticJson(diagnostic));
  }
  object["messages"] = messages;
  json warnings = json::array();
  for (const Diagnostic& diagnostic : record.warnings) {
    warnings.push_back(diagnosticJson(diagnostic));
  }
  object["warnings"] = warnings;

  // Stands in for a missing result, so the code below needs no null checks. It is declared before
  // the reference that may be bound to it and must outlive it.
  const WatershedResult empty;
  const WatershedResult& result =
      record.result != nullptr ? *record.result : empty;
  json watershed = {{"name", result.name},
                    {"number", result.number},
                    {"area_km2", number(result.area)}};
  // Null, not 0, tells a reader that there is no coefficient yet.
  watershed["K"] = result.complete ? number(result.coefficient) : json();
  object["watershed"] = watershed;

  json stations = json::array();
  for (const StationResult& station : result.stations) {
    stations.push_back({{"slot", station.slot},
                        {"name", station.name},
                        {"area_km2", number(station.area)},
                        {"year_count", station.years.size()},
                        {"years", station.years}});
  }
  object["stations"] = stations;

  if (result.complete) {
    const SummaryRows& rows = result.summary;
    json years = json::array();
    for (const RunoffYear& year : result.years) years.push_back(year.label);
    object["years"] = years;
    object["summary"] = {
        {"total_m3s", numbers(rows.total)},
        {"sum_of_year_totals_m3s", number(rows.sumOfYearTotals)},
        {"mean_m3s", numbers(rows.mean)},
        {"sum_of_monthly_means_m3s", number(rows.sumOfMonthlyMeans)},
        {"volume_1e6m3", numbers(rows.volume)},
        {"mean_annual_volume_1e6m3", number(rows.meanAnnualVolume)},
        {"mean_annual_discharge_m3s", number(rows.meanAnnualDischarge)}};
  } else {
    object["years"] = json::array();
    object["summary"] = json();
  }
  return jsonDocument(std::move(object));
}

}  // namespace kajiyama::batch
