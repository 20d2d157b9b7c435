// The one state record of a run.
#pragma once

#include <array>
#include <cstdint>

#include "records/items.h"
#include "watershed/month_grid.h"

namespace kajiyama {

namespace records {
class RecordUnits;
}  // namespace records
namespace input {
class RecordLog;
}  // namespace input

// The whole state of a run. Created with every number zero and every text
// filled with zero bytes; each stage fills its own fields and reads those
// of earlier stages.
struct WatershedRun {
  // The run and its files: the record units the stages read and write
  // through, and the unit numbers and names of the two files.
  records::RecordUnits* units = nullptr;
  int32_t inputUnit = 0;   // the input data file's record unit, 5
  int32_t reportUnit = 0;  // the report file's record unit, 6
  records::Text80 inputFileName{};
  records::Text80 reportFileName{};
  // Where the reader notes the place of each record of the input data file
  // it reads; null (nothing noted) unless the caller of the run asks.
  input::RecordLog* inputRecords = nullptr;

  // Read from the input data file.
  records::Text80 watershedName{};
  int32_t watershedNumber = 0;  // read and not used
  float watershedArea = 0.0f;   // km²
  records::Text80 stationHeading{};
  int32_t stationNumber = 0;  // slot 1 to MAX_STATIONS
  records::Text80 stationName{};
  int32_t yearCount = 0;     // each station block's, then the closing record's
  float stationArea = 0.0f;  // km²
  YearLabels yearLabels{};
  MonthGrid stationRain;  // mm
  int32_t lastStationFlag = 0;
  float watershedCoefficient = 0.0f;

  // Station tables and area rainfall.
  MonthGrid stationRowSums;
  std::array<MonthGrid, MAX_STATIONS> weightedRain{};  // mm, by slot
  MonthGrid areaRain;                                  // mm
  MonthGrid areaRowSums;

  // Modified rainfall.
  MonthGrid modifiedRain;  // mm
  MonthGrid modifiedRowSums;

  // Runoff height and discharge.
  MonthGrid runoffHeight;     // mm
  MonthGrid runoffDischarge;  // m³/s
  MonthGrid heightRowSums;
  MonthGrid dischargeRowSums;

  // Summary rows; only the row of the last year is filled.
  MonthGrid dischargeColumnSums;  // m³/s
  MonthGrid yearTotalSums;        // month 12 only, m³/s
  MonthGrid meanDischarge;        // m³/s
  float meanYearTotal = 0.0f;     // m³/s
  MonthGrid meanMonthVolume;      // 10^6 m³
  MonthGrid volumeRowSums;        // 10^6 m³
};

}  // namespace kajiyama
