// Where each observed row goes against the computed years: compared,
// missing or outside, and the computed months that no row has.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/fit/flow_report.h"
#include "batch/fit/observed_flows.h"

namespace kajiyama::testing {
namespace {

using batch::DischargeYear;
using batch::FlowCounts;

std::vector<DischargeYear> yearsLabelled(
    const std::vector<std::string>& labels) {
  std::vector<DischargeYear> years;
  for (const std::string& label : labels) {
    DischargeYear year;
    year.label = label;
    year.discharge.fill(1.0f);
    years.push_back(year);
  }
  return years;
}

TEST(ObservedCounts, EveryRowIsComparedMissingOrOutside) {
  struct Case {
    const char* shows;
    std::vector<std::string> labels;  // the computed years
    std::string table;                // after the header line
    std::vector<std::string> codes;   // --missing-value
    FlowCounts counts;                // rows, compared, missing, outside,
                                      // unobserved, repeated years
  };
  const Case cases[] = {
      {"every month of both years",
       {"2001", "2002"},
       "2001,1,1\n2001,2,1\n2002,12,1\n",
       {},
       {3, 3, 0, 0, 21, {}}},
      // Blank, NA and N/A are missing without a code; a row before and
      // after the computed years is outside, with a flow or without.
      {"missing and outside",
       {"2001", "2002"},
       "2000,12,5\n2000,11,NA\n2001,1,\n2001,2,NA\n2001,3,N/A\n2001,4,2\n"
       "2003,1,4\n",
       {},
       {7, 1, 3, 3, 20, {}}},
      // -999 and -999.0 are the one number; the code M matches only M.
      {"declared codes",
       {"2001"},
       "2001,1,-999\n2001,2,-999.0\n2001,3,M\n2001,4,3\n",
       {"-999", "M"},
       {4, 1, 3, 0, 8, {}}},
      // The second row labelled 2001 is no computed year of its own: its
      // 12 months are unobserved; a label that is no whole number is none.
      {"a repeated label and one that is no year",
       {"2001", "2001", "1990s", "2002"},
       "2001,1,1\n2002,1,1\n",
       {},
       {2, 2, 0, 0, 46, {2001}}},
      {"a label repeated twice is named once",
       {"2001", "2001", "2001", "2002", "2002"},
       "2001,1,1\n",
       {},
       {1, 1, 0, 0, 59, {2001, 2002}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    batch::ObservedFlows flows;
    batch::TableError error;
    ASSERT_TRUE(batch::readObservedFlows("year,month,discharge_m3s\n" + c.table,
                                         c.codes, flows, error))
        << error.message;
    const FlowCounts counts = batch::countFlows(yearsLabelled(c.labels), flows);
    EXPECT_EQ(counts.rows, c.counts.rows);
    EXPECT_EQ(counts.compared, c.counts.compared);
    EXPECT_EQ(counts.missing, c.counts.missing);
    EXPECT_EQ(counts.outside, c.counts.outside);
    EXPECT_EQ(counts.unobserved, c.counts.unobserved);
    EXPECT_EQ(counts.repeatedYears, c.counts.repeatedYears);
    EXPECT_EQ(counts.compared + counts.missing + counts.outside, counts.rows);
  }
}

TEST(ObservedCounts, WarningsOfARepeatedLabelAndOfFewMonths) {
  FlowCounts counts;
  counts.compared = 23;
  counts.repeatedYears = {1981};
  const std::vector<batch::Diagnostic> warnings =
      batch::comparisonWarnings(counts, "in.dat", "obs.csv");
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(batch::formatDiagnostic(warnings[0]),
            "in.dat: warning: the year label 1981 is on more than one "
            "computed year; the observed flows of 1981 are compared with "
            "the first\n");
  EXPECT_EQ(batch::formatDiagnostic(warnings[1]),
            "obs.csv: warning: only 23 months compared; measures of fewer "
            "than 24 months say little of the fit\n");
  counts.compared = 24;
  counts.repeatedYears.clear();
  EXPECT_TRUE(batch::comparisonWarnings(counts, "in.dat", "obs.csv").empty());
  counts.compared = 1;
  EXPECT_EQ(
      batch::comparisonWarnings(counts, "in.dat", "obs.csv")[0].text,
      "only 1 month compared; measures of fewer than 24 months say little "
      "of the fit");
}

}  // namespace
}  // namespace kajiyama::testing
