// Whole runs of the built program on multi-station, multi-year inputs: the
// complete report against a golden report, the console and the exit status
// byte for byte, and the report's frame checked section by section.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "support/expected_console.h"
#include "support/expected_report.h"
#include "support/program_run.h"
#include "support/test_data.h"

namespace kajiyama::testing {
namespace {

// What a complete run shows on standard output, the file names being typed
// at the two prompts: the start banner, the prompts, one progress line per
// station block with the first 40 bytes of its name (each name here is
// shorter: blanks fill it up), the closing banner and the stop line.
std::string completeRunConsole(const std::vector<std::string>& stationNames) {
  std::vector<std::string> names40;
  for (const std::string& name : stationNames) {
    names40.push_back(padded(name, 40));
  }
  return completeRunOutput(names40);
}

// Walks the records of a complete report section by section and checks the
// length of every record against the page frame: the counts of the heading
// parts (5 and 11 for a station block, 8 + 3, 12, 6 + 6, 6 + 7), N + 4 for
// a table body of N years, 6 for the summary rows.
class FrameCheck {
 public:
  explicit FrameCheck(const std::string& report)
      : records_(splitRecords(report)) {}

  void stationBlock(int years) {
    part("station heading box", {1, 0, 0, 71, 34});
    part("input-data section", {0, 0, 67, 67, 67, 0, 0, 74, 37, 0, 128});
    body("station table", years);
  }
  void areaRainfall(int years) {
    part("area-rainfall box", {1, 0, 0, 84, 84, 84, 0, 0});
    part("area-rainfall lines", {104, 42, 128});
    body("area-rainfall table", years);
  }
  void modifiedRainfall(int years) {
    part("modified-rainfall heading",
         {1, 0, 0, 0, 81, 81, 81, 0, 104, 36, 0, 128});
    body("modified-rainfall table", years);
  }
  void inletDischarge(int years) {
    part("inlet-discharge box", {1, 0, 0, 83, 83, 83});
    part("inlet-discharge lines", {0, 0, 104, 36, 0, 128});
    body("inlet-discharge table", years);
  }
  void runoffDischarge(int years) {
    part("runoff-discharge box", {1, 0, 0, 82, 82, 82});
    part("runoff-discharge lines", {0, 0, 104, 36, 0, 127, 126});
    body("runoff-discharge table", years);
    part("summary rows", {128, 129, 128, 129, 128, 129});
  }
  // Every record was accounted for; the form feeds stand only where a
  // section begins and no record is longer than 129 bytes.
  void end() {
    EXPECT_EQ(next_, records_.size()) << "records after the closing rule";
    std::size_t formFeeds = 0;
    for (const std::string& record : records_) {
      EXPECT_LE(record.size(), 129u);
      if (record.find('\f') != std::string::npos) ++formFeeds;
    }
    EXPECT_EQ(formFeeds, sectionStarts_);
  }
  std::size_t recordCount() const { return records_.size(); }

 private:
  void part(const char* name, std::vector<std::size_t> lengths) {
    for (std::size_t i = 0; i < lengths.size(); ++i) {
      ASSERT_LT(next_, records_.size()) << name << " cut short";
      const std::string& record = records_[next_++];
      EXPECT_EQ(record.size(), lengths[i]) << name << ", record " << i + 1;
      if (i == 0 && lengths[0] == 1) {
        EXPECT_EQ(record, "\f") << name << " starts without its form feed";
        ++sectionStarts_;
      }
    }
  }
  void body(const char* name, int years) {
    std::vector<std::size_t> lengths = {129, 128, 129};
    lengths.insert(lengths.end(), static_cast<std::size_t>(years), 128);
    lengths.push_back(129);
    part(name, lengths);
  }

  std::vector<std::string> records_;
  std::size_t next_ = 0;
  std::size_t sectionStarts_ = 0;
};

void checkFrame(const std::string& report, const std::vector<int>& stationYears,
                int runoffYears) {
  FrameCheck frame(report);
  for (int years : stationYears) frame.stationBlock(years);
  frame.areaRainfall(stationYears.back());
  frame.modifiedRainfall(runoffYears);
  frame.inletDischarge(runoffYears);
  frame.runoffDischarge(runoffYears);
  frame.end();
}

// three_stations.dat: a watershed of 250 km² with three gauges in the slots
// 7, 2 and 10 (120.5, 85.25 and 44.25 km²), three years each, coefficient
// 0.25. The first block's continuation flag is a blank line (read as 0);
// January 1991 of the third gauge is a blank field (read as 0), which puts
// that month's area rainfall (2.23 mm) below 3 mm, where January gets no E.
//
// Worked by hand from the input (and by an exact model of the arithmetic,
// outside this repository, that reproduced the whole file byte for byte):
//   area rainfall January 1990: (20 × 120.5 + 25 × 85.25 + 18 × 44.25) / 250
//     = 21.351, printed 21.35; July 1990: 100820 / 250 = 403.28.
//   E January 1990: 0.051064 × 21.351 − 2.553192 = −1.4629, printed −1.46;
//     April 1990 (A = 80.82): 0.04902 × 80.82 + 5 = 8.96.
//   height July 1990 (E = 0): √(403.28² + (138.6 × 0.25 + 10.2)²) − 34.65
//     = √(162634.76 + 2011.52) − 34.65 = 371.12.
//   discharge July 1990: 371.12 × 250 × 1000 / (31 × 86400) = 34.64 m³/s.
//   MONTH July: TOTAL 85.73 / 3 = 28.577 m³/s, × 31 × 86400 / 10^6 = 76.54.
TEST(GoldenReport, ThreeStationsThreeYears) {
  TempDir dir;
  dir.write("THREE.DAT", dataFile("three_stations.dat"));

  const ProgramResult result = runProgram(dir, "THREE.DAT\nTHREE.OUT\n");

  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.error, "");
  // 북 BA CF, 남 B3 B2
  EXPECT_EQ(result.output,
            completeRunConsole({"NORTH RIDGE \xBA\xCF", "VALLEY FLOOR",
                                "SOUTH SLOPE \xB3\xB2"}));
  const std::string report = dir.read("THREE.OUT");
  EXPECT_EQ(report, dataFile("three_stations.out"));
  checkFrame(report, {3, 3, 3}, 3);
}

// The bundled example: five gauges of the Hantan River, 1981 to 1992,
// coefficient 0.35 (examples/README.md). Checked by hand, among others:
//   discharge January 1981: 11.05 mm × 2443.7 km² × 1000 / (31 × 86400)
//     = 10.08 m³/s; MONTH January: 11.706 m³/s × 2.6784 = 31.35.
//   the runoff height of every month lies below its area rainfall except
//   in four dry months: January 1983 and December 1988 and 1989, with less
//   than 10 mm of rain, where the formula's floor of about 10 mm lies above
//   the rain, and October 1982 (16.50 mm), where E adds 5.84 mm.
TEST(GoldenReport, HantanExample) {
  TempDir dir;
  dir.write("hantan.dat", exampleFile("hantan.dat"));

  const ProgramResult result = runProgram(dir, "hantan.dat\nhantan.out\n");

  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.error, "");
  // 철원 C3 B6 BF F8, 동송 B5 BF BC DB, 전곡 C0 FC B0 EE, 연천 BF AC C3 B5
  EXPECT_EQ(
      result.output,
      completeRunConsole(
          {"CHEORWON \xC3\xB6\xBF\xF8", "DONGSONG \xB5\xBF\xBC\xDB", "GIMHWA",
           "JEONGOK \xC0\xFC\xB0\xEE", "YEONCHEON \xBF\xAC\xC3\xB5"}));
  const std::string report = dir.read("hantan.out");
  EXPECT_EQ(report, exampleFile("hantan.out"));
  checkFrame(report, {12, 12, 12, 12, 12}, 12);
}

// The largest input the program takes: ten station blocks of 30 years and
// a closing count of 30 (written by examples/make_example.py).
TEST(GoldenReport, LargestInputRunsToTheEnd) {
  TempDir dir;
  dir.write("largest.dat", dataFile("largest.dat"));

  const ProgramResult result = runProgram(dir, "largest.dat\nlargest.out\n");

  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.error, "");
  const std::string report = dir.read("largest.out");
  // Ten blocks of 5 + 11 + 34 records, then 11 + 34, 12 + 34, 12 + 34 and
  // 13 + 34 + 6.
  EXPECT_EQ(FrameCheck(report).recordCount(), 690u);
  checkFrame(report, std::vector<int>(10, 30), 30);
}

}  // namespace
}  // namespace kajiyama::testing
