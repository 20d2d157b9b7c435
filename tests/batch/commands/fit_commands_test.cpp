// kajiyama-batch check, evaluate and calibrate as a user runs them: the
// whole standard output and standard error, the exit status and the files
// written.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "batch/fit/discharge_model.h"
#include "batch/outputs/svg_hydrograph.h"
#include "batch/results/run_one.h"
#include "batch/results/watershed_result.h"
#include "batch/support/batch_process.h"
#include "batch/support/input_fixture.h"
#include "support/program_run.h"

namespace kajiyama::testing {
namespace {

// Observed flows in the order a spreadsheet might keep them: a byte order
// mark, CR LF, the columns in another order with a note column, a month
// written NA, one left empty and one left out (2002-02). 21 months remain.
const std::string OBSERVED =
    "\xEF\xBB\xBFmonth,year,discharge_m3s,note\r\n"
    "1,2001,1.1,\r\n2,2001,1.4,\r\n3,2001,2.0,\r\n4,2001,3.0,\r\n"
    "5,2001,3.5,\r\n6,2001,2.5,\r\n7,2001,5.0,\r\n8,2001,6.0,\r\n"
    "9,2001,7.5,\r\n10,2001,NA,gauge down\r\n11,2001,9.0,\r\n12,2001,9.9,\r\n"
    "1,2002,0.9,\r\n3,2002,1.3,\r\n4,2002,2.4,\r\n5,2002,1.6,\r\n"
    "6,2002,1.5,\r\n7,2002,2.0,\r\n8,2002,2.8,\r\n9,2002,4.0,\r\n"
    "10,2002,3.5,\r\n11,2002,,\r\n12,2002,4.2,\"a \"\"quoted\"\", note\"\r\n";

// Right-aligns K in ten columns after the five of "    2": "2.50000" has 7 characters and gets 3
// spaces, so K's field begins at column 6. The text may have at most 10 characters; with more, the
// unsigned subtraction wraps round and the string constructor throws.
std::string closingRecord(const std::string& k) {
  return "    2" + std::string(10 - k.size(), ' ') + k;
}

// There is no field for standard error because the loop expects it empty in each row: check puts
// its findings, errors included, on standard output.
struct CheckCommandCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string output;
  int status;
};

TEST(CheckCommandTest, OutputAndStatus) {
  const TempDir dir;
  dir.write("clean.dat", fixtureWith());
  dir.write("warn.dat", fixtureWith({{17, closingRecord("2.50000")}}));
  dir.write("bad.dat", fixtureWith({{4, "   x1"}}));
  const std::string warning =
      "warn.dat:17:6: warning: the watershed coefficient K is 2.5, outside 0 "
      "to 2\n";
  // The column is that of the field, not of the bad text: in "   x1" the x stands in column 4, but
  // the field begins in column 1. The text is quoted without its blanks.
  const std::string error =
      "bad.dat:4:1: error: F6101 invalid INTEGER in the station number of "
      "station block 1: `x1`\n";
  // A clean file adds no line of its own, so a call with several files shows just the findings of
  // the others. The third row puts the error between a warning and a clean file, so neither the
  // first nor the last file can settle the status.
  const std::vector<CheckCommandCase> cases = {
      {"clean", {"check", "clean.dat"}, "", 0},
      {"warnings only", {"check", "clean.dat", "warn.dat"}, warning, 3},
      {"an error after warnings",
       {"check", "warn.dat", "bad.dat", "clean.dat"},
       warning + error,
       1},
      {"a file that is not there",
       {"check", "none.dat"},
       "none.dat: error: F6416 file not found\n",
       1},
  };
  for (const CheckCommandCase& c : cases) {
    const ProgramResult result = runBatch(dir.path(), c.arguments);
    EXPECT_EQ(result.output, c.output) << c.name;
    EXPECT_EQ(result.error, "") << c.name;
    EXPECT_EQ(result.status, c.status) << c.name;
  }
  // Without a file the command line itself is wrong, which is status 2, apart from the 1 of a file
  // with an error. The wording on standard error is not compared here.
  const ProgramResult usage = runBatch(dir.path(), {"check"});
  EXPECT_EQ(usage.status, 2);
  EXPECT_EQ(usage.output, "");
}

// The whole text and JSON of evaluate. Observed flows that never change
// leave the measures that divide by their spread without a value: n/a in
// the text, null in JSON. Fewer than 24 months compared is a warning, on
// standard error and in the JSON.
TEST(EvaluateCommandTest, TextAndJson) {
  struct Case {
    const char* shows;
    std::string observed;
    // Kept as text because it is pasted into the expected warning as it stands.
    const char* compared;  // months
    std::string text;
    std::string json;
  };
  // The body of the warning, shared by standard error and JSON so that the two can't drift apart.
  // Standard error puts the file and the severity before it; JSON keeps those in fields of their
  // own.
  const auto few = [](const char* months) {
    return std::string("only ") + months +
           " months compared; measures of fewer than 24 months say little "
           "of the fit";
  };
  // The end of the expected JSON, with a single warning. Line and column are null because the
  // warning is about the file as a whole. The object's closing brace is left to the caller.
  const auto warnings = [](const std::string& text) {
    return "  \"warnings\": [\n"
           "    {\n"
           "      \"column\": null,\n"
           "      \"file\": \"obs.csv\",\n"
           "      \"line\": null,\n"
           "      \"severity\": \"warning\",\n"
           "      \"text\": \"" +
           text +
           "\"\n"
           "    }\n"
           "  ]\n";
  };
  // The figures can be checked against each other. The flows of the first case sum to 75.1 over 21
  // months, a mean of 3.5762, and the epsilon of lnNSE is a hundredth of it, 0.03576; for flows of
  // 2.0 it is 0.02. PBIAS is 100 times β - 1: 0.99517 gives -0.48 %. RSR is the root of 1 - NSE,
  // so the two lose their value together. The fixture computes 24 months: 24 less 23 rows leaves 1
  // unobserved, 24 less 3 leaves 21.
  const Case cases[] = {
      // 23 rows: 21 with a flow, 2001-10 NA and 2002-11 empty; 2002-02 has
      // no row.
      {"flows as a spreadsheet keeps them", OBSERVED, "21",
       "in.dat: 21 months compared with obs.csv, K = 0.35\n"
       "  rows of obs.csv: 23 = 21 compared + 2 missing + 0 outside the "
       "computed years\n"
       "  computed months without an observed row: 1\n"
       "  NSE        0.9912  very good\n"
       "  KGE        0.9756  r 0.9958, \xCE\xB1 0.9764, \xCE\xB2 0.9952\n"
       "  KGE\xE2\x80\xB2       0.9801  r 0.9958, \xCE\xB3 0.9812, \xCE\xB2 "
       "0.9952\n"
       "  lnNSE      0.9881  \xCE\xB5 = 0.03576 m\xC2\xB3/s\n"
       "  RSR        0.0939  very good\n"
       "  VE         0.9437\n"
       "  r\xC2\xB2         0.9916  squared Pearson correlation\n"
       "  PBIAS       -0.48 %  very good, computed below observed\n"
       "  MAE         0.201 m\xC2\xB3/s\n"
       "  RMSE        0.237 m\xC2\xB3/s\n"
       "  ratings: Moriasi et al. (2007), monthly streamflow\n",
       "{\n"
       "  \"schema_version\": 2,\n"
       "  \"input\": \"in.dat\",\n"
       "  \"observed\": \"obs.csv\",\n"
       "  \"k\": 0.35,\n"
       "  \"months\": 21,\n"
       "  \"nse\": 0.9911747375988712,\n"
       "  \"kge\": 0.9755679725679733,\n"
       "  \"r2\": 0.9915968907237845,\n"
       "  \"pbias_percent\": -0.48336181119977295,\n"
       "  \"rmse_m3s\": 0.2365581707691619,\n"
       "  \"r\": 0.9957895815501308,\n"
       "  \"kge_alpha\": 0.9764239003042557,\n"
       "  \"kge_beta\": 0.9951663818880023,\n"
       "  \"kge2012\": 0.9801054580939143,\n"
       "  \"kge2012_gamma\": 0.9811664843941081,\n"
       "  \"log_nse\": 0.9880769861923112,\n"
       "  \"log_nse_epsilon_m3s\": 0.03576190476190476,\n"
       "  \"rsr\": 0.09394286775018533,\n"
       "  \"ve\": 0.9437497235169899,\n"
       "  \"mae_m3s\": 0.20116170304162162,\n"
       "  \"ratings\": {\n"
       "    \"nse\": \"very good\",\n"
       "    \"rsr\": \"very good\",\n"
       "    \"pbias\": \"very good\"\n"
       "  },\n"
       "  \"observed_rows\": 23,\n"
       "  \"missing_months\": 2,\n"
       "  \"outside_rows\": 0,\n"
       "  \"unobserved_months\": 1,\n" +
           warnings(few("21")) + "}\n"},
      {"flows that are all equal",
       "year,month,discharge_m3s\n2001,1,2.0\n2001,2,2.0\n2001,3,2.0\n", "3",
       "in.dat: 3 months compared with obs.csv, K = 0.35\n"
       "  rows of obs.csv: 3 = 3 compared + 0 missing + 0 outside the "
       "computed years\n"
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
       "  ratings: Moriasi et al. (2007), monthly streamflow\n",
       "{\n"
       "  \"schema_version\": 2,\n"
       "  \"input\": \"in.dat\",\n"
       "  \"observed\": \"obs.csv\",\n"
       "  \"k\": 0.35,\n"
       "  \"months\": 3,\n"
       "  \"nse\": null,\n"
       "  \"kge\": null,\n"
       "  \"r2\": null,\n"
       "  \"pbias_percent\": -25.90980927149455,\n"
       "  \"rmse_m3s\": 0.6455196451271878,\n"
       "  \"r\": null,\n"
       "  \"kge_alpha\": null,\n"
       "  \"kge_beta\": 0.7409019072850546,\n"
       "  \"kge2012\": null,\n"
       "  \"kge2012_gamma\": null,\n"
       "  \"log_nse\": null,\n"
       "  \"log_nse_epsilon_m3s\": 0.02,\n"
       "  \"rsr\": null,\n"
       "  \"ve\": 0.7409019072850545,\n"
       "  \"mae_m3s\": 0.518196185429891,\n"
       "  \"ratings\": {\n"
       "    \"nse\": null,\n"
       "    \"rsr\": null,\n"
       "    \"pbias\": \"unsatisfactory\"\n"
       "  },\n"
       "  \"observed_rows\": 3,\n"
       "  \"missing_months\": 0,\n"
       "  \"outside_rows\": 0,\n"
       "  \"unobserved_months\": 21,\n" +
           warnings(few("3")) + "}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    const TempDir dir;
    dir.write("in.dat", fixtureWith());
    dir.write("obs.csv", c.observed);
    const ProgramResult text =
        runBatch(dir.path(), {"evaluate", "in.dat", "--observed", "obs.csv"});
    EXPECT_EQ(text.output, c.text);
    // The whole of standard error is compared, so the warning must come once and nothing else may
    // stand beside it.
    EXPECT_EQ(text.error, "obs.csv: warning: " + few(c.compared) + "\n");
    // A warning leaves evaluate at status 0, unlike check, where a warning gives 3.
    EXPECT_EQ(text.status, 0);

    const ProgramResult json = runBatch(
        dir.path(), {"evaluate", "in.dat", "--observed", "obs.csv", "--json"});
    EXPECT_EQ(json.output, c.json);
    // With --json the warning is in the document and still goes to standard error, in the same
    // words as without it.
    EXPECT_EQ(json.error, text.error);
    EXPECT_EQ(json.status, 0);
  }
}

// File names are bytes: one that is not UTF-8 still gives valid JSON, each
// stray byte shown as U+FFFD (EF BF BD), and the file of that name is the
// one read or written.
TEST(FitCommandsJson, NamesOfAnyBytesGiveValidJson) {
  const TempDir dir;
  dir.write("in.dat", fixtureWith());
  // The hex escape ends at the dot, which is no hex digit. Before a letter from a to f it would
  // take that letter in as well, so a changed name may need the literal split in two.
  dir.write("obs\xFF.csv", OBSERVED);

  const ProgramResult evaluate =
      runBatch(dir.path(),
               {"evaluate", "in.dat", "--observed", "obs\xFF.csv", "--json"});
  // Just the head is compared, up to the first measure, since the measures have a test of their
  // own. The expected text ends in two blanks, the indent of the line that is cut. If "nse" were
  // not there, find would give npos, substr the whole output, and the comparison would fail.
  EXPECT_EQ(evaluate.output.substr(0, evaluate.output.find("\"nse\"")),
            "{\n"
            "  \"schema_version\": 2,\n"
            "  \"input\": \"in.dat\",\n"
            "  \"observed\": \"obs\xEF\xBF\xBD.csv\",\n"
            "  \"k\": 0.35,\n"
            "  \"months\": 21,\n"
            "  ");
  // The name appears a second time in the warning's entry and has to be made valid there too.
  EXPECT_NE(evaluate.output.find("      \"file\": \"obs\xEF\xBF\xBD.csv\",\n"),
            std::string::npos);
  // Messages on standard error show the stray byte differently from JSON: as the four characters
  // \xFF, not as U+FFFD.
  EXPECT_EQ(evaluate.error,
            "obs\\xFF.csv: warning: only 21 months compared; measures of "
            "fewer than 24 months say little of the fit\n");
  EXPECT_EQ(evaluate.status, 0);

  // A name cut inside a character: each of its two bytes is one U+FFFD.
  const ProgramResult calibrate =
      runBatch(dir.path(),
               {"calibrate", "in.dat", "--observed", "obs\xFF.csv", "--k-range",
                "0.35", "0.35", "--write", "fit\xE2\x82.dat", "--json"});
  EXPECT_EQ(calibrate.output.substr(0, calibrate.output.find("\"nse\":")),
            "{\n"
            "  \"schema_version\": 2,\n"
            "  \"input\": \"in.dat\",\n"
            "  \"observed\": \"obs\xEF\xBF\xBD.csv\",\n"
            "  \"objective\": \"nse\",\n"
            "  \"k_range\": [\n"
            "    0.35,\n"
            "    0.35\n"
            "  ],\n"
            "  \"period\": null,\n"
            "  \"k\": 0.35,\n"
            "  \"k_read\": 0.35,\n"
            "  \"runs\": 1,\n"
            "  \"months\": 21,\n"
            "  ");
  EXPECT_NE(calibrate.output.find(
                "  \"written\": \"fit\xEF\xBF\xBD\xEF\xBF\xBD.dat\""),
            std::string::npos);
  EXPECT_EQ(calibrate.status, 0);
  // The file is read back under its raw bytes, not under the name shown in JSON. K was 0.35 before
  // and is 0.35 after, so the written file must equal the fixture byte for byte.
  EXPECT_EQ(dir.read("fit\xE2\x82.dat"), fixtureWith());
}

TEST(EvaluateCommandTest, HydrographWithTheObservedFlows) {
  const TempDir dir;
  dir.write("in.dat", fixtureWith());
  dir.write("obs.csv", OBSERVED);
  const ProgramResult result = runBatch(
      dir.path(),
      {"evaluate", "in.dat", "--observed", "obs.csv", "--hydrograph", "h.svg"});
  // Stops here on failure, with the program's message, because the rest of the test reads a
  // picture that might not be there.
  ASSERT_EQ(result.status, 0) << result.error;

  // The picture of the run with the observed flows by year row and month:
  // 2001-10, 2002-02 and 2002-11 have none.
  batch::HydrographOptions options;
  // Two rows of twelve, January to December of 2001 and then of 2002. A month without a flow is
  // entered as -1.0, which no real flow here can be mistaken for.
  for (const double flow :
       {1.1, 1.4,  2.0, 3.0, 3.5, 2.5, 5.0, 6.0, 7.5, -1.0, 9.0,  9.9,
        0.9, -1.0, 1.3, 2.4, 1.6, 1.5, 2.0, 2.8, 4.0, 3.5,  -1.0, 4.2}) {
    // An empty optional keeps the month's place in the list. Leaving the entry out would move each
    // later flow one month forward.
    options.observed.push_back(flow < 0 ? std::nullopt
                                        : std::optional<double>(flow));
  }
  // The expected picture comes from the same library functions, run in this process on the same
  // input. The test therefore shows that the command hands over the right result and flows, not
  // that the drawing itself is right. The run comes after the command, so its in.out can't affect
  // what the command did.
  const batch::RunOutcome run =
      batch::runOne(dir.file("in.dat"), dir.file("in.out"));
  EXPECT_EQ(dir.read("h.svg"),
            batch::hydrographSvg(batch::readWatershedResult(run), options));
}

TEST(EvaluateCommandTest, Failures) {
  const TempDir dir;
  dir.write("in.dat", fixtureWith());
  dir.write("bad.dat", fixtureWith({{4, "   x1"}}));
  dir.write("obs.csv", OBSERVED);
  dir.write("month13.csv", "year,month,discharge_m3s\n2001,1,1.0\n2001,13,2\n");
  dir.write("nocolumn.csv", "year,month,flow\n2001,1,1.0\n");
  dir.write("other.csv", "year,month,discharge_m3s\n1999,1,1.0\n");
  // The three rows fall into the two counts of the message: 1999 is outside the computed years,
  // and NA and the empty field are the 2 missing.
  dir.write("none-flowing.csv",
            "year,month,discharge_m3s\n2001,1,NA\n2002,5,\n1999,1,1.0\n");
  dir.write("twice.csv", "year,month,discharge_m3s\n2001,1,1.0\n2001,1,2\n");
  dir.write("code.csv",
            "year,month,discharge_m3s\n2001,1,1.0\n2001,2,-999\n2001,3,-0.5\n"
            "2001,4,M\n");
  // The comma inside the quotes does not split the field and the blank before inf is skipped: the
  // quoted note takes columns 8 to 12, the comma 13 and the blank 14, so the flow is reported at
  // column 15.
  dir.write("infinite.csv",
            "year,month,note,discharge_m3s\n2001,1,\"a,b\", inf\n");
  // 1e400 is a well-formed number but beyond the range of a double, so it is refused as not
  // finite, in different words from `dry`, which is no number at all. Blanks on both sides of the
  // comma put it at column 10.
  dir.write("huge.csv", "year,month,discharge_m3s\n2001,1 , 1e400\n");
  dir.write("nan.csv", "year,month,discharge_m3s\n2001,1,1\n2001,2,NaN\n");
  dir.write("word.csv", "year,month,discharge_m3s\n2001,1,dry\n");
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  // For bad.dat evaluate uses the run's wording, "in the station number record of block 1", where
  // check says "in the station number of station block 1" and quotes the text. The two expected
  // messages differ on purpose and can't share a constant.
  const std::vector<Case> cases = {
      {{"bad.dat", "--observed", "obs.csv"},
       "bad.dat:4:1: error: F6101 invalid INTEGER in the station number record "
       "of block 1\n"},
      {{"in.dat", "--observed", "month13.csv"},
       "month13.csv:3:6: error: the month `13` is not 1 to 12\n"},
      {{"in.dat", "--observed", "nocolumn.csv"},
       "nocolumn.csv:1: error: no column `discharge_m3s`: the header line "
       "must name the columns year,month,discharge_m3s\n"},
      {{"in.dat", "--observed", "twice.csv"},
       "twice.csv:3:6: error: month 1 of 2001 is given twice\n"},
      // A negative or non-finite flow, at its line and column; a code
      // declared missing is missing only where it is that code.
      {{"in.dat", "--observed", "code.csv"},
       "code.csv:3:8: error: the discharge `-999` is below 0; a code that "
       "marks a missing month is declared with --missing-value -999\n"},
      {{"in.dat", "--observed", "code.csv", "--missing-value", "-9999"},
       "code.csv:3:8: error: the discharge `-999` is below 0; a code that "
       "marks a missing month is declared with --missing-value -999\n"},
      {{"in.dat", "--observed", "code.csv", "--missing-value", "-999",
        "--missing-value", "M"},
       "code.csv:4:8: error: the discharge `-0.5` is below 0; a code that "
       "marks a missing month is declared with --missing-value -0.5\n"},
      {{"in.dat", "--observed", "infinite.csv"},
       "infinite.csv:2:15: error: the discharge `inf` is not a finite "
       "number\n"},
      {{"in.dat", "--observed", "huge.csv"},
       "huge.csv:2:10: error: the discharge `1e400` is not a finite number\n"},
      {{"in.dat", "--observed", "nan.csv"},
       "nan.csv:3:8: error: the discharge `NaN` is not a finite number\n"},
      {{"in.dat", "--observed", "word.csv"},
       "word.csv:2:8: error: the discharge `dry` is not a number\n"},
      {{"in.dat", "--observed", "other.csv"},
       "other.csv: error: no month of the observed flows matches a computed "
       "month (the computed years are those of the year labels): of 1 row, "
       "1 outside the computed years, 0 missing\n"},
      // Rows of the computed years, none with a flow.
      {{"in.dat", "--observed", "none-flowing.csv"},
       "none-flowing.csv: error: no month of the observed flows matches a "
       "computed month (the computed years are those of the year labels): "
       "of 3 rows, 1 outside the computed years, 2 missing\n"},
      {{"in.dat", "--observed", "none.csv"},
       "kajiyama-batch: error: cannot open none.csv: No such file or "
       "directory\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"evaluate"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ProgramResult result = runBatch(dir.path(), arguments);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(result.status, 1);
  }
  // Without --observed the command line is incomplete: status 2, where each failure above, found
  // in a file, gives 1.
  EXPECT_EQ(runBatch(dir.path(), {"evaluate", "in.dat"}).status, 2);
}

// Observed flows that never change give no efficiency to look for the
// largest of.
TEST(CalibrateCommandTest, AllEqualObservedFlowsGiveNothingToGoBy) {
  const TempDir dir;
  dir.write("in.dat", fixtureWith());
  dir.write("equal.csv",
            "year,month,discharge_m3s\n2001,1,2.0\n2001,2,2.0\n2001,3,2.0\n");
  const ProgramResult calibrate =
      runBatch(dir.path(), {"calibrate", "in.dat", "--observed", "equal.csv"});
  EXPECT_EQ(calibrate.output, "");
  // The message is placed at the input data file, though the cause lies in the flows. evaluate
  // accepts these same three flows with status 0 and shows n/a; calibrate has to fail because NSE
  // is what it maximizes.
  EXPECT_EQ(calibrate.error,
            "in.dat: error: the observed flows are all equal: the "
            "Nash-Sutcliffe efficiency has no value\n");
  EXPECT_EQ(calibrate.status, 1);
}

// Observed flows: the fixture's run at K = `k`, each single value written
// with the 17 digits that read back as exactly that value.
std::string flowsOfTheRunAt(const TempDir& dir, const std::string& k) {
  // Leaves made.dat in the caller's directory, where it also shows up in any later listing of the
  // files.
  dir.write("made.dat", fixtureWith({{17, closingRecord(k)}}));
  batch::DischargeModel made;
  std::vector<batch::Diagnostic> messages;
  // EXPECT_TRUE, because ASSERT_TRUE returns without a value and does not compile in a function
  // that returns a string. A failed load is reported and the function goes on.
  EXPECT_TRUE(made.load(dir.file("made.dat"), messages));
  std::string observed = "year,month,discharge_m3s\n";
  for (const batch::DischargeYear& year : made.loadedDischarge()) {
    for (int month = 1; month <= 12; ++month) {
      char row[64];
      // The label of the year row serves as the year of the table, and months count from 1 while
      // the array counts from 0. snprintf cuts a row that is too long for the buffer instead of
      // writing past its end.
      std::snprintf(row, sizeof row, "%s,%d,%.17g\n", year.label.c_str(), month,
                    static_cast<double>(year.discharge[month - 1]));
      observed += row;
    }
  }
  return observed;
}

TEST(CalibrateCommandTest, FindsTheCoefficientAndWritesItIn) {
  const TempDir dir;
  // The flows are the model's own at K = 0.437, so the right answer is known and the fit there is
  // perfect: NSE 1 and errors of 0. The input starts from K = 0.35, so the search has to move to
  // find it.
  dir.write("obs.csv", flowsOfTheRunAt(dir, "0.43700"));
  dir.write("in.dat", fixtureWith());

  const ProgramResult result =
      runBatch(dir.path(), {"calibrate", "in.dat", "--observed", "obs.csv",
                            "--write", "fitted.dat"});
  EXPECT_EQ(result.output,
            "in.dat: K = 0.43700 gives the largest NSE for K from 0.00000 to "
            "2.00000 (24 months compared with obs.csv; the file has K = "
            "0.35)\n"
            "  rows of obs.csv: 24 = 24 compared + 0 missing + 0 outside the "
            "computed years\n"
            "  computed months without an observed row: 0\n"
            "  NSE        1.0000  very good\n"
            "  KGE        1.0000  r 1.0000, \xCE\xB1 1.0000, \xCE\xB2 1.0000\n"
            "  KGE\xE2\x80\xB2       1.0000  r 1.0000, \xCE\xB3 1.0000, "
            "\xCE\xB2 1.0000\n"
            "  lnNSE      1.0000  \xCE\xB5 = 0.03357 m\xC2\xB3/s\n"
            "  RSR        0.0000  very good\n"
            "  VE         1.0000\n"
            "  r\xC2\xB2         1.0000  squared Pearson correlation\n"
            "  PBIAS        0.00 %  very good\n"
            "  MAE         0.000 m\xC2\xB3/s\n"
            "  RMSE        0.000 m\xC2\xB3/s\n"
            "  ratings: Moriasi et al. (2007), monthly streamflow\n"
            "  K with NSE within 0.01 of the best: 0.37828 to 0.50383\n"
            "fitted.dat: written with K = 0.43700\n");
  EXPECT_EQ(result.error, "");
  EXPECT_EQ(result.status, 0);
  // Apart from the closing record the written file must be the input unchanged.
  EXPECT_EQ(dir.read("fitted.dat"),
            fixtureWith({{17, closingRecord("0.43700")}}));
  EXPECT_EQ(runBatch(dir.path(), {"check", "fitted.dat"}).status, 0);

  // A range that leaves the best K out ends at its nearer end, with a
  // warning that names it.
  const ProgramResult ranged =
      runBatch(dir.path(), {"calibrate", "in.dat", "--observed", "obs.csv",
                            "--k-range", "0.5", "0.9", "--json"});
  EXPECT_EQ(ranged.status, 0);
  // The best K, 0.437, lies below the range, so the search ends at 0.5. k_read is the file's own
  // 0.35 and is reported though it is outside the range. From 0.5 to 0.9 there are 40001 values in
  // steps of 0.00001 and the search makes 235 runs, so it does not try each one; a change to its
  // steps changes this number.
  EXPECT_EQ(ranged.output.substr(0, ranged.output.find("\"nse\":")),
            "{\n"
            "  \"schema_version\": 2,\n"
            "  \"input\": \"in.dat\",\n"
            "  \"observed\": \"obs.csv\",\n"
            "  \"objective\": \"nse\",\n"
            "  \"k_range\": [\n"
            "    0.5,\n"
            "    0.9\n"
            "  ],\n"
            "  \"period\": null,\n"
            "  \"k\": 0.5,\n"
            "  \"k_read\": 0.35,\n"
            "  \"runs\": 235,\n"
            "  \"months\": 24,\n"
            "  ");
  const std::string warning =
      "K = 0.50000 is the low end of --k-range 0.5 0.9: NSE may still rise "
      "below it";
  EXPECT_EQ(ranged.error, "in.dat: warning: " + warning + "\n");
  // The text searched for runs on to the unindented closing brace, so it also holds that the
  // warnings are the last member and that this is the sole entry.
  EXPECT_NE(ranged.output.find("  \"warnings\": [\n"
                               "    {\n"
                               "      \"column\": null,\n"
                               "      \"file\": \"in.dat\",\n"
                               "      \"line\": null,\n"
                               "      \"severity\": \"warning\",\n"
                               "      \"text\": \"" +
                               warning + "\"\n    }\n  ]\n}\n"),
            std::string::npos)
      << ranged.output;

  const ProgramResult reversed =
      runBatch(dir.path(), {"calibrate", "in.dat", "--observed", "obs.csv",
                            "--k-range", "0.9", "0.5"});
  EXPECT_EQ(reversed.error,
            "kajiyama-batch: error: --k-range A B needs A <= B\n");
  EXPECT_EQ(reversed.status, 2);
  // One end alone does not make a range: it is a usage error and is not completed with a default
  // for the other.
  EXPECT_EQ(runBatch(dir.path(), {"calibrate", "in.dat", "--observed",
                                  "obs.csv", "--k-range", "0.5"})
                .status,
            2);
}

// The closing record --write rewrites is the one the run read: after a
// block without year rows it is line 15, and a record after it that looks
// like one is left as it is.
TEST(CalibrateCommandTest, WritesTheClosingRecordTheRunRead) {
  const TempDir dir;
  const std::map<int, std::optional<std::string>> layout = {
      {6, "   -1   150.000"},
      {7, std::nullopt},
      {8, std::nullopt},
      {18, "    2   0.99000"}};
  // Each call starts from a fresh copy of the layout, so files made for different K differ in the
  // closing record alone. They are built with CR LF, which a rewrite of the record has to keep.
  auto withK = [&layout](const std::string& k) {
    std::map<int, std::optional<std::string>> changes = layout;
    changes[17] = closingRecord(k);
    return fixtureWith(changes, "\r\n");
  };
  dir.write("made.dat", withK("0.43700"));
  batch::DischargeModel made;
  std::vector<batch::Diagnostic> messages;
  ASSERT_TRUE(made.load(dir.file("made.dat"), messages));
  EXPECT_EQ(made.closingLine(), 15);
  std::string observed = "year,month,discharge_m3s\n";
  // The flows are made here and not by flowsOfTheRunAt, which runs the plain fixture: these have
  // to come from the layout with a block without year rows.
  for (const batch::DischargeYear& year : made.loadedDischarge()) {
    for (int month = 1; month <= 12; ++month) {
      char row[64];
      std::snprintf(row, sizeof row, "%s,%d,%.17g\n", year.label.c_str(), month,
                    static_cast<double>(year.discharge[month - 1]));
      observed += row;
    }
  }
  dir.write("obs.csv", observed);
  dir.write("in.dat", withK("0.35000"));

  const ProgramResult result =
      runBatch(dir.path(), {"calibrate", "in.dat", "--observed", "obs.csv",
                            "--write", "fitted.dat"});
  EXPECT_EQ(result.error, "");
  EXPECT_EQ(result.status, 0);
  // Picks out the last line. The output ends in a newline, so the search starts one character
  // before it and finds the newline that ends the line above. With no such line rfind gives npos,
  // and npos + 1 is 0, which takes the whole output.
  EXPECT_EQ(result.output.substr(
                result.output.rfind('\n', result.output.size() - 2) + 1),
            "fitted.dat: written with K = 0.43700\n");
  // The comparison covers the lookalike too: its 0.99000 must still be there, and the record above
  // it must have changed.
  EXPECT_EQ(dir.read("fitted.dat"), withK("0.43700"));
}

// Each end of --k-range must be a K the closing record can hold, from 0
// up, and the range must not run backwards or fall between two K the
// record holds; a range refused writes nothing. Each range taken is
// searched, and the K found is written.
TEST(CalibrateCommandTest, KRangeTakesOnlyWhatTheClosingRecordHolds) {
  const TempDir dir;
  dir.write("obs.csv", flowsOfTheRunAt(dir, "0.43700"));
  dir.write("in.dat", fixtureWith());
  // The value fills the field exactly: 9999.99902 is ten characters, all the columns that F10.5
  // has.
  const std::string above =
      " is above 9999.99902, the largest K that the closing record's F10.5 "
      "field holds\n";
  const std::string negative =
      ": K below 0 makes the runoff exceed the rainfall (by 138.6 \xC3\x97 "
      "|K| mm a month or more): A must be at least 0\n";
  const std::string usage = "kajiyama-batch: error: --k-range";
  // The rows also fix which refusal comes first when several apply: -inf is refused as not finite
  // and not as negative, "0 -1" as negative and not as reversed, and "-1e9 1e9" for its low end
  // and not for its high one.
  const struct {
    std::string low, high;
    std::string error;         // empty: the range is searched
    // The full ten columns, blanks included, as the loop puts it straight after "    2". A low end
    // of -0 must come out as 0.00000, without a sign.
    std::string written;       // the closing record's K field written
    // Has a default so that rows without a warning can leave it out. It must be empty even when
    // both ends are the same K, as for 9999.99902. Otherwise the K named is the held one inside
    // the range: 0.437004 goes up to 0.43701 and 0.436996 down to 0.43699, so the range is not
    // widened.
    std::string warning = {};  // of a K found at an end of the range
  } cases[] = {
      {"0", "inf", usage + " takes finite numbers, not inf\n", ""},
      {"nan", "1", usage + " takes finite numbers, not nan\n", ""},
      {"-inf", "0", usage + " takes finite numbers, not -inf\n", ""},
      {"-1", "2", usage + negative, ""},
      {"-0.00001", "2", usage + negative, ""},
      {"0", "-1", usage + negative, ""},
      {"-1e9", "1e9", usage + negative, ""},
      {"-999.99994", "9999.99902", usage + negative, ""},
      {"1e308", "1e308", usage + ": 1e+308" + above, ""},
      {"0", "100000", usage + ": 100000" + above, ""},
      {"0", "9999.99903", usage + ": 9999.99903" + above, ""},
      {"5", "1", usage + " A B needs A <= B\n", ""},
      {"0.123451", "0.123459",
       usage + ": no K from 0.123451 to 0.123459 is one the closing record's "
               "F10.5 field holds: it holds K in steps of 0.00001\n",
       ""},
      // The whole of what the field holds from 0, and its two ends alone.
      {"0", "9999.99902", "", "   0.43700"},
      {"-0", "0", "", "   0.00000"},
      {"9999.99902", "9999.99902", "", "9999.99902"},
      {"0.2", "0.6", "", "   0.43700"},
      // Ends between two held K: the K inside them.
      {"0.437004", "0.5", "", "   0.43701",
       "in.dat: warning: K = 0.43701 is the low end of --k-range 0.437004 "
       "0.5: NSE may still rise below it\n"},
      {"0.1", "0.436996", "", "   0.43699",
       "in.dat: warning: K = 0.43699 is the high end of --k-range 0.1 "
       "0.436996: NSE may still rise above it\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.low + " " + c.high);
    // Taken anew for each range, with names and bytes, so a refused range is held against the
    // directory exactly as it stood before the call.
    const std::vector<std::pair<std::string, std::string>> before =
        filesUnder(dir.path());
    const ProgramResult result = runBatch(
        dir.path(), {"calibrate", "in.dat", "--observed", "obs.csv",
                     "--k-range", c.low, c.high, "--write", "out.dat"});
    if (!c.error.empty()) {
      EXPECT_EQ(result.error, c.error);
      EXPECT_EQ(result.output, "");
      // Status 2, as these are faults of the command line: the observed flows and the input file
      // are the same good ones in each row.
      EXPECT_EQ(result.status, 2);
      EXPECT_EQ(filesUnder(dir.path()), before);
      continue;
    }
    EXPECT_EQ(result.error, c.warning);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(dir.read("out.dat"), fixtureWith({{17, "    2" + c.written}}));
    // Without this, a later range that wrote nothing would be compared with the file of an earlier
    // one, which could hold the K expected.
    std::remove(dir.file("out.dat").c_str());
  }
}

}  // namespace
}  // namespace kajiyama::testing
