// The CSV, JSON and SVG files of kajiyama-batch run: the CSV values print as
// the report's cells, the weighted rainfall of the stations adds up to the
// area rainfall, the JSON conforms to its schema, and runs on many threads
// write the same files as runs one after another.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "batch/support/batch_process.h"
#include "batch/support/json_schema.h"
#include "records/fixed_output.h"
#include "support/program_run.h"

namespace kajiyama::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// ---------------------------------------------------------------------------
// The tables of a report: each section's data rows, label and 13 cells of 9
// bytes.

struct ReportRow {
  // Five bytes cut from the line with their padding, so a short label keeps its trailing blank, as
  // in "MEAN ".
  std::string label;
  std::vector<std::string> cells;  // months 1 to 12, then TOTAL
};

// One boxed title and the rows below it; a title that the report prints several times gives one
// section each time.
struct ReportSection {
  std::string title;
  std::vector<ReportRow> rows;
};

// Splits at CR LF and drops the pair. A last line without it is kept, while a report that ends in
// CR LF gives no empty line at the end.
std::vector<std::string> reportLines(const std::string& report) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < report.size()) {
    std::size_t end = report.find("\r\n", start);
    if (end == std::string::npos) end = report.size();
    lines.push_back(report.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// Sections start at their boxed title; rows follow the column header's
// rule of hyphens and end at the next double rule, except that the summary
// rows follow the last one.
std::vector<ReportSection> reportSections(const std::string& report) {
  // The tests look sections up by these same strings, compared whole, so the inner blanks must
  // match both the report and the calls of sectionsTitled.
  const std::vector<std::string> titles = {
      "@  INPUT  DATA  @", "@ AREA RAINFALL FOR THIESSEN NETWORK @",
      "@  MODIFIED RAINFALL < E >  @", "@  INLET DISCHARGE FOR EACH MONTHS  @",
      "@ RUNOFF DISCHARGE FOR EACH MONTHS @"};
  std::vector<ReportSection> sections;
  bool inRows = false;
  for (const std::string& line : reportLines(report)) {
    bool titled = false;
    for (const std::string& title : titles) {
      if (line.find(title) != std::string::npos) {
        sections.push_back({title, {}});
        // A new title closes the rows of the section before, so the lines of its column header are
        // not taken for data until its own rule has passed.
        inRows = false;
        titled = true;
      }
    }
    // Lines ahead of the first title belong to no section, and sections.back() below needs at
    // least one.
    if (titled || sections.empty()) continue;
    // rfind at position 0 tests for a prefix: five blanks, then hyphens. inRows then stays set
    // until the next title, so blank lines and other rules are kept out by the tests on the line
    // itself.
    if (line.rfind("     -----", 0) == 0) {
      inRows = true;
      continue;
    }
    // A data row is exactly 128 bytes: 6 blanks, a label of 5 and 13 cells of 9. The YEAR test
    // keeps out a column header of the same width.
    if (line.size() == 6 + 5 + 13 * 9 && line.rfind("      ", 0) == 0 &&
        line.find("YEAR") == std::string::npos && inRows) {
      ReportRow row{line.substr(6, 5), {}};
      // Cell k starts at byte 11 + 9k: January at 11, December at 110 and TOTAL at 119, which ends
      // at byte 128, the end of the line.
      for (int k = 0; k < 13; ++k)
        row.cells.push_back(line.substr(11 + 9 * k, 9));
      sections.back().rows.push_back(row);
    }
  }
  return sections;
}

// Copies the matching sections in the order of the report, which lets the stations test walk the
// blocks and the CSV side by side. No match gives an empty vector.
std::vector<ReportSection> sectionsTitled(const std::vector<ReportSection>& all,
                                          std::string_view title) {
  std::vector<ReportSection> out;
  for (const ReportSection& section : all) {
    if (section.title == title) out.push_back(section);
  }
  return out;
}

// The F9.2 cell of a CSV value.
std::string cellOf(const std::string& value) {
  // Stays 0 if the text is no number; the check below then reports the value and the test goes on.
  float parsed = 0.0f;
  const auto [end, error] =
      std::from_chars(value.data(), value.data() + value.size(), parsed);
  // The end pointer must reach the end of the field, so a number followed by blanks or other text
  // fails as well.
  EXPECT_TRUE(error == std::errc() && end == value.data() + value.size())
      << value;
  // The value goes through the formatter as a float, 9 wide with 2 decimals: 958.37 becomes "
  // 958.37", which can be compared byte for byte with a report cell.
  std::string cell;
  records::appendFixedField(cell, parsed, 9, 2);
  return cell;
}

// A CSV without quoted fields (the test data has none): header, rows.
std::vector<std::vector<std::string>> csvRows(const std::string& text,
                                              const std::string& header) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);
  // getline removes just the line feed, so a file with CR LF line ends would fail here. A wrong
  // header is reported, but the rows are still read.
  EXPECT_EQ(line, header);
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
      const std::size_t comma = line.find(',', start);
      // Without a further comma the count is npos less start, which substr cuts down to the rest
      // of the line. An empty field after a last comma is kept, so "a,b," gives three fields.
      fields.push_back(line.substr(start, comma - start));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    rows.push_back(fields);
  }
  return rows;
}

const std::vector<std::string> CSV_INPUTS = {
    KAJIYAMA_EXAMPLES "/hantan.dat", KAJIYAMA_TEST_DATA "/three_stations.dat",
    KAJIYAMA_TEST_DATA "/largest.dat"};

TEST(BatchCsv, ValuesPrintAsTheReportsCells) {
  TempDir dir;
  std::vector<std::string> arguments = {"run", "--csv", "--quiet", "--out-dir",
                                        "out"};
  arguments.insert(arguments.end(), CSV_INPUTS.begin(), CSV_INPUTS.end());
  const ProgramResult run = runBatch(dir.path(), arguments);
  ASSERT_EQ(run.status, 0) << run.error;
  EXPECT_EQ(run.error, "");
  for (const std::string& input : CSV_INPUTS) {
    // The outputs take the input's name without directory and extension: hantan.dat gives
    // out/hantan.out, out/hantan.stations.csv and so on.
    const std::string stem = "out/" + fs::path(input).stem().string();
    SCOPED_TRACE(stem);
    const std::vector<ReportSection> sections =
        reportSections(dir.read(stem + ".out"));

    // Stations: each block's section, row by row.
    const auto stationRows =
        csvRows(dir.read(stem + ".stations.csv"),
                "slot,station,year,month,rain_mm,weighted_mm");
    const auto stationSections = sectionsTitled(sections, "@  INPUT  DATA  @");
    ASSERT_FALSE(stationSections.empty());
    ASSERT_FALSE(stationRows.empty());
    // Runs on through all sections without a reset, so the CSV has to list block after block, year
    // after year and month after month in the order of the report.
    std::size_t next = 0;
    for (const ReportSection& section : stationSections) {
      for (const ReportRow& row : section.rows) {
        for (int month = 1; month <= 12; ++month) {
          // Stops the test before an index past the end when the CSV has fewer rows than the
          // report has months.
          ASSERT_LT(next, stationRows.size());
          const std::vector<std::string>& fields = stationRows[next++];
          ASSERT_EQ(fields.size(), 6u);
          // The report pads the label and the CSV does not. For a blank label find_last_not_of
          // gives npos, and npos + 1 is 0, so the expected text is empty.
          EXPECT_EQ(fields[2],
                    row.label.substr(0, row.label.find_last_not_of(' ') + 1));
          EXPECT_EQ(fields[3], std::to_string(month));
          EXPECT_EQ(cellOf(fields[4]),
                    row.cells[static_cast<std::size_t>(month - 1)]);
        }
      }
    }
    // Catches CSV rows left over after the last row of the report.
    EXPECT_EQ(next, stationRows.size());

    // Runoff: four tables of the same years.
    const auto runoffRows =
        csvRows(dir.read(stem + ".runoff.csv"),
                "year,month,area_rain_mm,modified_rain_mm,runoff_height_mm,"
                "discharge_m3s");
    const char* runoffTitles[] = {"@ AREA RAINFALL FOR THIESSEN NETWORK @",
                                  "@  MODIFIED RAINFALL < E >  @",
                                  "@  INLET DISCHARGE FOR EACH MONTHS  @",
                                  "@ RUNOFF DISCHARGE FOR EACH MONTHS @"};
    // Table number column is checked against CSV field 2 + column, since fields 0 and 1 hold the
    // year and the month.
    for (std::size_t column = 0; column < 4; ++column) {
      const auto tables = sectionsTitled(sections, runoffTitles[column]);
      ASSERT_EQ(tables.size(), 1u);
      std::vector<ReportRow> rows = tables[0].rows;
      // The three summary rows stand below the yearly rows of this table alone and have no rows in
      // the runoff CSV.
      if (column == 3) rows.resize(rows.size() - 3);  // TOTAL, MEAN, MONTH
      // Each yearly row stands for 12 CSV rows: a table of 12 years needs 144. The thirteenth
      // cell, the year's TOTAL, has no CSV row.
      ASSERT_EQ(rows.size() * 12, runoffRows.size()) << runoffTitles[column];
      for (std::size_t i = 0; i < runoffRows.size(); ++i) {
        ASSERT_EQ(runoffRows[i].size(), 6u);
        // Row i of the CSV is month i % 12 of year i / 12: i = 14 is the March cell of the second
        // year.
        EXPECT_EQ(cellOf(runoffRows[i][2 + column]), rows[i / 12].cells[i % 12])
            << runoffTitles[column] << " row " << i;
      }
    }

    // Summary: the TOTAL, MEAN and MONTH rows, month by month; their
    // thirteenth values in the annual table.
    const auto summaryRows = csvRows(dir.read(stem + ".summary.csv"),
                                     "month,total,mean,volume_1e6m3");
    ASSERT_EQ(summaryRows.size(), 12u);
    // Index 0 exists because the loop above has asserted that there is exactly one table of this
    // title.
    const auto discharge =
        sectionsTitled(sections, "@ RUNOFF DISCHARGE FOR EACH MONTHS @")[0]
            .rows;
    // Index of the first summary row: with 12 years the table has 15 rows, TOTAL at 12, MEAN at 13
    // and MONTH at 14.
    const std::size_t totals = discharge.size() - 3;
    EXPECT_EQ(discharge[totals].label, "TOTAL");
    EXPECT_EQ(discharge[totals + 1].label, "MEAN ");
    EXPECT_EQ(discharge[totals + 2].label, "MONTH");
    for (std::size_t k = 0; k < 12; ++k) {
      EXPECT_EQ(summaryRows[k][0], std::to_string(k + 1));
      // The CSV columns total, mean and volume_1e6m3 stand in the same order as the rows TOTAL,
      // MEAN and MONTH, so r picks both.
      for (std::size_t r = 0; r < 3; ++r) {
        EXPECT_EQ(cellOf(summaryRows[k][1 + r]), discharge[totals + r].cells[k])
            << "summary row " << k << " column " << r;
      }
    }
    const auto annualRows =
        csvRows(dir.read(stem + ".annual.csv"),
                "mean_annual_discharge_m3s,mean_annual_volume_1e6m3,"
                "sum_of_monthly_means_m3s,sum_of_year_totals_m3s");
    ASSERT_EQ(annualRows.size(), 1u);
    const std::vector<std::string>& annual = annualRows[0];
    EXPECT_EQ(cellOf(annual[1]), discharge[totals + 2].cells[12]);  // MONTH
    EXPECT_EQ(cellOf(annual[2]), discharge[totals + 1].cells[12]);  // MEAN
    EXPECT_EQ(cellOf(annual[3]), discharge[totals].cells[12]);      // TOTAL
    // The mean annual discharge: the monthly means times their days over
    // 365 days, worked out here in double from the CSV's means, and within
    // a part in a million of the mean annual volume over the seconds of a
    // year (the volume's sum is rounded month by month).
    constexpr double DAYS[12] = {31, 28, 31, 30, 31, 30,
                                 31, 31, 30, 31, 30, 31};
    // February counts 28 days whatever the years of the data, so that the weights add up to the
    // divisor of 365.
    double dayDischarges = 0.0;
    for (std::size_t k = 0; k < 12; ++k) {
      dayDischarges += std::stod(summaryRows[k][2]) * DAYS[k];
    }
    const float meanAnnual = std::stof(annual[0]);
    // Exact equality holds when the sum is kept in double and rounded to float once; a sum taken
    // in float could differ in its last digit.
    EXPECT_EQ(meanAnnual, static_cast<float>(dayDischarges / 365.0));
    // From 10⁶ m³ to m³/s: a year of 365 days has 31 536 000 seconds, so a volume of 2539 gives
    // about 80.51.
    const double fromVolume = std::stod(annual[1]) * 1e6 / (365.0 * 86400.0);
    // The tolerance is relative: near 80.5 m³/s it allows a difference of about 0.00008.
    EXPECT_NEAR(meanAnnual, fromVolume, 1e-6 * std::fabs(fromVolume));
  }
}

// The example's values over the year, worked out by hand from its MEAN
// row: the twelve means add up to 958.37 m³/s, which is no flow; weighted
// by their days over 365 they give the mean annual discharge, 80.5 m³/s,
// and its volume over a year, 2539 × 10⁶ m³.
TEST(BatchCsv, TheExamplesValuesOverTheYear) {
  TempDir dir;
  const ProgramResult run =
      runBatch(dir.path(), {"run", "--csv", "--json", "--quiet",
                            KAJIYAMA_EXAMPLES "/hantan.dat", "--out-dir", "."});
  ASSERT_EQ(run.status, 0) << run.error;
  const auto annual =
      csvRows(dir.read("hantan.annual.csv"),
              "mean_annual_discharge_m3s,mean_annual_volume_1e6m3,"
              "sum_of_monthly_means_m3s,sum_of_year_totals_m3s");
  ASSERT_EQ(annual.size(), 1u);
  EXPECT_NEAR(std::stod(annual[0][0]), 80.5, 0.05);
  // The expected volume works out at 2538.6; the margin of 2 covers the rounding of 80.5 to one
  // decimal.
  EXPECT_NEAR(std::stod(annual[0][1]), 80.5 * 365 * 86400 / 1e6, 2.0);
  // Divided by 12 this sum would give 79.86, not 80.5, because a plain average ignores the lengths
  // of the months.
  EXPECT_EQ(cellOf(annual[0][2]), "   958.37");
  const json record = json::parse(dir.read("hantan.json"));
  // Both texts are read as double and compared exactly, so the JSON and the CSV must write the
  // same decimal value, not just values that agree as floats.
  EXPECT_EQ(record["summary"]["mean_annual_discharge_m3s"].get<double>(),
            std::stod(annual[0][0]));
  EXPECT_EQ(record["summary"]["sum_of_monthly_means_m3s"].get<double>(),
            std::stod(annual[0][2]));
  EXPECT_EQ(record["summary"]["mean_annual_volume_1e6m3"].get<double>(),
            std::stod(annual[0][1]));
  EXPECT_EQ(record["summary"]["sum_of_year_totals_m3s"].get<double>(),
            std::stod(annual[0][3]));
}

// The area rainfall is the ten slots added in extended precision in one
// fixed order and stored once: the weighted values of the stations CSV give
// the runoff CSV's area rainfall exactly. (hantan has five blocks in slots
// 1 to 5, all of the closing record's years.)
TEST(BatchCsv, WeightedRainfallOfTheSlotsAddsUpToTheAreaRainfall) {
  TempDir dir;
  const ProgramResult run = runBatch(
      dir.path(),
      {"run", "--csv", "--out-dir", ".", KAJIYAMA_EXAMPLES "/hantan.dat"});
  ASSERT_EQ(run.status, 0) << run.error;
  const auto stations = csvRows(dir.read("hantan.stations.csv"),
                                "slot,station,year,month,rain_mm,weighted_mm");
  const auto runoff =
      csvRows(dir.read("hantan.runoff.csv"),
              "year,month,area_rain_mm,modified_rain_mm,runoff_height_mm,"
              "discharge_m3s");
  // weighted[year label + month][slot]
  std::map<std::string, std::array<long double, 11>> slots;
  // A new key starts with all slots at zero, so slots without a station add nothing to the sum.
  // Index 0 stays unused, since slots count from 1 to 10.
  for (const auto& row : stations) {
    std::array<long double, 11>& cell = slots[row[2] + "/" + row[3]];
    // Read as float first and then widened, so that the sum starts from single-precision values;
    // reading the text straight into long double would give slightly different terms.
    cell[std::stoul(row[0])] = std::strtof(row[5].c_str(), nullptr);
  }
  // Each year and month of the stations must have its one row in the runoff CSV; a runoff row
  // without stations makes at() below throw and fails the test.
  ASSERT_EQ(runoff.size(), slots.size());
  for (const auto& row : runoff) {
    const std::array<long double, 11>& w = slots.at(row[0] + "/" + row[1]);
    // Floating-point addition depends on its grouping, so the brackets must stay as they are. With
    // slots 1 to 5 filled it comes down to w[5] + (((w[1] + w[2]) + w[3]) + w[4]).
    const long double sum =
        ((w[8] + w[9]) + w[10]) +
        (((w[5] + w[6]) + w[7]) + (((w[1] + w[2]) + w[3]) + w[4]));
    // The single rounding to float happens here, after the whole sum; rounding between the terms
    // could break the exact match.
    EXPECT_EQ(static_cast<float>(sum), std::strtof(row[2].c_str(), nullptr))
        << row[0] << " month " << row[1];
  }
}

// ---------------------------------------------------------------------------

json schema() {
  // Read from the documentation directory at each call, so the tests hold the output against the
  // schema kept there and not against a copy.
  return json::parse(readFile(KAJIYAMA_DOCS "/batch-run.schema.json"));
}

// Puts a good and a failing input into one run, which shows that the failure of one neither stops
// the other nor keeps its own JSON from being written.
TEST(BatchJson, CompleteAndFailedRunsConformToTheSchema) {
  TempDir dir;
  dir.write(
      "zero.dat",
      "ZERO BASIN\n    1    0.000\nBLOCK\n    2\nNOWHERE\n    1   50.000\n"
      "          1990   10.0\n1\n    1  0.35000\n");
  const ProgramResult run =
      runBatch(dir.path(), {"run", "--json", "--quiet", "--out-dir", "out",
                            KAJIYAMA_EXAMPLES "/hantan.dat", "zero.dat"});
  // The batch as a whole ends with 1 if an input fails; the status of the failed run itself, 131,
  // is in its JSON below.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.error,
            "zero.dat: error: M6103 floating-point error: divide by 0\n");

  const json complete = json::parse(dir.read("out/hantan.json"));
  EXPECT_EQ(schemaViolations(schema(), complete), std::vector<std::string>{});
  EXPECT_EQ(complete["status"], 0);
  EXPECT_EQ(complete["watershed"]["name"],
            "HANTAN RIVER AT HANTAN BRIDGE 한탄강 한탄교");
  // The JSON number is parsed as double, and 0.35 as double differs from 0.35f, so both sides are
  // compared as float.
  EXPECT_EQ(complete["watershed"]["K"].get<float>(), 0.35f);
  EXPECT_EQ(complete["stations"].size(), 5u);
  EXPECT_EQ(complete["stations"][0]["name"], "CHEORWON 철원");
  EXPECT_EQ(complete["years"].size(), 12u);
  // The MEAN row of the report.
  const auto discharge =
      sectionsTitled(reportSections(dir.read("out/hantan.out")),
                     "@ RUNOFF DISCHARGE FOR EACH MONTHS @")[0]
          .rows;
  // Second from the end, since the table closes with TOTAL, MEAN and MONTH.
  const ReportRow& mean = discharge[discharge.size() - 2];
  for (std::size_t m = 0; m < 12; ++m) {
    std::string cell;
    records::appendFixedField(
        cell, complete["summary"]["mean_m3s"][m].get<float>(), 9, 2);
    EXPECT_EQ(cell, mean.cells[m]);
  }

  const json failed = json::parse(dir.read("out/zero.json"));
  EXPECT_EQ(schemaViolations(schema(), failed), std::vector<std::string>{});
  EXPECT_EQ(failed["status"], 131);
  EXPECT_EQ(failed["succeeded"], false);
  // Parsed values are compared, so neither the spacing nor the order of the members matters. Line
  // and column must be there as null.
  EXPECT_EQ(failed["messages"],
            json::parse(R"([{"file": "zero.dat", "line": null, "column": null,
                             "severity": "error",
                             "text": "M6103 floating-point error: divide by 0"}])"));
  // A failed run keeps these members, with an empty list and a null, so a reader of the JSON finds
  // the same keys in both kinds of record.
  EXPECT_EQ(failed["stations"], json::array());
  EXPECT_EQ(failed["summary"], nullptr);
}

// Guards the other tests of the JSON: a validator that found nothing would let them pass whatever
// the program wrote. Each case makes one change to a valid record and names the violation it must
// cause.
TEST(BatchJson, TheValidatorFindsWhatBreaksTheSchema) {
  TempDir dir;
  const ProgramResult run =
      runBatch(dir.path(), {"run", "--json", "--out-dir", ".",
                            KAJIYAMA_TEST_DATA "/three_stations.dat"});
  ASSERT_EQ(run.status, 0);
  const json good = json::parse(dir.read("three_stations.json"));
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing.
    void (*breakIt)(json&);
    // Each text is the path of the value, a colon and the reason. The path of the whole document
    // is empty, hence the texts that begin with a colon.
    std::vector<std::string> violations;
  };
  const Case cases[] = {
      {"a status as text",
       [](json& j) { j["status"] = "0"; },
       {"/status: not of type \"integer\""}},
      {"eleven months",
       [](json& j) { j["summary"]["mean_m3s"].erase(0); },
       {"/summary/mean_m3s: fewer items than 12"}},
      {"a slot of 0",
       [](json& j) { j["stations"][1]["slot"] = 0; },
       {"/stations/1/slot: below the minimum"}},
      {"no watershed",
       [](json& j) { j.erase("watershed"); },
       {": lacks watershed"}},
      {"an extra member",
       [](json& j) { j["extra"] = 1; },
       {": has no property extra"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case, so that the violations of one do not show up in the next.
    json broken = good;
    c.breakIt(broken);
    // The whole list is compared, so a second, unexpected violation fails the case too.
    EXPECT_EQ(schemaViolations(schema(), broken), c.violations);
  }
}

// ---------------------------------------------------------------------------

TEST(BatchRun, ParallelAndSequentialRunsWriteTheSameFiles) {
  // Three inputs that run to the end and two that fail, so that the comparison covers the output
  // of both kinds.
  const std::vector<std::pair<std::string, std::string>> inputs = {
      {"hantan.dat", readFile(KAJIYAMA_EXAMPLES "/hantan.dat")},
      {"largest.dat", readFile(KAJIYAMA_TEST_DATA "/largest.dat")},
      {"three.dat", readFile(KAJIYAMA_TEST_DATA "/three_stations.dat")},
      {"cut.dat", "CUT\n    1   50.000\nBLOCK\n    1\nNAME\n    2   50.000\n"},
      {"zero.dat",
       "Z\n    1    0.000\nB\n    1\nN\n    1   50.000\n"
       "          1990   10.0\n1\n    1  0.35000\n"},
  };
  std::vector<std::string> arguments = {"run",   "--csv",     "--json",
                                        "--svg", "--out-dir", "out"};
  for (int copy = 0; copy < 4; ++copy) {
    for (const auto& [name, bytes] : inputs) {
      // The copy number in front, as in 0hantan.dat and 3hantan.dat, gives each input its own
      // output names in the shared directory.
      arguments.push_back(std::to_string(copy) + name);
    }
  }
  std::vector<std::vector<std::pair<std::string, std::string>>> trees;
  std::vector<ProgramResult> runs;
  // Each run gets a directory of its own with the same inputs, so the second cannot pass by
  // finding the files of the first.
  for (const char* jobs : {"1", "8"}) {
    TempDir dir;
    for (int copy = 0; copy < 4; ++copy) {
      for (const auto& [name, bytes] : inputs) {
        dir.write(std::to_string(copy) + name, bytes);
      }
    }
    std::vector<std::string> withJobs = arguments;
    // Position 1 is just behind the command: run --jobs 8 --csv and so on. The arguments are
    // otherwise the same.
    withJobs.insert(withJobs.begin() + 1, {"--jobs", jobs});
    runs.push_back(runBatch(dir.path(), withJobs));
    trees.push_back(filesUnder(dir.path()));
  }
  EXPECT_EQ(runs[0].status, 1);
  EXPECT_EQ(runs[1].status, 1);
  // The messages must come in the same order too, whichever thread finishes first.
  EXPECT_EQ(runs[0].error, runs[1].error);
  // 20 inputs; 12 complete runs with 7 files each, 8 failed with 2.
  EXPECT_EQ(trees[0].size(), 20u + 12u * 7u + 8u * 2u);
  // Stops here if the numbers differ, since the loop uses one index for both lists and pairs the
  // files by position.
  ASSERT_EQ(trees[0].size(), trees[1].size());
  for (std::size_t i = 0; i < trees[0].size(); ++i) {
    EXPECT_EQ(trees[0][i].first, trees[1][i].first);
    // Compared inside EXPECT_TRUE so that a failure prints the path and not the contents of both
    // files.
    EXPECT_TRUE(trees[0][i].second == trees[1][i].second) << trees[0][i].first;
  }
}

}  // namespace
}  // namespace kajiyama::testing
