// convert --from-csv writes the input data file only when check finds no
// error in it: a file the run would fail on is not written, and a file of
// that name from before keeps its bytes.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "batch/support/batch_process.h"
#include "support/program_run.h"

namespace kajiyama::testing {
namespace {

// One station of 150 km², twelve months of 2001.
std::string rainTable() {
  std::string table = "station,name,area_km2,year,month,rain_mm\n";
  for (int month = 1; month <= 12; ++month) {
    table += "1,A,150,2001," + std::to_string(month) + ",10.0\n";
  }
  return table;
}

// What convert makes of the table for a watershed of 150 km².
const std::string MADE =
    "W\n"
    "    1   150.000\n"
    "STATION 1 : A\n"
    "    1\n"
    "A\n"
    "    1   150.000\n"
    "          2001   10.0  10.0  10.0  10.0  10.0  10.0  10.0  10.0  10.0  "
    "10.0  10.0  10.0\n"
    "1\n"
    "    1   0.35000\n";

// The area is the option's: the message stands under the program, with
// the place in the file that is not written.
const std::string ZERO_AREA =
    "kajiyama-batch: error: --watershed-area: the watershed area is 0: the "
    "Thiessen weights divide by it and the run stops with a floating-point "
    "fault (in.dat line 2, column 6)\n";

TEST(ConvertRefusal, AFileWithACheckErrorIsNotWritten) {
  struct Case {
    const char* what;
    std::string area;
    std::string before;  // in.dat before convert; empty: none
    std::string error;
    int status;
    std::string after;  // in.dat after convert; empty: none
  };
  const Case cases[] = {
      {"an area of 0", "0", "", ZERO_AREA, 1, ""},
      {"an area of 0 over a file from before", "0", "OLD BYTES\n", ZERO_AREA, 1,
       "OLD BYTES\n"},
      {"an area that adds up", "150", "", "", 0, MADE},
      {"an area that adds up, over a file from before", "150", "OLD BYTES\n",
       "", 0, MADE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDir dir;
    dir.write("rain.csv", rainTable());
    if (!c.before.empty()) dir.write("in.dat", c.before);
    const ProgramResult result = runBatch(
        dir.path(), {"convert", "--from-csv", "rain.csv", "--watershed-name",
                     "W", "--watershed-area", c.area, "--k", "0.35", "in.dat"});
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(result.status, c.status);
    std::vector<std::pair<std::string, std::string>> files = {
        {"rain.csv", rainTable()}};
    if (!c.after.empty()) files.insert(files.begin(), {"in.dat", c.after});
    EXPECT_EQ(filesUnder(dir.path()), files);
  }
}

}  // namespace
}  // namespace kajiyama::testing
