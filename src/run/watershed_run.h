// The one state record of a run and the shared tables and limits.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "records/extended.h"
#include "records/items.h"

namespace kajiyama {

inline constexpr int MAX_STATIONS = 10;
inline constexpr int MAX_YEARS = 30;
inline constexpr int MONTHS = 12;

// Days of month 1 to 12; February always counts 28.
inline constexpr std::array<float, MONTHS> DAYS_IN_MONTH = {
    31.0f, 28.0f, 31.0f, 30.0f, 31.0f, 30.0f,
    31.0f, 31.0f, 30.0f, 31.0f, 30.0f, 31.0f};
constexpr float daysInMonth(int month) { return DAYS_IN_MONTH[month - 1]; }

// Single-precision values by month 1 to 12 and year 1 to MAX_YEARS, every
// cell zero at the start. A year's twelve months lie side by side.
class MonthGrid {
 public:
  float& operator()(int month, int year) { return cells_[year - 1][month - 1]; }
  float operator()(int month, int year) const {
    return cells_[year - 1][month - 1];
  }
  std::span<const float, MONTHS> row(int year) const {
    return cells_[year - 1];
  }
  std::span<float, MONTHS> row(int year) { return cells_[year - 1]; }

 private:
  std::array<std::array<float, MONTHS>, MAX_YEARS> cells_{};
};

// An 80-byte year label: 5 bytes from a year row, 75 blanks.
using YearLabel = records::Text80;
using YearLabels = std::array<YearLabel, MAX_YEARS>;

// The whole state of a run. Created with every number zero and every text
// filled with zero bytes; each stage fills its own fields and reads those
// of earlier stages.
struct WatershedRun {
  // The run and its files.
  int32_t inputUnit = 0;   // the input data file's record unit, 5
  int32_t reportUnit = 0;  // the report file's record unit, 6
  records::Text80 inputFileName{};
  records::Text80 reportFileName{};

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

// Running sums along year `year` of `source`: month 1 is a copy, month m
// the sum of month m - 1 and source month m, stored as single after each
// addition. Month 12 is the year total.
inline void sumAlongYear(const MonthGrid& source, MonthGrid& sums, int year) {
  sums(1, year) = source(1, year);
  for (int month = 2; month <= MONTHS; ++month) {
    sums(month, year) = storeSingle(Extended{sums(month - 1, year)} +
                                    Extended{source(month, year)});
  }
}

// The same rule down month `month` of `source`, years 1 to `years`: year 1
// is a copy, year y the sum of year y - 1 and source year y.
inline void sumDownMonth(const MonthGrid& source, MonthGrid& sums, int month,
                         int years) {
  sums(month, 1) = source(month, 1);
  for (int year = 2; year <= years; ++year) {
    sums(month, year) = storeSingle(Extended{sums(month, year - 1)} +
                                    Extended{source(month, year)});
  }
}

}  // namespace kajiyama
