#include "batch/outputs/json_writer.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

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

json messageJson(const Diagnostic& diagnostic) {
  json message = {
      {"file", diagnostic.file},
      {"severity",
       diagnostic.severity == Severity::kError ? "error" : "warning"},
      {"text", diagnostic.text}};
  message["line"] = diagnostic.line > 0 ? json(diagnostic.line) : json();
  message["column"] = diagnostic.column > 0 ? json(diagnostic.column) : json();
  return message;
}

// `value` with every string and key valid UTF-8.
template <class Json>
Json withValidText(const Json& value) {
  if (value.is_string()) {
    return encoding::validUtf8(value.template get_ref<const std::string&>());
  }
  if (value.is_array()) {
    Json array = Json::array();
    for (const Json& element : value) array.push_back(withValidText(element));
    return array;
  }
  if (value.is_object()) {
    Json object = Json::object();
    for (const auto& [key, element] : value.items()) {
      object[encoding::validUtf8(key)] = withValidText(element);
    }
    return object;
  }
  return value;
}

template <class Json>
std::string documentOf(const Json& value) {
  // Nothing is left for the library to replace; `replace` only keeps a
  // stray byte from ever ending the process.
  return withValidText(value).dump(2, ' ', false,
                                   Json::error_handler_t::replace) +
         "\n";
}

}  // namespace

std::string jsonDocument(const nlohmann::json& value) {
  return documentOf(value);
}

std::string jsonDocument(const nlohmann::ordered_json& value) {
  return documentOf(value);
}

double jsonNumber(float value) {
  return std::strtod(shortestFloat(value).c_str(), nullptr);
}

std::string runJson(const RunRecord& record) {
  json object = {{"input", record.input},
                 {"report", record.report},
                 {"status", record.status},
                 {"succeeded", record.status == 0}};
  json messages = json::array();
  for (const Diagnostic& diagnostic : record.messages) {
    messages.push_back(messageJson(diagnostic));
  }
  object["messages"] = messages;

  const WatershedResult empty;
  const WatershedResult& result =
      record.result != nullptr ? *record.result : empty;
  json watershed = {{"name", result.name},
                    {"number", result.number},
                    {"area_km2", number(result.area)}};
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
    object["summary"] = {{"total_m3s", numbers(rows.total)},
                         {"total_year_m3s", number(rows.totalYear)},
                         {"mean_m3s", numbers(rows.mean)},
                         {"mean_year_m3s", number(rows.meanYear)},
                         {"volume_1e6m3", numbers(rows.volume)},
                         {"volume_year_1e6m3", number(rows.volumeYear)}};
  } else {
    object["years"] = json::array();
    object["summary"] = json();
  }
  return jsonDocument(object);
}

}  // namespace kajiyama::batch
