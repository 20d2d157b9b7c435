// The modified rainfall E: the month rule with its bounds, and the rows and
// closing rule that computeModifiedRain writes to the report.
#include "runoff/modified_rain.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "support/expected_report.h"
#include "support/in_process.h"

namespace kajiyama {
namespace {

using testing::dataRow;
using testing::DOUBLE_RULE;
using testing::printed;
using testing::ReportFile;
using testing::text80;

// Stores the values from January on, with month and year both counted from 1 as the grid counts
// them. Pass at most twelve: the length of the list alone decides how far the month runs, and a
// shorter list leaves the later months as they were.
void setYear(MonthGrid& grid, int year, std::initializer_list<float> months) {
  int month = 1;
  for (float value : months) grid(month++, year) = value;
}

// Gives the twelve months of one year the same value, so that a printed row shows the rule of each
// month at a single A.
void fillYear(MonthGrid& grid, int year, float value) {
  for (int month = 1; month <= MONTHS; ++month) grid(month, year) = value;
}

// Year 1 at A = 0 and year 2 at A = 150 can be checked by hand: the first totals 5 + 6 + 7 =
// 18.00, the second 5.10 - 12.00 - 26.04 + 11.00 = -21.94. Year 3 mixes twelve different amounts.
TEST(ModifiedRainTable, WorkedRowsPrintTheirValuesAndTotals) {
  ReportFile report;
  // Labels count from 0 while the grids count years from 1, so labels[0] names the row of year 1.
  YearLabels labels{};
  labels[0] = text80("1981");
  labels[1] = text80("1982");
  labels[2] = text80("1983");
  // January, February and June of year 1 print .00 only because modifiedRain starts at zero: at A
  // = 0 the rule leaves those cells alone.
  MonthGrid areaRain, modifiedRain, rowSums;
  fillYear(areaRain, 1, 0.0f);
  fillYear(areaRain, 2, 150.0f);
  setYear(areaRain, 3,
          {30.5f, 45.2f, 60.1f, 95.3f, 110.4f, 180.6f, 350.2f, 280.7f, 190.3f,
           60.8f, 40.2f, 25.1f});

  // The 6 is the report's unit and the last argument the number of years. The three grids between
  // them have the same type, so the compiler would not notice two of them exchanged: the row sums
  // come first, then the input A, then the output E.
  computeModifiedRain(report.units(), 6, labels, rowSums, areaRain,
                      modifiedRain, 3);

  EXPECT_EQ(report.finish(),
            dataRow("1981 ",
                    {".00", ".00", ".00", "5.00", ".00", ".00", ".00", ".00",
                     "6.00", "7.00", ".00", ".00"},
                    "18.00") +
                dataRow("1982 ",
                        {".00", ".00", ".00", "5.10", "-12.00", "-26.04", ".00",
                         ".00", "11.00", ".00", ".00", ".00"},
                        "-21.94") +
                dataRow("1983 ",
                        {"-1.00", "-.25", ".00", "9.67", "-7.25", "-28.46",
                         ".00", ".00", "11.81", "2.74", ".00", ".00"},
                        "-12.73") +
                DOUBLE_RULE);
  // The cell of month 12 holds the total of the year. Comparing it exactly shows a change in the
  // order or precision of the additions that the two printed decimals could hide.
  EXPECT_EQ(rowSums(12, 1), 18.0f);
  EXPECT_EQ(rowSums(12, 2), -0x1.5f0908p+4f);  // -21.9397049
  EXPECT_EQ(rowSums(12, 3), -0x1.976820p+3f);  // -12.7314606
}

// The TOTAL adds the stored single values of E in month order. In the
// worked row the twelve printed values add up to -12.74, while the stored
// values (-0.99574 - 0.24510 + 9.67161 - 7.24800 - 28.46423 + 11.80600 +
// 2.74400) add up to -12.73146, which prints -12.73.
TEST(ModifiedRainTable, TotalIsTheSumOfStoredValuesNotOfPrintedOnes) {
  ReportFile report;
  YearLabels labels{};
  labels[0] = text80("1983");
  MonthGrid areaRain, modifiedRain, rowSums;
  setYear(areaRain, 1,
          {30.5f, 45.2f, 60.1f, 95.3f, 110.4f, 180.6f, 350.2f, 280.7f, 190.3f,
           60.8f, 40.2f, 25.1f});

  computeModifiedRain(report.units(), 6, labels, rowSums, areaRain,
                      modifiedRain, 1);
  const std::string file = report.finish();

  // The offsets below need this layout: 11 bytes of label, twelve fields of 9 up to byte 119, the
  // total in the next 9, and 2 more bytes that end the row at 130. It is an ASSERT because the
  // substrings mean nothing if the length is different.
  ASSERT_EQ(file.size(), 130u + DOUBLE_RULE.size());
  const std::string row = file.substr(0, 130);
  long printedCents = 0;
  for (int month = 1; month <= MONTHS; ++month) {
    // January starts at byte 11 and December at 11 + 9 * 11 = 110.
    const std::string field = row.substr(11 + 9 * (month - 1), 9);
    // Whole cents keep the sum exact. Rounding is needed because a decimal such as 9.67 has no
    // exact binary value, and its product with 100 may fall just short of 967.
    printedCents += std::lround(std::stod(field) * 100.0);
  }
  EXPECT_EQ(printedCents, -1274);
  EXPECT_EQ(row.substr(119, 9), "   -12.73");
}

// Cells the rule does not assign keep what they held: 1.25 stands in
// January, February and June of the second year (A = 2.9 is below 3 mm),
// while every month the rule assigns is overwritten. A negative A gives 0
// in every month of a run, assigned or left at its start value.
TEST(ModifiedRainTable, UnassignedCellsKeepTheirValue) {
  ReportFile report;
  YearLabels labels{};
  labels[0] = text80("2001");
  labels[1] = text80("2002");
  labels[2] = text80("2003");
  MonthGrid areaRain, modifiedRain, rowSums;
  fillYear(areaRain, 1, 2.9f);
  fillYear(areaRain, 2, 2.9f);
  fillYear(areaRain, 3, -7.5f);
  // Only year 2 is filled beforehand. Year 1 has the same A, so the two rows differ just in the
  // cells the rule leaves. Those cells still count in the total: 18.06 + 3 * 1.25 = 21.81.
  fillYear(modifiedRain, 2, 1.25f);

  computeModifiedRain(report.units(), 6, labels, rowSums, areaRain,
                      modifiedRain, 3);

  EXPECT_EQ(report.finish(),
            dataRow("2001 ",
                    {".00", ".00", ".00", "5.14", ".00", ".00", ".00", ".00",
                     "6.12", "6.80", ".00", ".00"},
                    "18.06") +
                dataRow("2002 ",
                        {"1.25", "1.25", ".00", "5.14", ".00", "1.25", ".00",
                         ".00", "6.12", "6.80", ".00", ".00"},
                        "21.81") +
                dataRow("2003 ",
                        {".00", ".00", ".00", ".00", ".00", ".00", ".00", ".00",
                         ".00", ".00", ".00", ".00"},
                        ".00") +
                DOUBLE_RULE);
}

// No year: no rows, the double rule alone; the years above the count keep
// what they hold.
TEST(ModifiedRainTable, NoYearWritesOnlyTheDoubleRule) {
  // A negative count has to act like 0 and not reach the first year.
  for (int32_t yearCount : {0, -1}) {
    ReportFile report;
    YearLabels labels{};
    labels[0] = text80("1990");
    MonthGrid areaRain, modifiedRain, rowSums;
    fillYear(areaRain, 1, 100.0f);
    // A marker: April at A = 100 lies inside a range of the rule, so working through even one year
    // would replace the 3.5 checked below.
    fillYear(modifiedRain, 1, 3.5f);

    computeModifiedRain(report.units(), 6, labels, rowSums, areaRain,
                        modifiedRain, yearCount);

    EXPECT_EQ(report.finish(), DOUBLE_RULE) << "year count " << yearCount;
    EXPECT_EQ(modifiedRain(4, 1), 3.5f);
    EXPECT_EQ(rowSums(12, 1), 0.0f);
  }
}

// Far from every value the table expects, which run from -30 to 12, so it can serve both as the
// start value of the cell and as the mark of an unassigned case.
constexpr float UNASSIGNED = -999.0f;  // left in the cell when no range holds

struct RuleCase {
  int month;
  // Hex inputs are the singles right beside a bound: 0x1.7ffffep+1f is the last one below 3,
  // 0x1.900002p+5f the first above 50. They show which side a bound belongs to, as in April, where
  // 102 already gives 9.99998 and the single before it still 10.00004.
  float areaRain;
  float expected;    // UNASSIGNED: the rule leaves the cell as it is
  const char* text;  // E under F9.2
  const char* boundary;
};

// Each formula rounds once, at the store; the bounds compare the stored
// single value exactly. Hex values are the exact single results.
const RuleCase RULE_CASES[] = {
    {1, 0x1.7ffffep+1f, UNASSIGNED, "", "January just below 3"},
    {1, 3.0f, -0x1.333332p+1f, "    -2.40", "January at 3"},
    {2, 3.0f, -0x1.333332p+1f, "    -2.40", "February at 3"},
    {1, 50.0f, 0x1.0fp-17f, "      .00", "January at 50: +0.0000081"},
    {2, 0x1.900002p+5f, 0.0f, "      .00", "February just above 50"},
    {1, 1.0e30f, 0.0f, "      .00", "January far above 50"},
    {1, -5.0f, UNASSIGNED, "", "January negative"},
    {4, -0x1p-149f, UNASSIGNED, "", "April just below 0"},
    {4, 0.0f, 5.0f, "     5.00", "April at 0"},
    {4, 2.9f, 0x1.49191ep+2f, "     5.14", "April at 2.9"},
    {4, 0x1.97fffep+6f, 0x1.400054p+3f, "    10.00",
     "April just below 102: 10.00004"},
    {4, 102.0f, 0x1.3fffd8p+3f, "    10.00", "April at 102: 9.99998"},
    {4, 200.0f, -0x1.338p-15f, "      .00", "April at 200: -0.0000367"},
    {4, 0x1.900002p+7f, 0.0f, "      .00", "April just above 200"},
    {5, -5.0f, 0.0f, "      .00", "May negative"},
    {5, 49.9f, 0.0f, "      .00", "May at 49.9"},
    {5, 0x1.8ffffep+5f, 0.0f, "      .00", "May just below 50"},
    {5, 50.0f, 0x1.2p-23f, "      .00", "May at 50: +0.00000013"},
    {5, 0x1.2bfffep+7f, -0x1.7ffffcp+3f, "   -12.00", "May just below 150"},
    {5, 150.0f, -12.0f, "   -12.00", "May at 150"},
    {5, 250.0f, -0x1.68p-21f, "      .00", "May at 250: -0.00000067"},
    {5, 0x1.f40002p+7f, 0.0f, "      .00", "May just above 250"},
    {5, 250.1f, 0.0f, "      .00", "May at 250.1"},
    {6, 0x1.7ffffep+1f, UNASSIGNED, "", "June just below 3"},
    {6, -5.0f, UNASSIGNED, "", "June negative"},
    {6, 3.0f, -0x1.33333cp+1f, "    -2.40", "June at 3"},
    {6, 0x1.3ffffep+4f, -0x1.00001cp+2f, "    -4.00", "June just below 20"},
    {6, 20.0f, -4.0f, "    -4.00", "June at 20"},
    {6, 70.0f, -12.0f, "   -12.00", "June at 70"},
    {6, 80.0f, -17.0f, "   -17.00", "June at 80"},
    {6, 140.0f, -0x1.940032p+4f, "   -25.25", "June at 140"},
    {6, 200.0f, -0x1.e00002p+4f, "   -30.00", "June at 200"},
    {6, 0x1.2bfffep+8f, -0x1.ecccdap+3f, "   -15.40", "June just below 300"},
    {6, 300.0f, -0x1.eccccap+3f, "   -15.40", "June at 300"},
    {6, 400.0f, 0x1.4p-20f, "      .00", "June at 400: +0.0000012"},
    {6, 0x1.900002p+8f, 0.0f, "      .00", "June just above 400"},
    {9, -0x1p-149f, UNASSIGNED, "", "September just below 0"},
    {9, 0.0f, 6.0f, "     6.00", "September at 0"},
    {9, 100.0f, 10.0f, "    10.00", "September at 100"},
    {9, 200.0f, 12.0f, "    12.00", "September at 200"},
    {9, 300.0f, 0x1.800002p+2f, "     6.00", "September at 300, no break"},
    {9, 400.0f, 0x1.2p-21f, "      .00", "September at 400: +0.00000054"},
    {9, 0x1.900002p+8f, 0.0f, "      .00", "September just above 400"},
    {10, -0x1p-149f, UNASSIGNED, "", "October just below 0"},
    {10, 0.0f, 7.0f, "     7.00", "October at 0"},
    {10, 2.9f, 0x1.b3020cp+2f, "     6.80", "October at 2.9"},
    {10, 100.0f, -0x1p-25f, "      .00", "October at 100: -0.00000003"},
    {10, 0x1.900002p+6f, 0.0f, "      .00", "October just above 100"},
};

TEST(ModifiedRainRule, BoundsGiveTheirExactValues) {
  for (const RuleCase& c : RULE_CASES) {
    // Set afresh for each case, so a cell the rule leaves alone must come back with exactly these
    // bits, even when the return value is right.
    float modified = UNASSIGNED;
    const bool assigned = modifiedRainOf(c.month, c.areaRain, &modified);
    EXPECT_EQ(assigned, c.expected != UNASSIGNED) << c.boundary;
    // Bits, so that the stored zero is seen to be +0.
    EXPECT_EQ(std::bit_cast<uint32_t>(modified),
              std::bit_cast<uint32_t>(c.expected))
        << c.boundary << ": " << modified;
    // Unassigned cases have no text to compare. Among the others, tiny negative results such as
    // -0.0000367 must print as .00 without a minus sign.
    if (assigned) {
      EXPECT_EQ(printed(modified), c.text) << c.boundary;
    }
  }
}

// These five months differ from January or April, which leave the cell alone below their ranges:
// here zero is stored for any A, negative ones included.
TEST(ModifiedRainRule, MonthsWithoutARangeAreAlwaysZero) {
  for (int month : {3, 7, 8, 11, 12}) {
    // Most of these amounts are bounds or inner points of other months' ranges, so a month that
    // took over a neighbour's formula would give a value other than zero.
    for (float areaRain : {-250.0f, -0x1p-149f, 0.0f, 2.9f, 3.0f, 50.0f, 150.0f,
                           300.0f, 400.0f, 1.0e30f}) {
      float modified = UNASSIGNED;
      EXPECT_TRUE(modifiedRainOf(month, areaRain, &modified));
      // The bits are compared because -0.0f equals 0.0f under ==, yet has its sign bit set.
      EXPECT_EQ(std::bit_cast<uint32_t>(modified), 0u)
          << "month " << month << ", A " << areaRain;
    }
  }
}

}  // namespace
}  // namespace kajiyama
