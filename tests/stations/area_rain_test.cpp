// Thiessen weighting and the watershed's area rainfall, on runs filled by
// hand in-process: numbers worked out by hand to the last printed digit,
// and the rounding points that decide a last digit (the product before the
// quotient, one rounding per store, the fixed grouping of the ten slots, the
// running year totals stored after each addition).
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "arithmetic/store_single.h"
#include "records/run_end.h"
#include "records/statement.h"
#include "records/units.h"
#include "stations/station_tables.h"
#include "stations/thiessen_area_rain.h"
#include "support/expected_report.h"
#include "support/in_process.h"
#include "watershed/watershed_run.h"

namespace kajiyama {
namespace {

using testing::areaRainPage;
using testing::dataRow;
using testing::DOUBLE_RULE;
using testing::inputDataSection;
using testing::REPORT_UNIT;
using testing::ReportFile;
using testing::text80;

using Months = std::array<float, MONTHS>;

std::unique_ptr<WatershedRun> newRun(float watershedArea) {
  auto run = std::make_unique<WatershedRun>();
  run->reportUnit = REPORT_UNIT;
  run->watershedName = text80("HAN RIVER");
  run->watershedArea = watershedArea;
  return run;
}

// One station block as weightStation finds it in the run: its slot, its
// area and its rainfall, one row per year.
void weightBlock(WatershedRun& run, int stationNumber, float stationArea,
                 const std::vector<Months>& years) {
  run.stationNumber = stationNumber;
  run.stationArea = stationArea;
  run.yearCount = static_cast<int32_t>(years.size());
  for (std::size_t y = 0; y < years.size(); ++y) {
    for (int m = 1; m <= MONTHS; ++m) {
      run.stationRain(m, static_cast<int>(y) + 1) = years[y][m - 1];
    }
  }
  weightStation(run);
}

Months everyMonth(float value) {
  Months months;
  months.fill(value);
  return months;
}

// The whole area-rainfall table of HAN RIVER; `area7` is the F7.2 field of
// the watershed area.
std::string areaRainTable(std::string_view area7, const std::string& rows) {
  return areaRainPage("HAN RIVER", area7, rows);
}

// Three stations in slots 2, 6 and 9 (so that each of the three groups of
// the sum holds one), with 25, 25 and 50 of the watershed's 100 km². The
// weights 1/4, 1/4 and 1/2 make every weighted value of rainfall in steps
// of 0.5 mm an exact multiple of 1/8, so every weighting, every sum and
// every running total below is exact, and a printed field is the decimal
// value rounded to two places, an exact half away from zero (0.125 -> .13).
// The second station has one year only: its slot adds 0 in 1991.
//
// 1990, area = (A + B)/4 + C/2:
//   month  A      B     C      area
//     1    12.5   1.0   100.0  3.375 + 50   = 53.375   -> 53.38
//     2    25.0   0.5    90.0  6.375 + 45   = 51.375   -> 51.38
//     3     3.5   2.5     1.5  1.5   + 0.75 =  2.25
//     4    40.0   4.0    70.0  11    + 35   = 46
//     5     0.5   0.5     0.5  0.25  + 0.25 =  0.5     -> .50
//     6    60.0  10.0    50.0  17.5  + 25   = 42.5
//     7   100.0  20.0   200.0  30    + 100  = 130
//     8    80.0  40.0    30.0  30    + 15   = 45
//     9     1.5   0.5     0.5  0.5   + 0.25 =  0.75    -> .75
//    10    20.0   6.0    10.0  6.5   + 5    = 11.5
//    11     7.0   1.0     4.5  2     + 2.25 =  4.25
//    12     0.5   0.0     0.0  0.125        =  0.125   -> .13
//   total 387.625 -> 387.63
// 1991: A = 10 in every month, no B, C = 2m: area = 2.5 + m, 3.5 to 14.5,
//   total 30 + 78 = 108.
TEST(AreaRainTest, HandCheckedWatershed) {
  const auto run = newRun(100.0f);
  weightBlock(*run, 2, 25.0f,
              {{12.5f, 25.0f, 3.5f, 40.0f, 0.5f, 60.0f, 100.0f, 80.0f, 1.5f,
                20.0f, 7.0f, 0.5f},
               everyMonth(10.0f)});
  weightBlock(*run, 6, 25.0f,
              {{1.0f, 0.5f, 2.5f, 4.0f, 0.5f, 10.0f, 20.0f, 40.0f, 0.5f, 6.0f,
                1.0f, 0.0f}});
  Months twiceTheMonth;
  for (int m = 1; m <= MONTHS; ++m)
    twiceTheMonth[m - 1] = 2.0f * static_cast<float>(m);
  weightBlock(*run, 9, 50.0f,
              {{100.0f, 90.0f, 1.5f, 70.0f, 0.5f, 50.0f, 200.0f, 30.0f, 0.5f,
                10.0f, 4.5f, 0.0f},
               twiceTheMonth});
  run->yearLabels[0] = text80("1990");
  run->yearLabels[1] = text80("1991");

  ReportFile report;
  report.attach(*run);
  sumAreaRain(*run);
  writeAreaRainTable(*run);

  const Months area1990 = {53.375f, 51.375f, 2.25f, 46.0f, 0.5f,  42.5f,
                           130.0f,  45.0f,   0.75f, 11.5f, 4.25f, 0.125f};
  for (int m = 1; m <= MONTHS; ++m) {
    EXPECT_EQ(run->areaRain(m, 1), area1990[m - 1]) << "1990, month " << m;
    EXPECT_EQ(run->areaRain(m, 2), 2.5f + static_cast<float>(m))
        << "1991, month " << m;
  }
  EXPECT_EQ(run->areaRowSums(12, 1), 387.625f);
  EXPECT_EQ(run->areaRowSums(12, 2), 108.0f);
  EXPECT_EQ(report.finish(),
            areaRainTable(
                " 100.00",
                dataRow("1990 ", {"53.38", "51.38", "2.25", "46.00", ".50",
                                  "42.50", "130.00", "45.00", ".75", "11.50",
                                  "4.25", ".13", "387.63"}) +
                    dataRow("1991 ", {"3.50", "4.50", "5.50", "6.50", "7.50",
                                      "8.50", "9.50", "10.50", "11.50", "12.50",
                                      "13.50", "14.50", "108.00"})));
}

// The weighted value is rain × station area, formed first and exact in
// extended precision, then ÷ watershed area, rounded once at the store.
//
// 35.1 mm (read as 35.09999847412109375) at a station of 25 km² in a
// watershed of 52 km². The product 877.49996185302734375 divided by 52 is
// 16.8749992664…, within half a unit (2^-20) of 16.875, so the stored value
// is 16.875 and prints 16.88. In single precision throughout, the product
// rounds to 877.49993896484375 and the quotient to 16.874998092651367,
// which prints 16.87.
TEST(AreaRainTest, ProductComesBeforeTheQuotientAndIsRoundedOnce) {
  const auto run = newRun(52.0f);
  Months rain{};
  rain[0] = 35.1f;
  weightBlock(*run, 1, 25.0f, {rain});
  run->yearLabels[0] = text80("1990");

  const float rainRead = 35.1f, stationArea = 25.0f, watershedArea = 52.0f;
  const float singleThroughout = (rainRead * stationArea) / watershedArea;
  EXPECT_EQ(run->weightedRain[0](1, 1), 0x1.0ep+4f);  // 16.875
  EXPECT_EQ(singleThroughout, 0x1.0dfffep+4f);        // 16.874998…

  ReportFile report;
  report.attach(*run);
  sumAreaRain(*run);
  writeAreaRainTable(*run);
  EXPECT_EQ(report.finish(),
            areaRainTable("  52.00",
                          dataRow("1990 ", {"16.88", ".00", ".00", ".00", ".00",
                                            ".00", ".00", ".00", ".00", ".00",
                                            ".00", ".00", "16.88"})));
}

// 6.1 mm (6.099999904632568359375) at 7 of 12 km²: 6.1 × 7 =
// 42.699999332427978515625, and ÷ 12 it is exactly
// 3.55833327770233154296875, halfway between the singles
// 3.5583331584930419921875 and 3.55833339691162109375; the tie goes to the
// even one, the upper. Taking the weight 7/12 first, even in extended
// precision (0.58333333333333333332), gives 3.558333277702331542752, just
// below halfway, and the lower single.
TEST(AreaRainTest, WeightIsNotFormedBeforeTheProduct) {
  const auto run = newRun(12.0f);
  Months rain{};
  rain[0] = 6.1f;
  weightBlock(*run, 1, 7.0f, {rain});
  EXPECT_EQ(run->weightedRain[0](1, 1), 0x1.c77778p+1f);
  const Extended weightFirst =
      Extended{6.1f} * (Extended{7.0f} / Extended{12.0f});
  EXPECT_EQ(toSingle(weightFirst), 0x1.c77776p+1f);
}

// 120.3, 89.6 and 60.3 mm at 25, 35 and 40 of 100 km². The weighted values
// are stored as 30.075000762939453125, 31.359998703002929688 and
// 24.119998931884765625; their exact sum, 85.5549983978…, is nearest to
// the single 85.55500030517578125, which prints 85.56. Adding them in
// single precision rounds the first sum 61.43499946… down to
// 61.43499755859375, and the total comes out as 85.55499267578125, which
// prints 85.55.
TEST(AreaRainTest, PartialSumsStayUnroundedUntilTheStore) {
  const auto run = newRun(100.0f);
  Months rain{};
  rain[0] = 120.3f;
  weightBlock(*run, 1, 25.0f, {rain});
  rain[0] = 89.6f;
  weightBlock(*run, 2, 35.0f, {rain});
  rain[0] = 60.3f;
  weightBlock(*run, 3, 40.0f, {rain});
  run->yearLabels[0] = text80("1990");

  ReportFile report;
  report.attach(*run);
  sumAreaRain(*run);
  writeAreaRainTable(*run);

  const float w1 = run->weightedRain[0](1, 1), w2 = run->weightedRain[1](1, 1),
              w3 = run->weightedRain[2](1, 1);
  EXPECT_EQ(w1, 0x1.e13334p+4f);
  EXPECT_EQ(w2, 0x1.f5c28ep+4f);
  EXPECT_EQ(w3, 0x1.81eb84p+4f);
  const float firstSum = w1 + w2;
  const float naive = firstSum + w3;
  EXPECT_EQ(naive, 0x1.56385p+6f);
  EXPECT_EQ(run->areaRain(1, 1), 0x1.563852p+6f);
  EXPECT_EQ(report.finish(),
            areaRainTable(" 100.00",
                          dataRow("1990 ", {"85.56", ".00", ".00", ".00", ".00",
                                            ".00", ".00", ".00", ".00", ".00",
                                            ".00", ".00", "85.56"})));
}

// The ten slots are added as ((w8 + w9) + w10) + (((w5 + w6) + w7) +
// (((w1 + w2) + w3) + w4)) in extended precision. With 2^80 in a slot, an
// addend of 1 survives only if it meets the other 2^80 term after that
// term has cancelled (2^80 + 1 needs 81 bits, the extended type has 64), so
// each case tells this grouping from another order. The last case shows
// that the partial sums are not rounded to single.
struct GroupingCase {
  const char* what;
  std::array<float, MAX_STATIONS> slots;  // w1 to w10
  float areaRain;
};

constexpr float BIG = 0x1p80f;

const GroupingCase GROUPING_CASES[] = {
    {"added in slot order, w1 would be lost in w8: 0",
     {1, 0, 0, 0, 0, 0, 0, BIG, 0, -BIG},
     1.0f},
    {"the three group sums left to right would keep w1: 1",
     {1, 0, 0, 0, -BIG, 0, 0, BIG, 0, 0},
     0.0f},
    {"w1 + (w2 + w3) would lose w3: 0",
     {BIG, -BIG, 1, 0, 0, 0, 0, 0, 0, 0},
     1.0f},
    {"partial sums stored as single would give 2^24",
     {0x1p24f, 1, 1, 1, 0, 0, 0, 0, 0, 0},
     0x1p24f + 4.0f},  // 2^24 + 3, tie
    {"all ten slots count", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 55.0f},
};

TEST(AreaRainTest, TenSlotsAddInTheirFixedGrouping) {
  for (const GroupingCase& c : GROUPING_CASES) {
    SCOPED_TRACE(c.what);
    const auto run = newRun(100.0f);
    for (int slot = 1; slot <= MAX_STATIONS; ++slot) {
      run->weightedRain[slot - 1](1, 1) = c.slots[slot - 1];
    }
    run->yearCount = 1;
    records::CapturedStreams streams;
    records::RecordUnits units(streams, {});  // the layer a store reports to
    sumAreaRain(*run);
    EXPECT_EQ(run->areaRain(1, 1), c.areaRain);
  }
}

// Each year total is the running sum of the months, stored as single after
// every addition: 65536 and eleven months of 0.004 (0.0040000001899…).
// Singles from 65536 up lie 1/128 apart, and 0.004 is more than half of
// that, so every addition rounds up by 1/128: 65536 + 11/128 =
// 65536.0859375, printed 65536.09. The twelve months added once and
// rounded would give 65536.046875 (65536.05).
TEST(AreaRainTest, YearTotalsAreRunningSumsStoredAfterEachAddition) {
  const auto run = newRun(100.0f);
  Months rain = everyMonth(0.004f);
  rain[0] = 65536.0f;
  weightBlock(*run, 1, 100.0f, {rain});  // rain × 100 ÷ 100, exact
  run->yearLabels[0] = text80("1990");
  run->stationName = text80("SEOUL");

  ReportFile report;
  report.attach(*run);
  writeStationTable(*run);
  sumAreaRain(*run);
  writeAreaRainTable(*run);
  const std::string bytes = report.finish();

  EXPECT_EQ(run->stationRowSums(12, 1), 0x1.000016p+16f);  // 65536.0859375
  EXPECT_EQ(run->areaRowSums(12, 1), 0x1.000016p+16f);
  const std::string row =
      dataRow("1990 ", {"65536.00", ".00", ".00", ".00", ".00", ".00", ".00",
                        ".00", ".00", ".00", ".00", ".00", "65536.09"});
  // The station's section (without the heading box, not written here) and
  // the area table both print the stored running total.
  const std::string stationSection =
      inputDataSection("SEOUL", " 100.00") + row + DOUBLE_RULE;
  EXPECT_EQ(bytes, stationSection + areaRainTable(" 100.00", row));
}

}  // namespace
}  // namespace kajiyama
