// A whole run whose area rainfall lands on single-precision ties, where the
// 64-bit significand of the extended arithmetic decides the last printed
// digit: a 53-bit or a 113-bit type prints another digit in two years each.
// The expected bytes are those of the x87 build; every build of the
// program, whichever extended type it has, must write them.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/expected_console.h"
#include "support/expected_report.h"
#include "support/program_run.h"
#include "support/test_data.h"

namespace kajiyama::testing {
namespace {

// precision_ties.dat: a watershed of 1 km² and three gauges of their own
// areas, so each weighted value is rain × area / 1, stored to single:
//   gauge 1: 65536 mm in July, area 1        → w1 = 65536 = 2^16
//   gauge 2: 1 or 3 mm, area 0.00390625      → w2 = 2^-8 or 3 × 2^-8
//   gauge 3: ±1 or ±1024 mm, area 8.8818E-16 → w3 = ±2^-50 or ±2^-40
// (the area 8.8818E-16 reads as the single 2^-50). At 2^16 a single steps
// by 2^-7, so w1 + w2 is a tie between two singles; the 64-bit sum steps by
// 2^-47, a 53-bit one by 2^-36. The July area rainfall ((w1 + w2) + w3),
// rounded once to single precision when stored, ties to even:
//   year  w2        w3      64 bits   53 bits   113 bits
//   2001  2^-8     +2^-50  65536.00  65536.00  65536.01  (w3 below 2^-48:
//                                     64 bits round back to the tie, even)
//   2002  2^-8     +2^-40  65536.01  65536.00  65536.01  (64 bits keep w3,
//                                     53 bits lose it)
//   2003  3×2^-8   -2^-50  65536.02  65536.02  65536.01  (the tie's even
//                                     neighbour is above it)
//   2004  3×2^-8   -2^-40  65536.01  65536.02  65536.01
// The same cells feed the TOTAL column and every later stage.
TEST(GoldenReport, AreaRainfallOnSinglePrecisionTies) {
  TempDir dir;
  dir.write("TIES.DAT", dataFile("precision_ties.dat"));

  const ProgramResult result = runProgram(dir, "TIES.DAT\nTIES.OUT\n");

  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.error, "");
  EXPECT_EQ(result.output,
            completeRunOutput({padded("BULK", 40), padded("HALF UNIT", 40),
                               padded("SMALL TERM", 40)}));
  EXPECT_EQ(dir.read("TIES.OUT"), dataFile("precision_ties.out"));
}

// The four year rows of the area-rainfall table as the x87 build writes
// them (whole records), so that a difference shows where it arises first.
TEST(GoldenReport, AreaRainfallTiesPrintTheDigitsOf64Bits) {
  const std::vector<std::string> records =
      splitRecords(dataFile("precision_ties.out"));
  const std::string title =
      std::string(46, ' ') + "@ AREA RAINFALL FOR THIESSEN NETWORK @";
  std::size_t at = 0;
  while (at < records.size() && records[at] != title) ++at;
  // The title, its box line, two empty records, the two watershed lines,
  // the unit line, the column header's four records: then the rows.
  ASSERT_LT(at + 14, records.size());
  const std::vector<std::string> rows(records.begin() + at + 10,
                                      records.begin() + at + 14);
  const std::vector<std::string> expected = {
      "       2001      .00      .00      .00      .00      .00      .00 "
      "65536.00      .00      .00      .00      .00      .00 65536.00",
      "       2002      .00      .00      .00      .00      .00      .00 "
      "65536.01      .00      .00      .00      .00      .00 65536.01",
      "       2003      .00      .00      .00      .00      .00      .00 "
      "65536.02      .00      .00      .00      .00      .00 65536.02",
      "       2004      .00      .00      .00      .00      .00      .00 "
      "65536.01      .00      .00      .00      .00      .00 65536.01",
  };
  EXPECT_EQ(rows, expected);
}

}  // namespace
}  // namespace kajiyama::testing
