// The messages of kajiyama-batch run for inputs with a fault at a known
// record: each names the line and column where the run met it and what that
// record is, as the reader placed it, also where a block holds fewer or
// more year rows than it says.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "batch/support/batch_process.h"
#include "batch/support/input_fixture.h"
#include "support/program_run.h"

namespace kajiyama::testing {
namespace {

// Year row `year` of the fixture's blocks with month `month` written
// `value`.
std::string rowWith(const std::string& code, int year, int month,
                    const std::string& value) {
  std::vector<std::string> months;
  for (int m = 1; m <= 12; ++m) {
    months.push_back(year == 2001 ? std::to_string(10 * m) + ".0"
                                  : std::to_string(5 * m) + ".5");
  }
  months[static_cast<std::size_t>(month - 1)] = value;
  return yearRowOf(code, std::to_string(year), months);
}

struct MessageCase {
  const char* name;
  std::map<int, std::optional<std::string>> changes;  // of the fixture
  std::string messages;  // standard error before the input's line
};

void PrintTo(const MessageCase& c, std::ostream* out) { *out << c.name; }

const std::vector<MessageCase>& messageCases() {
  static const std::vector<MessageCase> cases = {
      {"BlankLineAmongTheYearRows",
       // Line 8 is blank: year row 2 of block 1; the 2002 row, line 9, is
       // then read as the continuation flag.
       {{7, rowWith("ST-01", 2001, 1, "10.0") + "\n"}},
       "in.dat:9:1: error: F6101 invalid INTEGER in the continuation flag "
       "record of station 1 (A)\n"},
      {"YearCountOneShort",
       {{6, "    1   150.000"}},
       "in.dat:8:1: error: F6101 invalid INTEGER in the continuation flag "
       "record of station 1 (A)\n"},
      {"YearCountOneOver",
       // Block 2 takes its flag, line 16, as a year row and the closing
       // record's blank first column as a flag of 0: a third block is due.
       {{13, "    3   150.000"}},
       "in.dat:18: error: F6501 end of file encountered where the heading "
       "record of block 3 is due\n"},
      {"BadRealInTheClosingRecord",
       {{17, "    2   0.3x000"}},
       "in.dat:17:6: error: F6103 invalid REAL in the closing record\n"},
      {"BadRealInTheClosingRecordAfterABlockWithoutYearRows",
       {{6, "   -1   150.000"},
        {7, std::nullopt},
        {8, std::nullopt},
        {17, "    2   0.3x000"}},
       // With what check says of the input, in the order of the columns.
       "in.dat:15:1: warning: the closing record counts 2 years and station "
       "block 1 (line 6) -1 years: the area rainfall of the years above -1 "
       "lacks this station's share\n"
       "in.dat:15:6: error: F6103 invalid REAL in the closing record\n"},
      {"BadMonthInTheLastYearRow",
       {{15, rowWith("ST-02", 2002, 2, "2a.5")}},
       "in.dat:15:22: error: F6103 invalid REAL in the year row of station 2 "
       "(B)\n"},
      {"BadStationNumberOfTheSecondBlock",
       {{11, "   x2"}},
       "in.dat:11:1: error: F6101 invalid INTEGER in the station number "
       "record of block 2\n"},
      {"BadStationAreaOfTheSecondBlock",
       {{13, "    2   15x.000"}},
       "in.dat:13:6: error: F6103 invalid REAL in the year count record of "
       "station 2 (B)\n"},
      {"EndWhereTheSecondFlagIsDue",
       {{16, std::nullopt}, {17, std::nullopt}},
       "in.dat:16: error: F6501 end of file encountered where the "
       "continuation flag record of station 2 (B) is due\n"},
      {"EndWhereTheSecondStationNameIsDue",
       {{12, std::nullopt},
        {13, std::nullopt},
        {14, std::nullopt},
        {15, std::nullopt},
        {16, std::nullopt},
        {17, std::nullopt}},
       "in.dat:12: error: F6501 end of file encountered where the station "
       "name record of block 2 is due\n"},
      {"BadAreaOfTheWatershed",
       {{2, "    1   3OO.000"}},
       "in.dat:2:6: error: F6103 invalid REAL in the watershed area record\n"},
  };
  return cases;
}

class RunMessageTest : public ::testing::TestWithParam<MessageCase> {};

// Standard error, standard output, the exit status, and every file: the
// input and the report the console program writes for it.
TEST_P(RunMessageTest, NamesTheLineColumnAndRecord) {
  const std::string input = fixtureWith(GetParam().changes);
  const TempDir console;
  console.write("in.dat", input);
  ASSERT_EQ(runProgram(console, "in.dat\nin.out\n").status, 1);

  const TempDir dir;
  dir.write("in.dat", input);
  const ProgramResult run = runBatch(dir.path(), {"run", "in.dat"});
  EXPECT_EQ(run.error,
            GetParam().messages + "failed  in.dat (exit status 1)\n");
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(filesUnder(dir.path()),
            (std::vector<std::pair<std::string, std::string>>{
                {"in.dat", input}, {"in.out", console.read("in.out")}}));
}

INSTANTIATE_TEST_SUITE_P(
    Fixture, RunMessageTest, ::testing::ValuesIn(messageCases()),
    [](const ::testing::TestParamInfo<MessageCase>& param) {
      return std::string(param.param.name);
    });

}  // namespace
}  // namespace kajiyama::testing
