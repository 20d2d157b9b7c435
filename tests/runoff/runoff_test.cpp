// The runoff height, the monthly discharge, the two discharge tables and the
// summary rows under them.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <string>

#include "arithmetic/store_single.h"
#include "records/run_end.h"
#include "runoff/discharge.h"
#include "runoff/runoff_height.h"
#include "runoff/summary_rows.h"
#include "support/expected_report.h"
#include "support/in_process.h"
#include "watershed/watershed_run.h"

namespace kajiyama {
namespace {

using testing::dataRow;
using testing::DOUBLE_RULE;
using testing::printed;
using testing::ReportFile;
using testing::SINGLE_RULE;
using testing::text80;

// The rainfall of the one-year example: E = 0, K = 0.5, area 100 km².
constexpr float EXAMPLE_RAIN[MONTHS] = {12.5f,  30.0f,  45.5f,  80.0f,
                                        120.0f, 250.0f, 400.0f, 300.0f,
                                        150.0f, 60.0f,  35.0f,  20.0f};

std::unique_ptr<WatershedRun> exampleRun(int years) {
  auto run = std::make_unique<WatershedRun>();
  run->reportUnit = 6;
  run->watershedName = text80("HAN RIVER");
  run->watershedArea = 100.0f;
  run->watershedCoefficient = 0.5f;
  run->yearCount = years;
  for (int year = 1; year <= years; ++year) {
    run->yearLabels[year - 1] = text80(std::to_string(1989 + year));
    for (int month = 1; month <= MONTHS; ++month) {
      run->areaRain(month, year) = EXAMPLE_RAIN[month - 1];
    }
  }
  return run;
}

struct HeightCase {
  float rain;
  float modified;
  float coefficient;
  float stored;  // the height stored as single
  const char* text;
};

TEST(RunoffHeight, WorkedMonthsGiveTheirStoredHeights) {
  // The stored heights: 10.199996948242188, 10.199999809265137 (10.2 as a
  // single), 58.45072937011719, 221.08328247070312, 155.57638549804688.
  const HeightCase cases[] = {
      // No rain, no E: 10.2 less the rounding of the coefficient term.
      {0.0f, 0.0f, 0.5f, 0x1.466660p+3f, "    10.20"},
      // Coefficient 0: E + √(P² + 10.2²) with 10.2 as a single.
      {0.0f, 0.0f, 0.0f, 10.2f, "    10.20"},
      {100.0f, 0.0f, 0.5f, 0x1.d39b18p+5f, "    58.45"},
      {250.3f, 12.5f, 0.35f, 0x1.ba2aa4p+7f, "   221.08"},
      {173.5f, 3.5f, 0.18f, 0x1.37271cp+7f, "   155.58"},
      // P² stored as single: 113.6f² = 12904.959653320314..., stored
      // 12904.9599609375; K = 0.5 gives the term 79.50000286102295 and its
      // stored square 6320.25. √(12904.9599609375 + 6320.25) =
      // 138.65500337505856, less 69.30000305175781: 69.35500032330075,
      // stored 69.355003356933594 (printed 69.36). With P² unrounded the
      // root is 138.65500226576867 and the stored height 69.354995727539062
      // (69.35).
      {113.6f, 0.0f, 0.5f, 0x1.156b86p+6f, "    69.36"},
      // The square of the coefficient term takes one factor unrounded.
      // K = 3: 138.6·K = 415.800018310546875, plus 10.2 gives the unrounded
      // 426.00001811981201171875, stored as the term 426.000030517578125.
      // Their product 181476.02071952... is stored as 181476.015625 (the
      // single spacing there is 1/64); √(56² + 181476.015625) =
      // 429.66500395657080, less 415.800018310546875: 13.864985646023924,
      // stored 13.864985466003418 (13.86). The square of the stored term,
      // 181476.02600098..., would be stored as 181476.03125 and give
      // 13.86500358581543 (13.87).
      {56.0f, 0.0f, 3.0f, 0x1.bbadf6p+3f, "    13.86"},
  };
  for (const HeightCase& c : cases) {
    const float stored =
        storeSingle(kajiyamaHeight(c.rain, c.modified, c.coefficient));
    EXPECT_EQ(stored, c.stored)
        << c.rain << ", " << c.modified << ", " << c.coefficient;
    EXPECT_EQ(printed(stored), c.text);
  }
}

// The term subtracted at the end is 138.6·K alone, so a dry month keeps
// 10.2 mm whatever the coefficient.
TEST(RunoffHeight, DryMonthPrints1020ForEveryCoefficientUpTo3) {
  for (int hundredths = 0; hundredths <= 300; ++hundredths) {
    const float coefficient = static_cast<float>(hundredths) / 100.0f;
    EXPECT_EQ(printed(storeSingle(kajiyamaHeight(0.0f, 0.0f, coefficient))),
              "    10.20")
        << "K = " << coefficient;
  }
}

TEST(MonthlyDischarge, ComesFromTheUnroundedHeight) {
  // February, 123.45 km²: 11.281717300415039, printed 11.28.
  const float february =
      monthlyDischarge(kajiyamaHeight(250.3f, 12.5f, 0.35f), 123.45f, 2);
  EXPECT_EQ(february, 0x1.6903d4p+3f);
  EXPECT_EQ(printed(february), "    11.28");

  // October, 218.01 km²: 12.663233757019043 from the unrounded height; from
  // the stored height 155.57638549804688 it would be 12.66323471069336.
  const Extended height = kajiyamaHeight(173.5f, 3.5f, 0.18f);
  EXPECT_EQ(monthlyDischarge(height, 218.01f, 10), 0x1.953936p+3f);
  EXPECT_EQ(monthlyDischarge(Extended{storeSingle(height)}, 218.01f, 10),
            0x1.953938p+3f);
}

TEST(ComputeRunoff, StoresTheHeightAndTheDischargeOfTheUnroundedHeight) {
  auto run = std::make_unique<WatershedRun>();
  run->yearCount = 1;
  run->watershedArea = 218.01f;
  run->watershedCoefficient = 0.18f;
  run->areaRain(10, 1) = 173.5f;
  run->modifiedRain(10, 1) = 3.5f;
  // Rows above the year count keep what they hold.
  run->runoffHeight(10, 2) = -1.0f;
  run->runoffDischarge(10, 2) = -1.0f;

  computeRunoff(*run);

  EXPECT_EQ(run->runoffHeight(10, 1), 0x1.37271cp+7f);
  EXPECT_EQ(run->runoffDischarge(10, 1), 0x1.953936p+3f);  // not ...938p+3
  EXPECT_EQ(run->runoffHeight(10, 2), -1.0f);
  EXPECT_EQ(run->runoffDischarge(10, 2), -1.0f);
}

// No month depends on another: months outer and years inner fill the two
// grids with the same bits as the pass itself.
TEST(ComputeRunoff, MonthOuterOrderGivesTheSameGrids) {
  auto run = std::make_unique<WatershedRun>();
  run->yearCount = MAX_YEARS;
  run->watershedArea = 2443.7f;
  run->watershedCoefficient = 0.35f;
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / 16777216.0f;
  };
  for (int year = 1; year <= MAX_YEARS; ++year) {
    for (int month = 1; month <= MONTHS; ++month) {
      run->areaRain(month, year) = 600.0f * next();
      run->modifiedRain(month, year) = 40.0f * next() - 30.0f;
    }
  }
  auto swapped = std::make_unique<WatershedRun>(*run);

  computeRunoff(*run);
  for (int month = 1; month <= MONTHS; ++month) {
    for (int year = 1; year <= MAX_YEARS; ++year) {
      const Extended height = kajiyamaHeight(swapped->areaRain(month, year),
                                             swapped->modifiedRain(month, year),
                                             swapped->watershedCoefficient);
      swapped->runoffHeight(month, year) = storeSingle(height);
      swapped->runoffDischarge(month, year) =
          monthlyDischarge(height, swapped->watershedArea, month);
    }
  }

  for (int year = 1; year <= MAX_YEARS; ++year) {
    for (int month = 1; month <= MONTHS; ++month) {
      EXPECT_EQ(std::bit_cast<uint32_t>(run->runoffHeight(month, year)),
                std::bit_cast<uint32_t>(swapped->runoffHeight(month, year)));
      EXPECT_EQ(std::bit_cast<uint32_t>(run->runoffDischarge(month, year)),
                std::bit_cast<uint32_t>(swapped->runoffDischarge(month, year)));
    }
  }
}

const std::string INLET_HEADING =
    testing::inletDischargeHeading("HAN RIVER", " 100.00");
const std::string RUNOFF_HEADING =
    testing::runoffDischargeHeading("HAN RIVER", " 100.00");

const std::string INLET_1990 =
    dataRow("1990 ",
            {"11.18", "15.67", "22.30", "43.48", "74.65", "193.04", "338.52",
             "241.06", "100.47", "30.30", "17.56", "12.68"},
            "1100.90");
const std::string RUNOFF_1990 =
    dataRow("1990 ",
            {".42", ".65", ".83", "1.68", "2.79", "7.45", "12.64", "9.00",
             "3.88", "1.13", ".68", ".47"},
            "41.61");

TEST(DischargeTables, OneYearGivesBothTables) {
  ReportFile report;
  auto run = exampleRun(1);
  report.attach(*run);

  computeRunoff(*run);
  writeDischargeTables(*run);

  EXPECT_EQ(report.finish(), INLET_HEADING + INLET_1990 + DOUBLE_RULE +
                                 RUNOFF_HEADING + RUNOFF_1990 + DOUBLE_RULE);
}

// The year rows of each table are one statement; each year still fills a
// line of its own, with its own label and values. Year 2 is dry: 10.20 mm
// a month, 10.2 mm over 100 km² being .38 m³/s in a 31-day month, .42 in
// February and .39 in a 30-day month.
TEST(DischargeTables, EveryYearHasItsOwnLine) {
  ReportFile report;
  auto run = exampleRun(3);
  report.attach(*run);
  for (int month = 1; month <= MONTHS; ++month) run->areaRain(month, 2) = 0.0f;

  computeRunoff(*run);
  writeDischargeTables(*run);

  const std::string dryInlet =
      dataRow("1991 ",
              {"10.20", "10.20", "10.20", "10.20", "10.20", "10.20", "10.20",
               "10.20", "10.20", "10.20", "10.20", "10.20"},
              "122.40");
  const std::string dryRunoff =
      dataRow("1991 ",
              {".38", ".42", ".38", ".39", ".38", ".39", ".38", ".38", ".39",
               ".38", ".39", ".38"},
              "4.66");
  const std::string inlet1992 = "      1992" + INLET_1990.substr(10);
  const std::string runoff1992 = "      1992" + RUNOFF_1990.substr(10);
  EXPECT_EQ(report.finish(), INLET_HEADING + INLET_1990 + dryInlet + inlet1992 +
                                 DOUBLE_RULE + RUNOFF_HEADING + RUNOFF_1990 +
                                 dryRunoff + runoff1992 + DOUBLE_RULE);
}

// Two years of m and 2m m³/s in month m: sums 3m, means 1.5m, volumes
// 1.5m × days × 86400 ÷ 10^6 (January 1.5 × 31 × 0.0864 = 4.0176).
TEST(SummaryRows, TwoYearsGiveTotalMeanAndMonth) {
  ReportFile report;
  auto run = std::make_unique<WatershedRun>();
  report.attach(*run);
  run->reportUnit = 6;
  run->yearCount = 2;
  for (int month = 1; month <= MONTHS; ++month) {
    run->runoffDischarge(month, 1) = static_cast<float>(month);
    run->runoffDischarge(month, 2) = static_cast<float>(2 * month);
  }
  sumAlongYear(run->runoffDischarge, run->dischargeRowSums, 1);
  sumAlongYear(run->runoffDischarge, run->dischargeRowSums, 2);

  writeSummaryRows(*run);

  EXPECT_EQ(report.finish(),
            dataRow("TOTAL",
                    {"3.00", "6.00", "9.00", "12.00", "15.00", "18.00", "21.00",
                     "24.00", "27.00", "30.00", "33.00", "36.00"},
                    "234.00") +
                SINGLE_RULE +
                dataRow("MEAN ",
                        {"1.50", "3.00", "4.50", "6.00", "7.50", "9.00",
                         "10.50", "12.00", "13.50", "15.00", "16.50", "18.00"},
                        "117.00") +
                SINGLE_RULE +
                dataRow("MONTH",
                        {"4.02", "7.26", "12.05", "15.55", "20.09", "23.33",
                         "28.12", "32.14", "34.99", "40.18", "42.77", "48.21"},
                        "308.71") +
                DOUBLE_RULE);
}

// The 13th value of the TOTAL row is summed down the year totals, not
// across the column sums. Year totals: 5.211 + 595.368 = 600.578979 and
// 702.567 + 956.429 = 1658.99609; their sum 2259.57507 is stored as
// 2259.5752 (2259.58). The column sums 707.778 and 1551.797 would add to
// 2259.57495 (2259.57). The means halve the sums; each volume is
// mean × days × 86400 ÷ 10^6 (353.889008 × 31 × 0.0864 = 947.856323).
TEST(SummaryRows, TotalOfTheYearTotalsRunsDownTheYears) {
  ReportFile report;
  auto run = std::make_unique<WatershedRun>();
  report.attach(*run);
  run->reportUnit = 6;
  run->yearCount = 2;
  run->runoffDischarge(1, 1) = 5.211f;
  run->runoffDischarge(2, 1) = 595.368f;
  run->runoffDischarge(1, 2) = 702.567f;
  run->runoffDischarge(2, 2) = 956.429f;
  sumAlongYear(run->runoffDischarge, run->dischargeRowSums, 1);
  sumAlongYear(run->runoffDischarge, run->dischargeRowSums, 2);

  writeSummaryRows(*run);

  EXPECT_EQ(report.finish(),
            dataRow("TOTAL",
                    {"707.78", "1551.80", ".00", ".00", ".00", ".00", ".00",
                     ".00", ".00", ".00", ".00", ".00"},
                    "2259.58") +
                SINGLE_RULE +
                dataRow("MEAN ",
                        {"353.89", "775.90", ".00", ".00", ".00", ".00", ".00",
                         ".00", ".00", ".00", ".00", ".00"},
                        "1129.79") +
                SINGLE_RULE +
                dataRow("MONTH",
                        {"947.86", "1877.05", ".00", ".00", ".00", ".00", ".00",
                         ".00", ".00", ".00", ".00", ".00"},
                        "2824.91") +
                DOUBLE_RULE);
}

// The MONTH volume comes from the stored mean. Three years, 43.722 m³/s in
// the first January only: the mean 43.7220001 ÷ 3 is stored as 14.5740004
// (14.57), and 14.5740004 × 31 × 86400 ÷ 10^6 = 39.0350037 (39.04). From the
// unrounded mean 14.574000040690104 the volume would be 39.0349998 (39.03).
TEST(SummaryRows, MonthVolumeComesFromTheStoredMean) {
  ReportFile report;
  auto run = std::make_unique<WatershedRun>();
  report.attach(*run);
  run->reportUnit = 6;
  run->yearCount = 3;
  run->runoffDischarge(1, 1) = 43.722f;
  for (int year = 1; year <= 3; ++year) {
    sumAlongYear(run->runoffDischarge, run->dischargeRowSums, year);
  }

  writeSummaryRows(*run);

  EXPECT_EQ(report.finish(),
            dataRow("TOTAL",
                    {"43.72", ".00", ".00", ".00", ".00", ".00", ".00", ".00",
                     ".00", ".00", ".00", ".00"},
                    "43.72") +
                SINGLE_RULE +
                dataRow("MEAN ",
                        {"14.57", ".00", ".00", ".00", ".00", ".00", ".00",
                         ".00", ".00", ".00", ".00", ".00"},
                        "14.57") +
                SINGLE_RULE +
                dataRow("MONTH",
                        {"39.04", ".00", ".00", ".00", ".00", ".00", ".00",
                         ".00", ".00", ".00", ".00", ".00"},
                        "39.04") +
                DOUBLE_RULE);
}

// A value too large for single precision stops the run at its store with
// the floating-point failure: the square of 2e19 mm of rain inside the
// height, or the discharge of a height of 1e19 mm over 1e30 km².
TEST(ComputeRunoff, OverflowAtAStoreStopsTheRun) {
  struct OverflowCase {
    float rain;
    float watershedArea;
    bool heightStored;
  };
  for (const OverflowCase& c : {OverflowCase{2.0e19f, 100.0f, false},
                                OverflowCase{1.0e19f, 1.0e30f, true}}) {
    ReportFile report;
    auto run = exampleRun(1);
    report.attach(*run);
    run->areaRain(3, 1) = c.rain;
    run->watershedArea = c.watershedArea;
    const int status = report.runUntilEnd([&] { computeRunoff(*run); });
    EXPECT_EQ(status, 132) << c.rain;
    EXPECT_EQ(report.streams().error,
              "\r\nrun-time error M6104: MATH\r\n"
              "- floating-point error: overflow\r\n");
    // February is stored; the pass stopped in March.
    EXPECT_NE(run->runoffDischarge(2, 1), 0.0f);
    EXPECT_EQ(run->runoffHeight(3, 1) != 0.0f, c.heightStored);
    EXPECT_EQ(run->runoffDischarge(3, 1), 0.0f);
    EXPECT_EQ(run->runoffHeight(4, 1), 0.0f);
  }
}

}  // namespace
}  // namespace kajiyama
