// The areas of a Thiessen network written into an input data file: the
// watershed area into record 2 and each station's area into record 6 of its
// block, both the F10.3 field of columns 6 to 15. Every other byte of the
// file stays as it was, line ends included.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "batch/results/run_one.h"
#include "input/input_format.h"

namespace kajiyama::batch {

// Columns 6 to 15 (F10.3) of the watershed area record and of each year
// count and station area record: the same field in both.
inline constexpr int AREA_FIELD_COLUMN = input::STATION_AREA_FIELD.first;
inline constexpr int AREA_FIELD_WIDTH = input::STATION_AREA_FIELD.width;
inline constexpr int AREA_FIELD_DECIMALS = input::STATION_AREA_FIELD.decimals;
static_assert(input::WATERSHED_AREA_FIELD.first == AREA_FIELD_COLUMN &&
              input::WATERSHED_AREA_FIELD.width == AREA_FIELD_WIDTH &&
              input::WATERSHED_AREA_FIELD.decimals == AREA_FIELD_DECIMALS);

// The F10.3 field for `km2`, right-aligned with the point written:
//   2443.7 -> "  2443.700"   0.0004 -> "     0.000"
// Empty when the value does not fit 10 columns (1000000 km² and more).
std::string areaField(double km2);

// A station block as the run read it: its slot, the line of its station
// number record and that of its year count and station area record.
struct StationAreaLine {
  int slot = 0;
  long numberLine = 0;
  long line = 0;
};

// Those lines of every complete station block of a run, in file order, as
// the run's reader met them.
std::vector<StationAreaLine> stationAreaLines(const RunOutcome& outcome);

// The line of the watershed area record of a run.
long watershedAreaLine(const RunOutcome& outcome);

struct FieldEdit {
  long line = 0;      // 1-based
  std::string field;  // 10 bytes, for columns 6 to 15
};

// `bytes` with columns 6 to 15 of each edited line replaced (a shorter
// line is first filled out with blanks to column 15); a CR before the LF
// stays.
std::string replaceAreaFields(std::string_view bytes,
                              const std::vector<FieldEdit>& edits);

}  // namespace kajiyama::batch
