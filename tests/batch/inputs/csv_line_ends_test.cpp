// Tables saved by a spreadsheet with CR LF line ends read as with LF, also
// when the last column of a row is one that is read: the observed flows of
// evaluate (discharge_m3s last) and the rainfall table of convert (rain_mm
// last).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/support/batch_process.h"
#include "batch/support/input_fixture.h"
#include "support/program_run.h"
#include "support/test_data.h"

namespace kajiyama::testing {
namespace {

// `lines` each ended by `end`, the last one by `lastEnd`.
std::string table(const std::vector<std::string>& lines, const std::string& end,
                  const std::string& lastEnd) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    text += lines[i] + (i + 1 == lines.size() ? lastEnd : end);
  }
  return text;
}

const std::vector<std::string> OBSERVED = {
    "year,month,discharge_m3s", "2001,1,2.0", "2001,2,2.0", "2001,3,2.0"};

// The fixture's first three months against flows of 2.0 m³/s throughout.
const std::string EVALUATION =
    "in.dat: 3 months compared with obs.csv, K = 0.35\n"
    "  rows of obs.csv: 3 = 3 compared + 0 missing + 0 outside the computed "
    "years\n"
    "  computed months without an observed row: 21\n"
    "  NSE           n/a\n"
    "  KGE           n/a\n"
    "  KGE\xE2\x80\xB2          n/a\n"
    "  lnNSE         n/a\n"
    "  RSR           n/a\n"
    "  VE         0.7409\n"
    "  r\xC2\xB2            n/a\n"
    "  PBIAS      -25.91 %  unsatisfactory, computed below observed\n"
    "  MAE         0.518 m\xC2\xB3/s\n"
    "  RMSE        0.646 m\xC2\xB3/s\n"
    "  ratings: Moriasi et al. (2007), monthly streamflow\n";

TEST(CsvLineEnds, ObservedFlowsWithTheDischargeLast) {
  struct Case {
    const char* what;
    std::string observed;
  };
  const Case cases[] = {
      {"LF", table(OBSERVED, "\n", "\n")},
      {"CR LF", table(OBSERVED, "\r\n", "\r\n")},
      {"CR LF, none after the last row", table(OBSERVED, "\r\n", "")},
      {"CR LF and a byte order mark",
       "\xEF\xBB\xBF" + table(OBSERVED, "\r\n", "\r\n")},
      {"CR LF and blank lines", table(OBSERVED, "\r\n\r\n", "\r\n\r\n")},
      {"CR LF and blanks before it", table(OBSERVED, "  \r\n", "  \r\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDir dir;
    dir.write("in.dat", fixtureWith());
    dir.write("obs.csv", c.observed);
    const ProgramResult result =
        runBatch(dir.path(), {"evaluate", "in.dat", "--observed", "obs.csv"});
    EXPECT_EQ(result.output, EVALUATION);
    EXPECT_EQ(result.error,
              "obs.csv: warning: only 3 months compared; measures of fewer "
              "than 24 months say little of the fit\n");
    EXPECT_EQ(result.status, 0);
  }
}

// The example's rainfall table with its heading column moved before the
// rainfall, as `end`-ended lines.
std::string rainLast(const std::string& end) {
  const std::string csv = exampleFile("hantan_rain.csv");
  std::string out;
  std::size_t start = 0;
  while (start < csv.size()) {
    const std::size_t lineEnd = csv.find('\n', start);
    const std::string line = csv.substr(start, lineEnd - start);
    start = lineEnd + 1;
    // station,name,area_km2,year,month,rain_mm,heading (no quotes)
    const std::size_t heading = line.rfind(',');
    const std::size_t rain = line.rfind(',', heading - 1);
    out += line.substr(0, rain) + line.substr(heading) +
           line.substr(rain, heading - rain) + end;
  }
  return out;
}

TEST(CsvLineEnds, RainfallTableWithTheRainLast) {
  for (const std::string end : {"\n", "\r\n"}) {
    SCOPED_TRACE(end.size() == 1 ? "LF" : "CR LF");
    const TempDir dir;
    dir.write("rain.csv", rainLast(end));
    const std::string header =
        "station,name,area_km2,year,month,heading,rain_mm" + end;
    ASSERT_EQ(dir.read("rain.csv").substr(0, header.size()), header);
    const ProgramResult result = runBatch(
        dir.path(),
        {"convert", "--from-csv", "rain.csv", "--watershed-name",
         "HANTAN RIVER AT HANTAN BRIDGE \xED\x95\x9C\xED\x83\x84\xEA\xB0\x95 "
         "\xED\x95\x9C\xED\x83\x84\xEA\xB5\x90",
         "--watershed-area", "2443.7", "--k", "0.35", "hantan.dat"});
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(dir.read("hantan.dat"), exampleFile("hantan.dat"));
  }
}

}  // namespace
}  // namespace kajiyama::testing
