// evaluate and calibrate with observed flows as gauging records hold them:
// codes for missing months, rows beyond the run's years, a year label the
// run repeats, and flows so large that their squares overflow.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "batch/support/batch_process.h"
#include "batch/support/input_fixture.h"
#include "batch/support/json_schema.h"
#include "support/program_run.h"

namespace kajiyama::testing {
namespace {

// 15 rows against the fixture's years 2001 and 2002: 2000 and 2003 are
// outside (3 rows, one of them NA); of 2001, months 3 and 4 hold the codes
// -999 and -9999, 5 is NA and 6 is blank (4 missing); 8 months have a flow.
const std::string GAUGED =
    "year,month,discharge_m3s\n"
    "2000,12,5.0\n2000,11,NA\n"
    "2001,1,1.1\n2001,2,1.4\n2001,3,-999\n2001,4,-9999\n2001,5,NA\n"
    "2001,6,\n2001,7,5.0\n2001,8,6.0\n2001,9,7.5\n2001,10,8.0\n2001,11,9.0\n"
    "2001,12,9.9\n2003,1,2.0\n";

TEST(ObservedFlows, CodesDeclaredMissingAreCountedAndNeverCompared) {
  const TempDir dir;
  dir.write("in.dat", fixtureWith());
  dir.write("obs.csv", GAUGED);
  const std::string warning =
      "obs.csv: warning: only 8 months compared; measures of fewer than 24 "
      "months say little of the fit\n";

  // Without the codes the first of them is refused where it stands.
  const ProgramResult refused =
      runBatch(dir.path(), {"evaluate", "in.dat", "--observed", "obs.csv"});
  EXPECT_EQ(refused.output, "");
  EXPECT_EQ(refused.error,
            "obs.csv:6:8: error: the discharge `-999` is below 0; a code "
            "that marks a missing month is declared with --missing-value "
            "-999\n");
  EXPECT_EQ(refused.status, 1);

  for (const char* command : {"evaluate", "calibrate"}) {
    SCOPED_TRACE(command);
    const std::vector<std::string> arguments = {
        command,           "in.dat", "--observed",      "obs.csv",
        "--missing-value", "-999",   "--missing-value", "-9999"};
    const ProgramResult text = runBatch(dir.path(), arguments);
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(text.error, warning);
    // Each --missing-value takes one code, also before INPUT.
    const ProgramResult before = runBatch(
        dir.path(), {command, "--missing-value", "-999", "--missing-value",
                     "-9999", "in.dat", "--observed", "obs.csv"});
    EXPECT_EQ(before.output, text.output);
    EXPECT_EQ(before.error, text.error);
    EXPECT_EQ(before.status, 0);
    const std::size_t counts = text.output.find("  rows of obs.csv");
    ASSERT_NE(counts, std::string::npos) << text.output;
    EXPECT_EQ(text.output.substr(counts, text.output.find("  NSE") - counts),
              "  rows of obs.csv: 15 = 8 compared + 4 missing + 3 outside the "
              "computed years\n"
              "  computed months without an observed row: 12\n");

    std::vector<std::string> json = arguments;
    json.push_back("--json");
    const ProgramResult result = runBatch(dir.path(), json);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.error, warning);
    const nlohmann::json read = nlohmann::json::parse(result.output);
    EXPECT_EQ(read["months"], 8);
    EXPECT_EQ(read["observed_rows"], 15);
    EXPECT_EQ(read["missing_months"], 4);
    EXPECT_EQ(read["outside_rows"], 3);
    EXPECT_EQ(read["unobserved_months"], 12);
    ASSERT_EQ(read["warnings"].size(), 1u);
    EXPECT_EQ(read["warnings"][0]["file"], "obs.csv");
    EXPECT_EQ(read["warnings"][0]["severity"], "warning");
  }
}

// The fixture with its second year labelled 2001 as well, at both
// stations: the runoff years are 2001 and 2001.
std::string repeatedYear() {
  std::vector<std::string> months;
  for (int m = 1; m <= 12; ++m) months.push_back(std::to_string(5 * m) + ".5");
  return fixtureWith({{8, yearRowOf("ST-01", "2001", months)},
                      {15, yearRowOf("ST-02", "2001", months)}});
}

TEST(ObservedFlows, AYearLabelTheRunRepeatsIsAWarning) {
  const TempDir dir;
  dir.write("in.dat", repeatedYear());
  std::string observed = "year,month,discharge_m3s\n";
  for (int m = 1; m <= 12; ++m) {
    observed += "2001," + std::to_string(m) + "," + std::to_string(m) + "\n";
  }
  dir.write("obs.csv", observed);
  const ProgramResult result =
      runBatch(dir.path(), {"evaluate", "in.dat", "--observed", "obs.csv"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.error,
            "in.dat: warning: the year label 2001 is on more than one "
            "computed year; the observed flows of 2001 are compared with the "
            "first\n"
            "obs.csv: warning: only 12 months compared; measures of fewer "
            "than 24 months say little of the fit\n");
  EXPECT_NE(result.output.find("  rows of obs.csv: 12 = 12 compared + 0 "
                               "missing + 0 outside the computed years\n"
                               "  computed months without an observed row: "
                               "12\n"),
            std::string::npos)
      << result.output;
}

// Observed flows of 3, 4 and 1.7e308 m³/s, whose squares overflow a double:
// the measures are still those of the flows. With x = 1.7e308 and the
// computed flows c (a few m³/s) negligible beside it, o ≈ (0, 0, x):
// ō = x/3, Σ(o - ō)² = 2x²/3, Σ(c - o)² ≈ x², so NSE = 1 - 3/2 = -0.5,
// RSR = √(3/2); Σ(c - o) ≈ -x: PBIAS = -100 %; VE = 1 - x/x = 0;
// RMSE = x/√3, MAE = x/3.
TEST(ObservedFlows, FlowsNearTheLargestDoubleGiveFiniteMeasures) {
  const TempDir dir;
  dir.write("in.dat", fixtureWith());
  dir.write("obs.csv",
            "year,month,discharge_m3s\n2001,1,3\n2001,2,4\n2001,3,1.7e308\n");
  const ProgramResult result = runBatch(dir.path(),
                                        {"evaluate", "in.dat", "--observed",
                                         "obs.csv", "--json", "--svg", "e.svg"},
                                        20);
  EXPECT_EQ(result.status, 0) << result.error;
  const nlohmann::json read = nlohmann::json::parse(result.output);
  const double x = 1.7e308;
  EXPECT_NEAR(read["nse"].get<double>(), -0.5, 1e-12);
  EXPECT_NEAR(read["rsr"].get<double>(), std::sqrt(1.5), 1e-12);
  EXPECT_NEAR(read["pbias_percent"].get<double>(), -100.0, 1e-12);
  EXPECT_NEAR(read["ve"].get<double>(), 0.0, 1e-12);
  EXPECT_NEAR(read["rmse_m3s"].get<double>() / (x / std::sqrt(3.0)), 1.0,
              1e-12);
  EXPECT_NEAR(read["mae_m3s"].get<double>() / (x / 3.0), 1.0, 1e-12);
  for (const char* key : {"kge", "kge2012", "log_nse", "r"}) {
    ASSERT_TRUE(read[key].is_number()) << key;
    EXPECT_TRUE(std::isfinite(read[key].get<double>())) << key;
  }
  const ProgramResult text =
      runBatch(dir.path(), {"evaluate", "in.dat", "--observed", "obs.csv"});
  EXPECT_EQ(text.output.find("nan"), std::string::npos) << text.output;
  EXPECT_EQ(text.output.find("inf"), std::string::npos) << text.output;
  EXPECT_EQ(dir.read("e.svg").find("nan"), std::string::npos);
}

// What evaluate --json writes conforms to docs/evaluate.schema.json: with
// every measure, with the measures that divide by a spread of 0 null, and
// with a warning.
TEST(ObservedFlows, EvaluateJsonConformsToItsSchema) {
  const nlohmann::json schema =
      nlohmann::json::parse(readFile(KAJIYAMA_DOCS "/evaluate.schema.json"));
  const TempDir dir;
  dir.write("in.dat", fixtureWith());
  for (const std::string& observed :
       {GAUGED,
        std::string("year,month,discharge_m3s\n2001,1,2\n2001,2,2\n")}) {
    dir.write("obs.csv", observed);
    const ProgramResult result =
        runBatch(dir.path(), {"evaluate", "in.dat", "--observed", "obs.csv",
                              "--missing-value", "-999", "--missing-value",
                              "-9999", "--json"});
    ASSERT_EQ(result.status, 0) << result.error;
    EXPECT_EQ(schemaViolations(schema, nlohmann::json::parse(result.output)),
              std::vector<std::string>{});
  }
  // The schema is not one that takes anything.
  nlohmann::json broken = nlohmann::json::parse(
      runBatch(dir.path(),
               {"evaluate", "in.dat", "--observed", "obs.csv", "--json"})
          .output);
  broken["ratings"]["nse"] = "fine";
  broken.erase("months");
  EXPECT_EQ(schemaViolations(schema, broken).size(), 2u);
}

}  // namespace
}  // namespace kajiyama::testing
