// kajiyama-batch on inputs the console program runs although a count in
// them is odd: a station block with no year rows (a count of 0 or below),
// observed flows near the largest double. Every subcommand ends with its
// own status, never with a signal, and a batch goes on past such an input.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "batch/support/batch_process.h"
#include "batch/support/input_fixture.h"
#include "support/program_run.h"

namespace kajiyama::testing {
namespace {

// What the console program leaves for `input` as X.DAT with the report
// X.out: its status and the report.
struct ConsoleRun {
  int status = -1;
  std::string report;
};

ConsoleRun consoleRun(const std::string& input) {
  const TempDir dir;
  dir.write("X.DAT", input);
  const ProgramResult result = runProgram(dir, "X.DAT\nX.out\n");
  ConsoleRun run{result.status, {}};
  if (dir.exists("X.out")) run.report = dir.read("X.out");
  return run;
}

// The fixture with station 1's year count record (line 6) holding `count`
// and its two year rows left out.
std::string withoutYearRows(const std::string& count) {
  return fixtureWith(
      {{6, count + "   150.000"}, {7, std::nullopt}, {8, std::nullopt}});
}

// The fixture with station 1's rainfall all 0: station 1 adds nothing to the
// area rainfall, as a block without year rows adds nothing.
std::string withDryFirstStation() {
  const std::vector<std::string> dry(12, "0.0");
  return fixtureWith({{7, yearRowOf("ST-01", "2001", dry)},
                      {8, yearRowOf("ST-01", "2002", dry)}});
}

// Station 2 of the fixture: 150 of the 300 km², so its weighted rainfall is
// half its rainfall, exactly.
std::string stationTwoRows() {
  std::string rows;
  for (int month = 1; month <= 12; ++month) {
    rows += "2,B,2001," + std::to_string(month) + "," +
            std::to_string(10 * month) + "," + std::to_string(5 * month) + "\n";
  }
  const char* halves[] = {"2.75",  "5.25",  "7.75",  "10.25", "12.75", "15.25",
                          "17.75", "20.25", "22.75", "25.25", "27.75", "30.25"};
  for (int month = 1; month <= 12; ++month) {
    rows += "2,B,2002," + std::to_string(month) + "," +
            std::to_string(5 * month) + ".5," + halves[month - 1] + "\n";
  }
  return rows;
}

// A station block whose year count is 0 or below has no year rows; the
// console program runs it to its end. So do run (with every result) and
// check, and their files say that the block has no years.
TEST(OddCounts, AStationBlockWithoutYearRowsRunsToItsEnd) {
  const std::string checkWarning =
      ":15:1: warning: the closing record counts 2 years and station block 1 "
      "(line 6) ";
  const std::string checkEffect =
      ": the area rainfall of the years above COUNT lacks this station's "
      "share\n";
  struct Case {
    const char* count;  // columns 1-5 of line 6
    const char* shown;  // the count as check shows it
  };
  const Case cases[] = {
      {"   -3", "-3"},     // the count that once ended the batch
      {"    0", "0"},      // no rows, none below
      {"-9999", "-9999"},  // the lowest count five columns hold
  };
  const TempDir dry;
  dry.write("X.DAT", withDryFirstStation());
  ASSERT_EQ(runBatch(dry.path(), {"run", "--csv", "--svg", "X.DAT"}).status, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    const std::string input = withoutYearRows(c.count);
    const ConsoleRun console = consoleRun(input);
    ASSERT_EQ(console.status, 0);

    const TempDir dir;
    dir.write("X.DAT", input);
    const ProgramResult run =
        runBatch(dir.path(), {"run", "--csv", "--json", "--svg", "X.DAT"});
    // The run shows what check warns of.
    std::string warning =
        "X.DAT" + checkWarning + c.shown + " years" + checkEffect;
    warning.replace(warning.find("COUNT"), 5, c.shown);
    EXPECT_EQ(run.error, warning + "ok      X.DAT -> X.out\n");
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(dir.read("X.out"), console.report);
    EXPECT_EQ(
        dir.read("X.stations.csv"),
        "slot,station,year,month,rain_mm,weighted_mm\n" + stationTwoRows());
    // The runoff stages see the area rainfall of station 2 alone, as they
    // do when station 1 has no rain.
    for (const char* file :
         {"X.runoff.csv", "X.summary.csv", "X.annual.csv", "X.svg"}) {
      EXPECT_EQ(dir.read(file), dry.read(file)) << file;
    }
    const nlohmann::json json = nlohmann::json::parse(dir.read("X.json"));
    EXPECT_EQ(json["status"], 0);
    EXPECT_EQ(json["messages"], nlohmann::json::array());
    EXPECT_EQ(json["stations"][0]["slot"], 1);
    EXPECT_EQ(json["stations"][0]["year_count"], 0);
    EXPECT_EQ(json["stations"][0]["years"], nlohmann::json::array());
    EXPECT_EQ(json["stations"][1]["years"],
              nlohmann::json::array({"2001", "2002"}));

    const ProgramResult check = runBatch(dir.path(), {"check", "X.DAT"});
    std::string effect = checkEffect;
    effect.replace(effect.find("COUNT"), 5, c.shown);
    EXPECT_EQ(check.output,
              "X.DAT" + checkWarning + c.shown + " years" + effect);
    EXPECT_EQ(check.error, "");
    EXPECT_EQ(check.status, 3);
  }
}

// A batch goes on past an input that fails and one with an odd count, on
// several threads: each input gets its own messages and line, in the order
// of the inputs, and every report is the console program's.
TEST(OddCounts, ABatchGoesOnPastFailingAndOddInputs) {
  const TempDir dir;
  const std::vector<std::pair<std::string, std::string>> inputs = {
      {"a.dat", fixtureWith()},
      {"none.dat", withoutYearRows("   -3")},
      {"bad.dat", fixtureWith({{11, "   11"}})},
      {"cut.dat",
       fixtureWith(
           {{15, std::nullopt}, {16, std::nullopt}, {17, std::nullopt}})},
      {"b.dat", withDryFirstStation()},
  };
  std::vector<std::string> arguments = {"run",   "--csv",  "--json",
                                        "--svg", "--jobs", "3"};
  for (const auto& [name, bytes] : inputs) {
    dir.write(name, bytes);
    arguments.push_back(name);
  }
  const ProgramResult run = runBatch(dir.path(), arguments);
  EXPECT_EQ(run.error,
            "ok      a.dat -> a.out\n"
            "none.dat:15:1: warning: the closing record counts 2 years and "
            "station block 1 (line 6) -3 years: the area rainfall of the "
            "years above -3 lacks this station's share\n"
            "ok      none.dat -> none.out\n"
            "bad.dat:11: error: station number 11 is outside 1 to 10\n"
            "failed  bad.dat (exit status 1)\n"
            "cut.dat:15: error: the file ends before year row 2 of 2\n"
            "failed  cut.dat (exit status 1)\n"
            "ok      b.dat -> b.out\n"
            "kajiyama-batch: 5 inputs, 3 succeeded, 2 failed\n");
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.status, 1);
  for (const auto& [name, bytes] : inputs) {
    SCOPED_TRACE(name);
    const std::string stem = name.substr(0, name.size() - 4);
    EXPECT_EQ(dir.read(stem + ".out"), consoleRun(bytes).report);
    // A failed run has its JSON record and no other result.
    const bool succeeded = stem != "bad" && stem != "cut";
    EXPECT_TRUE(dir.exists(stem + ".json"));
    for (const char* suffix : {".stations.csv", ".runoff.csv", ".summary.csv",
                               ".annual.csv", ".svg"}) {
      EXPECT_EQ(dir.exists(stem + suffix), succeeded) << suffix;
    }
  }
}

// Observed flows near the largest double: the discharge axis of the
// hydrograph still has its few ticks (0, 5e307, 1e308 and 1.5e308), and the
// picture is written.
TEST(OddCounts, ObservedFlowsNearTheLargestDoubleStillDrawTheAxis) {
  const TempDir dir;
  dir.write("in.dat", fixtureWith());
  dir.write("obs.csv",
            "year,month,discharge_m3s\n2001,1,3\n2001,2,4\n2001,3,1.7e308\n");
  const ProgramResult result = runBatch(
      dir.path(),
      {"evaluate", "in.dat", "--observed", "obs.csv", "--hydrograph", "h.svg"},
      20);
  EXPECT_EQ(result.error,
            "obs.csv: warning: only 3 months compared; measures of fewer "
            "than 24 months say little of the fit\n");
  EXPECT_EQ(result.status, 0);
  const std::string svg = dir.read("h.svg");
  EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
  // The grid lines of the discharge axis span the panel from x 80 to 880.
  std::size_t gridLines = 0;
  for (std::size_t at = svg.find("<line x1=\"80.0\""); at != std::string::npos;
       at = svg.find("<line x1=\"80.0\"", at + 1)) {
    const std::size_t end = svg.find('\n', at);
    const std::string line = svg.substr(at, end - at);
    const double y = std::stod(line.substr(line.find("y1=\"") + 4));
    if (line.find("x2=\"880.0\"") != std::string::npos &&
        line.find("#d9d9d9") != std::string::npos && y >= 70.0 && y <= 400.0) {
      ++gridLines;
    }
  }
  EXPECT_EQ(gridLines, 4u);
  // Their labels, every digit of each: 5e307 has 308 digits, 1e308 and
  // 1.5e308 have 309.
  const std::size_t digits[] = {1, 308, 309, 309};
  std::size_t at = 0;
  for (const std::size_t length : digits) {
    at = svg.find("text-anchor=\"end\">", at);
    ASSERT_NE(at, std::string::npos);
    at += 18;
    const std::string label = svg.substr(at, svg.find('<', at) - at);
    EXPECT_EQ(label.size(), length) << label;
    EXPECT_EQ(label.find_first_not_of("0123456789"), std::string::npos);
  }
}

}  // namespace
}  // namespace kajiyama::testing
