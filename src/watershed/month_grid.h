// The limits of a run, the days of each month, the month grid every stage
// fills and reads, the year labels, and the running sums over a grid.
#pragma once

#include <array>
#include <span>

#include "arithmetic/extended.h"
#include "arithmetic/store_single.h"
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
