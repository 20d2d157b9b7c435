#include "batch/outputs/json_writer.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "batch/outputs/csv_writer.h"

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

}  // namespace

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
  return object.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace kajiyama::batch
