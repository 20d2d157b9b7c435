#include "batch/thiessen/area_fields.h"

#include <algorithm>
#include <cstdio>

namespace kajiyama::batch {

std::string areaField(double km2) {
  char text[64];
  std::snprintf(text, sizeof text, "%*.*f", AREA_FIELD_WIDTH,
                AREA_FIELD_DECIMALS, km2);
  const std::string field = text;
  if (field.size() != static_cast<std::size_t>(AREA_FIELD_WIDTH)) return {};
  return field;
}

std::vector<StationAreaLine> stationAreaLines(const RunOutcome& outcome) {
  std::vector<StationAreaLine> lines;
  for (std::size_t b = 0; b < outcome.stations.size(); ++b) {
    const int block = static_cast<int>(b) + 1;
    lines.push_back(
        {outcome.stations[b].slot,
         outcome.inputRecords.lineOf(input::RecordKind::kStationNumber, block),
         outcome.inputRecords.lineOf(input::RecordKind::kYearCount, block)});
  }
  return lines;
}

long watershedAreaLine(const RunOutcome& outcome) {
  return outcome.inputRecords.lineOf(input::RecordKind::kWatershedArea);
}

std::string replaceAreaFields(std::string_view bytes,
                              const std::vector<FieldEdit>& edits) {
  std::string out;
  out.reserve(bytes.size() + 16 * edits.size());
  long line = 1;
  std::size_t pos = 0;
  const std::size_t start = AREA_FIELD_COLUMN - 1;
  while (pos <= bytes.size()) {
    const std::size_t end = bytes.find('\n', pos);
    const std::size_t stop = end == std::string_view::npos ? bytes.size() : end;
    std::string record(bytes.substr(pos, stop - pos));
    const auto edit =
        std::find_if(edits.begin(), edits.end(),
                     [line](const FieldEdit& e) { return e.line == line; });
    if (edit != edits.end()) {
      const bool cr = !record.empty() && record.back() == '\r';
      if (cr) record.pop_back();
      if (record.size() < start + edit->field.size()) {
        record.resize(start + edit->field.size(), ' ');
      }
      record.replace(start, edit->field.size(), edit->field);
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
