/*
 * Turns the area rainfall of a month into its modified value by a table of straight lines picked
 * by month, and writes the report rows for it. rangesOf gives the month's table and modifiedRainOf
 * applies the first range that holds. computeModifiedRain does this for the whole grid, then sums
 * and writes year by year. The heading goes to the same unit, so it has to be written first. The
 * filled grid is later an input of the runoff height.
 */
#include "runoff/modified_rain.h"

#include <limits>

#include "records/report_frame.h"
#include "records/statement.h"

namespace kajiyama {

namespace {

namespace frame = records::frame;

// The two watershed fields take their values from the item list in writeModifiedRainHeading, name
// first and area second, so a change of the fields here needs the same change there.
constexpr records::Layout HEADING = records::layout(records::join(
    frame::FORM_FEED, "/", "/", "/", "/",
    frame::headingBox(52, "  MODIFIED RAINFALL < E >  "), "/", "/",
    frame::watershedLines(frame::WATERSHED_NAME_CAPTION, "A80",
                          frame::WATERSHED_AREA_CAPTION),
    "/", "/", frame::UNIT_LINE));

constexpr float BELOW_ALL = -std::numeric_limits<float>::infinity();
constexpr float ABOVE_ALL = std::numeric_limits<float>::infinity();

// One range of the rule: where lower (<= or <) A (<= or <) upper holds,
// E = slope × A + intercept, or the stored constant 0 when `zero` is set.
struct Range {
  float lower;
  bool lowerIncluded;
  float upper;
  bool upperIncluded;
  // When set, slope and intercept are not read.
  bool zero;
  float slope;
  float intercept;

  // Adjoining ranges share a bound that one includes and the other excludes, so a value on it
  // meets exactly one: in APRIL, 102 fails a < 102 and goes to the second line. A NaN fails every
  // comparison and so meets no range at all.
  bool holds(float a) const {
    return (lowerIncluded ? lower <= a : lower < a) &&
           (upperIncluded ? a <= upper : a < upper);
  }
};

constexpr Range line(float lower, bool lowerIncluded, float upper,
                     bool upperIncluded, float slope, float intercept) {
  return {lower, lowerIncluded, upper, upperIncluded, false, slope, intercept};
}
constexpr Range zero(float lower, bool lowerIncluded, float upper,
                     bool upperIncluded) {
  return {lower, lowerIncluded, upper, upperIncluded, true, 0.0f, 0.0f};
}

constexpr bool INCLUDED = true;
constexpr bool EXCLUDED = false;

// Each month's ranges in the order they are tested; a value that meets
// none is left unassigned. The formulas a − b × A are written as
// (−b) × A + a, which rounds the same.
constexpr Range JANUARY_FEBRUARY[] = {
    line(3.0f, INCLUDED, 50.0f, INCLUDED, 0.051064f, -2.553192f),
    zero(50.0f, EXCLUDED, ABOVE_ALL, EXCLUDED),
};
// Rises from 5 at A = 0 to about 10 at 102, then falls to about 0 at 200, where the zero range
// takes over. A negative A is left unassigned.
constexpr Range APRIL[] = {
    line(0.0f, INCLUDED, 102.0f, EXCLUDED, 0.04902f, 5.0f),
    line(102.0f, INCLUDED, 200.0f, INCLUDED, -0.102041f, 20.408163f),
    zero(200.0f, EXCLUDED, ABOVE_ALL, EXCLUDED),
};
// The lines dip from 0 at 50 to -12 at 150 and return to 0 at 250. The zero ranges may stand last
// because no two ranges overlap.
constexpr Range MAY[] = {
    line(50.0f, INCLUDED, 150.0f, EXCLUDED, -0.12f, 6.0f),
    line(150.0f, INCLUDED, 250.0f, INCLUDED, 0.12f, -30.0f),
    zero(BELOW_ALL, EXCLUDED, 50.0f, EXCLUDED),
    zero(250.0f, EXCLUDED, ABOVE_ALL, EXCLUDED),
};
// The lines meet at their bounds to within rounding, for example -12 at 70 and -17 at 80, with the
// lowest point near -30 at 200. A value below 3 meets none of them.
constexpr Range JUNE[] = {
    line(3.0f, INCLUDED, 20.0f, EXCLUDED, -0.094118f, -2.117647f),
    line(20.0f, INCLUDED, 70.0f, EXCLUDED, -0.16f, -0.8f),
    line(70.0f, INCLUDED, 80.0f, EXCLUDED, -0.5f, 23.0f),
    line(80.0f, INCLUDED, 140.0f, EXCLUDED, -0.1375f, -6.0f),
    line(140.0f, INCLUDED, 200.0f, EXCLUDED, -0.079167f, -14.166667f),
    line(200.0f, INCLUDED, 300.0f, EXCLUDED, 0.146f, -59.2f),
    line(300.0f, INCLUDED, 400.0f, INCLUDED, 0.154f, -61.6f),
    zero(400.0f, EXCLUDED, ABOVE_ALL, EXCLUDED),
};
// Climbs from 6 to 10 at 100 and 12 at 200, then falls to 0 at 400.
constexpr Range SEPTEMBER[] = {
    line(0.0f, INCLUDED, 100.0f, EXCLUDED, 0.04f, 6.0f),
    line(100.0f, INCLUDED, 200.0f, EXCLUDED, 0.02f, 8.0f),
    line(200.0f, INCLUDED, 400.0f, INCLUDED, -0.06f, 24.0f),
    zero(400.0f, EXCLUDED, ABOVE_ALL, EXCLUDED),
};
constexpr Range OCTOBER[] = {
    line(0.0f, INCLUDED, 100.0f, INCLUDED, -0.07f, 7.0f),
    zero(100.0f, EXCLUDED, ABOVE_ALL, EXCLUDED),
};
constexpr Range ALWAYS_ZERO[] = {
    zero(BELOW_ALL, INCLUDED, ABOVE_ALL, INCLUDED),
};

// The spans view constant arrays of static storage, so they stay valid after the return.
std::span<const Range> rangesOf(int month) {
  switch (month) {
    case 1:
    case 2:
      return JANUARY_FEBRUARY;
    case 4:
      return APRIL;
    case 5:
      return MAY;
    case 6:
      return JUNE;
    case 9:
      return SEPTEMBER;
    case 10:
      return OCTOBER;
    default:
      return ALWAYS_ZERO;  // months 3, 7, 8, 11 and 12
  }
}

}  // namespace

// For month 5 and A = 100 the first range holds and gives -0.12 × 100 + 6 = -6. Product and sum
// stay extended and are rounded to single once.
bool modifiedRainOf(int month, float areaRain, float* modified) {
  for (const Range& range : rangesOf(month)) {
    if (!range.holds(areaRain)) continue;
    // The constant is stored without arithmetic: ALWAYS_ZERO also takes infinite values, and 0 ×
    // infinity would give NaN.
    if (range.zero) {
      *modified = 0.0f;
    } else {
      *modified = storeSingle(Extended{range.slope} * Extended{areaRain} +
                              Extended{range.intercept});
    }
    return true;
  }
  return false;
}

void writeModifiedRainHeading(const WatershedRun& run) {
  records::writeUnit(
      *run.units, run.reportUnit, HEADING,
      {records::text(run.watershedName), records::real(run.watershedArea)});
  records::writeUnit(*run.units, run.reportUnit, frame::COLUMN_HEADER);
}

void computeModifiedRain(records::RecordUnits& units, int32_t reportUnit,
                         const YearLabels& yearLabels,
                         MonthGrid& modifiedRowSums, const MonthGrid& areaRain,
                         MonthGrid& modifiedRain, int32_t yearCount) {
  const int years = yearCount;
  for (int year = 1; year <= years; ++year) {
    for (int month = 1; month <= MONTHS; ++month) {
      // The result is dropped on purpose: an unassigned cell enters the row sums with what it
      // already held, which is 0 in a fresh run.
      modifiedRainOf(month, areaRain(month, year), &modifiedRain(month, year));
    }
  }
  for (int year = 1; year <= years; ++year) {
    // Must come before the write, which takes the year total from month 12 of these sums.
    sumAlongYear(modifiedRain, modifiedRowSums, year);
    records::writeUnit(units, reportUnit, frame::DATA_ROW_LAYOUT,
                       {records::text(yearLabels[year - 1]),
                        records::reals(modifiedRain.row(year)),
                        records::real(modifiedRowSums(12, year))});
  }
  records::writeUnit(units, reportUnit, frame::DOUBLE_RULE_LAYOUT);
}

}  // namespace kajiyama
