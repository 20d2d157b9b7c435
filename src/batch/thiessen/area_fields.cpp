/*
 * Formats areas as fixed-width fields, finds the lines they belong on from the record positions a
 * run kept, and hands the edits to the input module's field rewriter. Nothing here reads or writes
 * a file: text comes in and goes out as strings.
 */
#include "batch/thiessen/area_fields.h"

#include <cstdio>

#include "input/field_rewrite.h"

namespace kajiyama::batch {

std::string areaField(double km2) {
  char text[64];
  std::snprintf(text, sizeof text, "%*.*f", AREA_FIELD_WIDTH,
                AREA_FIELD_DECIMALS, km2);
  const std::string field = text;
  // The width is only a minimum for snprintf, so too large a value comes out longer: 999999.9996
  // rounds to "1000000.000", 11 characters, and gives an empty string.
  if (field.size() != static_cast<std::size_t>(AREA_FIELD_WIDTH)) return {};
  return field;
}

std::vector<StationAreaLine> stationAreaLines(const RunOutcome& outcome) {
  std::vector<StationAreaLine> lines;
  for (std::size_t b = 0; b < outcome.stations.size(); ++b) {
    // Blocks are counted from 1 in the record index, stations from 0.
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
  std::vector<input::FieldRewrite> rewrites;
  for (const FieldEdit& edit : edits) {
    rewrites.push_back({edit.line, AREA_FIELD_COLUMN, edit.field});
  }
  return input::rewriteFields(bytes, rewrites);
}

}  // namespace kajiyama::batch
