// kajiyama-batch calibrate as a user runs it: a known K recovered or
// warned of at an end of the range, the objectives, the profile of the
// objective over K against evaluate at those K, the interval within the
// tolerance, and the split-sample check of --period and --validate.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "batch/fit/discharge_model.h"
#include "batch/support/batch_process.h"
#include "batch/support/input_fixture.h"
#include "batch/support/json_schema.h"
#include "support/program_run.h"

namespace kajiyama::testing {
namespace {

using nlohmann::json;

std::string closingRecord(const std::string& k) {
  return "    2" + std::string(10 - k.size(), ' ') + k;
}

std::string kText(double k) {
  char text[32];
  std::snprintf(text, sizeof text, "%.5f", k);
  return text;
}

// Observed flows: the fixture's run at K = `k`, each single value written
// with the 17 digits that read back as exactly that value, the flows of
// 2002 times `later`.
std::string flowsOfTheRunAt(const TempDir& dir, const std::string& k,
                            double later = 1.0) {
  dir.write("made.dat", fixtureWith({{17, closingRecord(k)}}));
  batch::DischargeModel made;
  std::vector<batch::Diagnostic> messages;
  EXPECT_TRUE(made.load(dir.file("made.dat"), messages));
  std::string observed = "year,month,discharge_m3s\n";
  for (const batch::DischargeYear& year : made.loadedDischarge()) {
    for (int month = 1; month <= 12; ++month) {
      char row[64];
      std::snprintf(row, sizeof row, "%s,%d,%.17g\n", year.label.c_str(), month,
                    static_cast<double>(year.discharge[month - 1]) *
                        (year.label == "2002" ? later : 1.0));
      observed += row;
    }
  }
  return observed;
}

// evaluate --json of the fixture with `k` in its closing record against
// the flows of `observed`.
json evaluateAt(const TempDir& dir, double k, const std::string& observed) {
  dir.write("at.dat", fixtureWith({{17, closingRecord(kText(k))}}));
  const ProgramResult result = runBatch(
      dir.path(), {"evaluate", "at.dat", "--observed", observed, "--json"});
  EXPECT_EQ(result.status, 0) << result.error;
  return json::parse(result.output);
}

// The lines of a CSV text, each split at its commas.
std::vector<std::vector<std::string>> csvRows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end - start);
    std::vector<std::string> cells;
    std::size_t at = 0;
    for (std::size_t comma; (comma = line.find(',', at)) != std::string::npos;
         at = comma + 1) {
      cells.push_back(line.substr(at, comma - at));
    }
    cells.push_back(line.substr(at));
    rows.push_back(cells);
    start = end + 1;
  }
  return rows;
}

// Flows made at K = 2.5: the default range, which ends below it, finds its
// high end and says so; ranges up to the largest K the record holds find
// 2.5 itself, with every objective; a range above it finds its low end.
TEST(CalibrateKnownK, RecoveredOrWarnedOfAtTheEnd) {
  const TempDir dir;
  dir.write("in.dat", fixtureWith());
  dir.write("obs.csv", flowsOfTheRunAt(dir, "2.50000"));
  dir.write("obs0.csv", flowsOfTheRunAt(dir, "0.00000"));
  const struct {
    std::vector<std::string> arguments;
    std::string k;        // of the first line and of the file written
    std::string warning;  // the whole standard error
  } cases[] = {
      {{"--observed", "obs.csv"},
       "2.00000",
       "in.dat: warning: K = 2.00000 is the high end of --k-range 0 2: NSE "
       "may still rise above it\n"},
      {{"--observed", "obs.csv", "--objective", "kge2012"},
       "2.00000",
       "in.dat: warning: K = 2.00000 is the high end of --k-range 0 2: "
       "KGE\xE2\x80\xB2 may still rise above it\n"},
      {{"--observed", "obs.csv", "--k-range", "0", "9999.99902"},
       "2.50000",
       ""},
      {{"--observed", "obs.csv", "--k-range", "0", "1000"}, "2.50000", ""},
      {{"--observed", "obs.csv", "--k-range", "0", "9999.99902", "--objective",
        "kge"},
       "2.50000",
       ""},
      {{"--observed", "obs.csv", "--k-range", "0", "9999.99902", "--objective",
        "kge2012"},
       "2.50000",
       ""},
      {{"--observed", "obs.csv", "--k-range", "0", "9999.99902", "--objective",
        "lognse"},
       "2.50000",
       ""},
      {{"--observed", "obs.csv", "--k-range", "2.6", "50"},
       "2.60000",
       "in.dat: warning: K = 2.60000 is the low end of --k-range 2.6 50: NSE "
       "may still rise below it\n"},
      {{"--observed", "obs0.csv"},
       "0.00000",
       "in.dat: warning: K = 0.00000 is the low end of --k-range 0 2, the "
       "least K there is: even K = 0 gives less flow than the best fit "
       "would\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = {"calibrate", "in.dat"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    arguments.insert(arguments.end(), {"--write", "out.dat"});
    std::string shown;
    for (const std::string& a : arguments) shown += a + " ";
    SCOPED_TRACE(shown);
    const ProgramResult result = runBatch(dir.path(), arguments);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.error, c.warning);
    EXPECT_EQ(result.output.substr(0, result.output.find(" gives")),
              "in.dat: K = " + c.k);
    EXPECT_EQ(dir.read("out.dat"), fixtureWith({{17, closingRecord(c.k)}}));

    arguments.push_back("--json");
    const ProgramResult asJson = runBatch(dir.path(), arguments);
    const json fit = json::parse(asJson.output);
    EXPECT_EQ(fit["k"], std::stod(c.k));
    ASSERT_EQ(fit["warnings"].size(), c.warning.empty() ? 0u : 1u);
    if (!c.warning.empty()) {
      EXPECT_EQ(fit["warnings"][0]["severity"], "warning");
      EXPECT_EQ("in.dat: warning: " +
                    fit["warnings"][0]["text"].get<std::string>() + "\n",
                c.warning);
    }
  }
}

// Each row of --profile-csv is the objective at its K as evaluate gives it
// for an input with that K in its closing record; with --validate, the
// second column is the objective over the validation years at that K. The
// K found is the row with the largest objective.
TEST(CalibrateProfile, EachRowIsTheObjectiveEvaluateGivesAtItsK) {
  const TempDir dir;
  dir.write("in.dat", fixtureWith());
  dir.write("obs.csv", flowsOfTheRunAt(dir, "0.60000", 1.3));
  std::string only2001 = "year,month,discharge_m3s\n";
  std::string only2002 = only2001;
  for (const std::vector<std::string>& row : csvRows(dir.read("obs.csv"))) {
    if (row[0] == "2001")
      only2001 += row[0] + "," + row[1] + "," + row[2] + "\n";
    if (row[0] == "2002")
      only2002 += row[0] + "," + row[1] + "," + row[2] + "\n";
  }
  dir.write("obs2001.csv", only2001);
  dir.write("obs2002.csv", only2002);
  const struct {
    std::vector<std::string> arguments;
    std::string header;
    std::string key;  // of evaluate's JSON
    std::string calibrationFlows, validationFlows;
  } cases[] = {
      {{}, "k,nse", "nse", "obs.csv", ""},
      {{"--objective", "kge"}, "k,kge", "kge", "obs.csv", ""},
      {{"--objective", "kge2012"}, "k,kge2012", "kge2012", "obs.csv", ""},
      {{"--objective", "lognse", "--k-range", "0", "50"},
       "k,lognse",
       "log_nse",
       "obs.csv",
       ""},
      {{"--period", "2001-2001", "--validate", "2002-2002"},
       "k,nse,nse_validation",
       "nse",
       "obs2001.csv",
       "obs2002.csv"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    std::vector<std::string> arguments = {"calibrate",     "in.dat",
                                          "--observed",    "obs.csv",
                                          "--profile-csv", "p.csv"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ProgramResult result = runBatch(dir.path(), arguments);
    ASSERT_EQ(result.status, 0) << result.error;
    const std::vector<std::vector<std::string>> rows =
        csvRows(dir.read("p.csv"));
    ASSERT_GT(rows.size(), 200u);
    EXPECT_EQ(rows[0], csvRows(c.header + "\n")[0]);
    const std::string found =
        result.output.substr(12, result.output.find(" gives") - 12);
    std::size_t best = 1;
    for (std::size_t i = 1; i < rows.size(); ++i) {
      if (i > 1) {
        EXPECT_LT(std::stod(rows[i - 1][0]), std::stod(rows[i][0]));
      }
      if (std::stod(rows[i][1]) > std::stod(rows[best][1])) best = i;
    }
    EXPECT_EQ(rows[best][0], found);
    for (const std::size_t i : {std::size_t{1}, rows.size() / 3, best,
                                rows.size() / 2, rows.size() - 1}) {
      SCOPED_TRACE(rows[i][0]);
      const double k = std::stod(rows[i][0]);
      const json at = evaluateAt(dir, k, c.calibrationFlows);
      EXPECT_EQ(std::stod(rows[i][1]), at[c.key].get<double>());
      if (!c.validationFlows.empty()) {
        EXPECT_EQ(std::stod(rows[i][2]),
                  evaluateAt(dir, k, c.validationFlows)[c.key].get<double>());
      }
    }
  }
}

// The interval of K within the tolerance of the best, against evaluate:
// its ends lie within it, the K of the field's step beyond each does not.
TEST(CalibrateInterval, EndsWhereEvaluateLeavesTheTolerance) {
  const TempDir dir;
  dir.write("in.dat", fixtureWith());
  dir.write("obs.csv", flowsOfTheRunAt(dir, "0.60000", 1.3));
  for (const char* tolerance : {"0.01", "0.001", "0.2"}) {
    SCOPED_TRACE(tolerance);
    const ProgramResult result =
        runBatch(dir.path(), {"calibrate", "in.dat", "--observed", "obs.csv",
                              "--tolerance", tolerance, "--json"});
    ASSERT_EQ(result.status, 0) << result.error;
    const json fit = json::parse(result.output);
    const json& interval = fit["k_interval"];
    EXPECT_EQ(interval["tolerance"], std::stod(tolerance));
    EXPECT_EQ(interval["low_is_range_end"], false);
    EXPECT_EQ(interval["high_is_range_end"], false);
    const double threshold = fit["nse"].get<double>() - std::stod(tolerance);
    const double low = interval["low"];
    const double high = interval["high"];
    EXPECT_LT(low, fit["k"].get<double>());
    EXPECT_GT(high, fit["k"].get<double>());
    EXPECT_GE(evaluateAt(dir, low, "obs.csv")["nse"].get<double>(), threshold);
    EXPECT_LT(evaluateAt(dir, low - 0.00001, "obs.csv")["nse"].get<double>(),
              threshold);
    EXPECT_GE(evaluateAt(dir, high, "obs.csv")["nse"].get<double>(), threshold);
    EXPECT_LT(evaluateAt(dir, high + 0.00001, "obs.csv")["nse"].get<double>(),
              threshold);

    const ProgramResult text =
        runBatch(dir.path(), {"calibrate", "in.dat", "--observed", "obs.csv",
                              "--tolerance", tolerance});
    EXPECT_NE(text.output.find(
                  "\n  K with NSE within " + std::string(tolerance) +
                  " of the best: " + kText(low) + " to " + kText(high) + "\n"),
              std::string::npos)
        << text.output;
  }
}

// Fitted to 2001 alone, flows of 2002 that are 30 % higher than the run's
// give K = 0.6 itself and the measures of evaluate over 2002 in the
// validation; fitted to both years, a K between.
TEST(CalibratePeriods, SplitSampleCheck) {
  const TempDir dir;
  dir.write("in.dat", fixtureWith());
  dir.write("obs.csv", flowsOfTheRunAt(dir, "0.60000", 1.3));
  std::string only2002 = "year,month,discharge_m3s\n";
  for (const std::vector<std::string>& row : csvRows(dir.read("obs.csv"))) {
    if (row[0] == "2002")
      only2002 += row[0] + "," + row[1] + "," + row[2] + "\n";
  }
  dir.write("obs2002.csv", only2002);

  const ProgramResult result = runBatch(
      dir.path(), {"calibrate", "in.dat", "--observed", "obs.csv", "--period",
                   "2001-2001", "--validate", "2002-2002"});
  ASSERT_EQ(result.status, 0) << result.error;
  EXPECT_EQ(result.error,
            "obs.csv: warning: only 12 months compared; measures of fewer "
            "than 24 months say little of the fit\n");
  EXPECT_EQ(result.output.substr(0, result.output.find('\n') + 1),
            "in.dat: K = 0.60000 gives the largest NSE for K from 0.00000 to "
            "2.00000 (12 months of 2001-2001 compared with obs.csv; the file "
            "has K = 0.35)\n");
  // The validation's measures are those of evaluate over 2002 at K = 0.6.
  dir.write("at.dat", fixtureWith({{17, closingRecord("0.60000")}}));
  const ProgramResult evaluated =
      runBatch(dir.path(), {"evaluate", "at.dat", "--observed", "obs2002.csv"});
  const std::string measures =
      evaluated.output.substr(evaluated.output.find("\n  NSE ") + 1);
  const std::string validation =
      "validation 2002-2002: 12 months compared at K = 0.60000\n";
  ASSERT_NE(result.output.find(validation), std::string::npos) << result.output;
  EXPECT_EQ(
      result.output.substr(result.output.find(validation) + validation.size()),
      measures);

  const ProgramResult asJson = runBatch(
      dir.path(), {"calibrate", "in.dat", "--observed", "obs.csv", "--period",
                   "2001-2001", "--validate", "2002-2002", "--json"});
  const json fit = json::parse(asJson.output);
  EXPECT_EQ(fit["period"], json({2001, 2001}));
  EXPECT_EQ(fit["k"], 0.6);
  EXPECT_EQ(fit["months"], 12);
  EXPECT_EQ(fit["nse"], 1.0);
  json expected = evaluateAt(dir, 0.6, "obs2002.csv");
  for (const char* key :
       {"schema_version", "input", "observed", "k", "observed_rows",
        "missing_months", "outside_rows", "unobserved_months", "warnings"}) {
    expected.erase(key);
  }
  json checked = fit["validation"];
  EXPECT_EQ(checked["period"], json({2002, 2002}));
  checked.erase("period");
  EXPECT_EQ(checked, expected);

  // Both years: a K between that of 2001 and the lower one 2002 asks for.
  const json both =
      json::parse(runBatch(dir.path(), {"calibrate", "in.dat", "--observed",
                                        "obs.csv", "--json"})
                      .output);
  EXPECT_LT(both["k"].get<double>(), 0.6);
  EXPECT_EQ(both["months"], 24);
  EXPECT_EQ(both["period"], nullptr);
  EXPECT_EQ(both["validation"], nullptr);
}

// What calibrate can't take is a usage error, status 2, that says why,
// before anything is written.
TEST(CalibrateUsage, RefusedWithTheReason) {
  const TempDir dir;
  dir.write("in.dat", fixtureWith());
  dir.write("obs.csv", flowsOfTheRunAt(dir, "0.60000"));
  const std::string program = "kajiyama-batch: error: ";
  const struct {
    std::vector<std::string> arguments;
    std::string error;
  } cases[] = {
      {{"--period", "2002-2001"},
       "--period 2002-2001 runs backwards: FROM must be at most TO"},
      {{"--period", "2001"},
       "--period takes FROM-TO, two years such as 1981-1986, not `2001`"},
      {{"--period", "20x1-2002"},
       "--period takes FROM-TO, two years such as 1981-1986, not `20x1-2002`"},
      {{"--period", "2001-2002-2003"},
       "--period takes FROM-TO, two years such as 1981-1986, not "
       "`2001-2002-2003`"},
      {{"--period", "-2001-2002"},
       "--period takes FROM-TO, two years such as 1981-1986, not "
       "`-2001-2002`"},
      {{"--validate", "2002-2001"},
       "--validate 2002-2001 runs backwards: FROM must be at most TO"},
      {{"--validate", "2002-2002"},
       "--validate needs --period, the years to fit K to apart from those to "
       "check it on"},
      {{"--period", "2001-2002", "--validate", "2002-2002"},
       "--period 2001-2002 and --validate 2002-2002 share the year 2002: a "
       "split-sample check fits and checks K on years apart"},
      {{"--period", "1990-2001", "--validate", "1995-2002"},
       "--period 1990-2001 and --validate 1995-2002 share the years 1995 to "
       "2001: a split-sample check fits and checks K on years apart"},
      {{"--period", "2000-2001"},
       "--period 2000-2001 is outside the run's years, 2001-2002"},
      {{"--period", "2001-2001", "--validate", "2002-2003"},
       "--validate 2002-2003 is outside the run's years, 2001-2002"},
      {{"--objective", "rmse"},
       "--objective takes nse, kge, kge2012, lognse, not `rmse`"},
      {{"--tolerance", "-0.01"},
       "--tolerance takes a finite number of at least 0, not -0.01"},
      {{"--tolerance", "inf"},
       "--tolerance takes a finite number of at least 0, not inf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    const auto before = filesUnder(dir.path());
    std::vector<std::string> arguments = {
        "calibrate", "in.dat",        "--observed", "obs.csv",       "--write",
        "out.dat",   "--profile-csv", "p.csv",      "--profile-svg", "p.svg"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ProgramResult result = runBatch(dir.path(), arguments);
    EXPECT_EQ(result.error, program + c.error + "\n");
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(filesUnder(dir.path()), before);
  }
}

// Observed flows with no month in a period are an error of the work, not
// of the command line.
TEST(CalibratePeriods, APeriodWithoutObservedFlows) {
  const TempDir dir;
  dir.write("in.dat", fixtureWith());
  std::string flows2001 = flowsOfTheRunAt(dir, "0.60000");
  flows2001 = flows2001.substr(0, flows2001.find("\n2002,"));
  dir.write("obs.csv", flows2001 + "\n");
  const struct {
    std::vector<std::string> arguments;
    std::string error;
  } cases[] = {
      {{"--period", "2002-2002"},
       "in.dat: error: no month of the observed flows matches a computed "
       "month in the years 2002-2002\n"},
      {{"--period", "2001-2001", "--validate", "2002-2002"},
       "in.dat: error: no month of the observed flows matches a computed "
       "month in the years 2002-2002 of --validate\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    std::vector<std::string> arguments = {"calibrate", "in.dat", "--observed",
                                          "obs.csv"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ProgramResult result = runBatch(dir.path(), arguments);
    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.status, 1);
  }
}

// The attribute `name` of the first element of class `kind` in `svg`.
std::string attribute(const std::string& svg, const std::string& kind,
                      const std::string& name) {
  const std::size_t element = svg.find("class=\"" + kind + "\"");
  if (element == std::string::npos) return {};
  const std::size_t at = svg.find(" " + name + "=\"", element);
  const std::size_t from = at + name.size() + 3;
  return svg.substr(from, svg.find('"', from) - from);
}

std::string coordinate(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// --profile-svg draws the rows of --profile-csv: K from x 80 to 880, evenly
// in K for a range of 0 to 2 and evenly in ln(1 + K) for 0 to 9999.99902,
// a higher objective higher up; the best K's line and the interval's band
// at their K.
TEST(CalibrateProfile, ThePictureDrawsTheProfile) {
  const TempDir dir;
  dir.write("in.dat", fixtureWith());
  dir.write("obs.csv", flowsOfTheRunAt(dir, "0.60000", 1.3));
  for (const bool wide : {false, true}) {
    SCOPED_TRACE(wide);
    std::vector<std::string> arguments = {
        "calibrate",     "in.dat", "--observed",    "obs.csv", "--json",
        "--profile-csv", "p.csv",  "--profile-svg", "p.svg"};
    if (wide)
      arguments.insert(arguments.end(), {"--k-range", "0", "9999.99902"});
    const ProgramResult result = runBatch(dir.path(), arguments);
    ASSERT_EQ(result.status, 0) << result.error;
    const json fit = json::parse(result.output);
    std::vector<std::vector<std::string>> rows = csvRows(dir.read("p.csv"));
    rows.erase(rows.begin());
    const std::string svg = dir.read("p.svg");
    EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0),
              0u);
    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");

    const double lowest = std::stod(rows.front()[0]);
    const double highest = std::stod(rows.back()[0]);
    const auto along = [&](double k) { return wide ? std::log1p(k) : k; };
    const auto xOf = [&](double k) {
      return 80.0 + 800.0 * (along(k) - along(lowest)) /
                        (along(highest) - along(lowest));
    };
    // Each row a point of the line, in order.
    std::vector<std::pair<std::string, double>> points;
    std::string line = attribute(svg, "profile", "points");
    for (std::size_t at = 0; at < line.size();) {
      const std::size_t end = std::min(line.find(' ', at), line.size());
      const std::string point = line.substr(at, end - at);
      const std::size_t comma = point.find(',');
      points.emplace_back(point.substr(0, comma),
                          std::stod(point.substr(comma + 1)));
      at = end + 1;
    }
    ASSERT_EQ(points.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(points[i].first, coordinate(xOf(std::stod(rows[i][0]))))
          << rows[i][0];
      for (std::size_t j = 0; j < rows.size(); j += 7) {
        if (std::stod(rows[i][1]) > std::stod(rows[j][1])) {
          EXPECT_LE(points[i].second, points[j].second);
        }
      }
    }
    EXPECT_EQ(points.front().first, "80.0");
    EXPECT_EQ(points.back().first, "880.0");
    EXPECT_EQ(attribute(svg, "best", "x1"),
              coordinate(xOf(fit["k"].get<double>())));
    EXPECT_EQ(attribute(svg, "interval", "x"),
              coordinate(xOf(fit["k_interval"]["low"].get<double>())));
    EXPECT_EQ(svg.find("validation\""), std::string::npos);
  }

  // With --validate, a second line over the same K, dashed.
  const ProgramResult split = runBatch(
      dir.path(), {"calibrate", "in.dat", "--observed", "obs.csv", "--period",
                   "2001-2001", "--validate", "2002-2002", "--profile-csv",
                   "p.csv", "--profile-svg", "p.svg"});
  ASSERT_EQ(split.status, 0) << split.error;
  const std::string svg = dir.read("p.svg");
  const std::string profile = attribute(svg, "profile", "points");
  const std::string validation = attribute(svg, "validation", "points");
  ASSERT_FALSE(validation.empty());
  EXPECT_EQ(attribute(svg, "validation", "stroke-dasharray"), "6 4");
  // The same K, point for point, and the years in the title.
  const auto xs = [](const std::string& points) {
    std::vector<std::string> values;
    for (std::size_t at = 0; at < points.size();) {
      const std::size_t end = std::min(points.find(' ', at), points.size());
      values.push_back(points.substr(at, points.find(',', at) - at));
      at = end + 1;
    }
    return values;
  };
  EXPECT_EQ(xs(validation), xs(profile));
  EXPECT_NE(svg.find("fitted to 2001-2001, validated on 2002-2002"),
            std::string::npos);
}

// What calibrate --json writes conforms to docs/calibrate.schema.json: with
// every year, with a period and a validation, with a warning and a file
// written.
TEST(CalibrateJson, ConformsToItsSchema) {
  const json schema =
      json::parse(readFile(KAJIYAMA_DOCS "/calibrate.schema.json"));
  const TempDir dir;
  dir.write("in.dat", fixtureWith());
  dir.write("obs.csv", flowsOfTheRunAt(dir, "0.60000", 1.3));
  const std::vector<std::string> cases[] = {
      {},
      {"--period", "2001-2001", "--validate", "2002-2002", "--objective",
       "lognse"},
      {"--k-range", "0.7", "1", "--write", "out.dat"},
  };
  for (const std::vector<std::string>& extra : cases) {
    std::vector<std::string> arguments = {"calibrate", "in.dat", "--observed",
                                          "obs.csv", "--json"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    const ProgramResult result = runBatch(dir.path(), arguments);
    ASSERT_EQ(result.status, 0) << result.error;
    EXPECT_EQ(schemaViolations(schema, json::parse(result.output)),
              std::vector<std::string>{});
  }
  // The schema is not one that takes anything.
  json broken =
      json::parse(runBatch(dir.path(), {"calibrate", "in.dat", "--observed",
                                        "obs.csv", "--period", "2001-2001",
                                        "--validate", "2002-2002", "--json"})
                      .output);
  broken["objective"] = "rmse";
  broken["validation"].erase("nse");
  broken["k_interval"]["low"] = "0.5";
  EXPECT_EQ(schemaViolations(schema, broken).size(), 3u);
}

}  // namespace
}  // namespace kajiyama::testing
