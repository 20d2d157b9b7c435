// Whole runs of the built program on small input data files: how the file is
// read block by block, what the station sections and the area-rainfall table
// print, and how the run ends when the file is short, holds a field that
// can't be read, or holds a value the run can't use.
//
// Every fixture is an input data file written here; each expectation is the
// whole of standard output, standard error and the exit status, and either
// the whole report file or each of its pages (the report is split at its
// form-feed records and every page named is compared whole).
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/expected_console.h"
#include "support/expected_report.h"
#include "support/program_run.h"

namespace kajiyama::testing {
namespace {

const std::string ANSWERS = "A.DAT\nA.OUT\n";

// ---------------------------------------------------------------------------
// Input data file records.

std::string lines(const std::vector<std::string>& records) {
  std::string file;
  for (const std::string& record : records) file += record + "\n";
  return file;
}

// I5 and F10.x: a record of two right-justified fields.
std::string countAndArea(std::string_view count, std::string_view area) {
  return rightJustified(count, 5) + rightJustified(area, 10);
}

// A year row (10X,A5,12F6.1): ten unread bytes, the label, the months.
std::string yearRow(std::string_view label,
                    const std::vector<std::string>& months) {
  std::string row = blanks(10) + padded(label, 5);
  for (const std::string& month : months) row += rightJustified(month, 6);
  return row;
}
std::string yearRowOf(std::string_view label, std::string_view everyMonth) {
  return yearRow(label, std::vector<std::string>(12, std::string(everyMonth)));
}

// ---------------------------------------------------------------------------
// Console and standard error bytes.

// A failure stop after the progress lines: the exit ends the pending line.
std::string failedRunOutput(const std::vector<std::string>& stationNames) {
  if (stationNames.empty()) return consoleStart();
  return consoleStart() + progressLines(stationNames) + CRLF;
}

std::string readFailure(std::string_view number, std::string_view message) {
  return runTimeError(number, "READ", "A.DAT", message);
}

std::string inputErrorAt(int line, std::string_view message) {
  return inputError("A.DAT", line, message);
}

// ---------------------------------------------------------------------------
// Report bytes.

// The modified-rainfall row of a year whose area rainfall is 0 in every
// month: E is 5 in April, 6 in September, 7 in October, 0 elsewhere.
std::string zeroRainModifiedRow(std::string_view label5) {
  return dataRow(label5, {".00", ".00", ".00", "5.00", ".00", ".00", ".00",
                          ".00", "6.00", "7.00", ".00", ".00", "18.00"});
}

// Runs the program on `input` with an old report file in place.
const std::string OLD_REPORT = "an old report, 29 bytes long\n";

struct FileRun {
  ProgramResult result;
  std::string report;
  std::vector<std::string> pages;
};

FileRun runOn(std::string_view input) {
  TempDir dir;
  dir.write("A.DAT", input);
  dir.write("A.OUT", OLD_REPORT);
  FileRun run;
  run.result = runProgram(dir, ANSWERS);
  run.report = dir.read("A.OUT");
  run.pages = pagesOf(run.report);
  return run;
}

// ---------------------------------------------------------------------------
// A watershed with one station block of one year; the station covers the
// whole watershed, so the area rainfall is the station's rainfall.

std::vector<std::string> oneBlockRecords() {
  return {"HAN RIVER",
          countAndArea("1", "100.000"),
          "STATION ONE OF THE HAN",
          "    1",
          "SEOUL",
          countAndArea("1", "100.000"),
          yearRow("1990", {"12.5", "30.0", "45.5", "80.0", "120.0", "250.0",
                           "400.0", "300.0", "150.0", "60.0", "35.0", "20.0"}),
          "1",
          countAndArea("1", "0.50000")};
}

// 12.5 + 30 + 45.5 + ... + 20 = 1503, every partial sum exact.
const std::string ONE_BLOCK_ROW = dataRow(
    "1990 ", {"12.50", "30.00", "45.50", "80.00", "120.00", "250.00", "400.00",
              "300.00", "150.00", "60.00", "35.00", "20.00", "1503.00"});

const std::string ONE_BLOCK_STATION_PAGE =
    stationPage("STATION ONE OF THE HAN", "SEOUL", " 100.00", ONE_BLOCK_ROW);
const std::string ONE_BLOCK_AREA_PAGE =
    areaRainPage("HAN RIVER", " 100.00", ONE_BLOCK_ROW);

// The same file with LF and CR LF line ends, and without a line end after
// its last record: a CR ends every field that reaches it, and a last line
// without its line end is still a whole record, so every form gives the
// same run and the same report.
TEST(StationInputTest, OneBlockReadsAlikeWithEveryLineEnd) {
  const std::vector<std::string> records = oneBlockRecords();
  std::string crlf;
  for (const std::string& r : records) crlf += r + "\r\n";
  const std::string lf = lines(records);
  const std::string others[] = {crlf, lf.substr(0, lf.size() - 1),
                                crlf.substr(0, crlf.size() - 2)};

  const FileRun reference = runOn(lf);
  EXPECT_EQ(reference.result.output, completeRunOutput({padded("SEOUL", 40)}));
  EXPECT_EQ(reference.result.error, "");
  EXPECT_EQ(reference.result.status, 0);
  ASSERT_EQ(reference.pages.size(), 5u);  // station, area, E, inlet, runoff
  EXPECT_EQ(reference.pages[0], ONE_BLOCK_STATION_PAGE);
  EXPECT_EQ(reference.pages[1], ONE_BLOCK_AREA_PAGE);

  for (const std::string& input : others) {
    SCOPED_TRACE(::testing::PrintToString(input));
    const FileRun run = runOn(input);
    EXPECT_EQ(run.result.output, reference.result.output);
    EXPECT_EQ(run.result.error, "");
    EXPECT_EQ(run.result.status, 0);
    EXPECT_EQ(run.report, reference.report);
  }
}

// Three stations of 20, 30 and 50 km² in a watershed of 100 km², two years
// each. The area rainfall is 0.2 r1 + 0.3 r2 + 0.5 r3 (each term rounded
// once to single, then summed unrounded); every result has at most two
// decimals, so each field prints that exact decimal:
//   1990, month m: 0.2·10 + 0.3·20 + 0.5·10m = 8 + 5m: 13, 18, ..., 68,
//         total 12·8 + 5·78 = 486;
//   1991: 0.2·50.5 + 0.3·33.3 + 0.5·0 = 10.1 + 9.99 = 20.09, total 241.08.
TEST(StationInputTest, SeveralBlocksEachPrintTheirSectionThenTheAreaTable) {
  std::vector<std::string> months1990(12);
  for (int m = 1; m <= 12; ++m)
    months1990[m - 1] = std::to_string(10 * m) + ".0";
  const std::string input =
      lines({"HAN RIVER", countAndArea("1", "100.000"),
             // block 1
             "FIRST GAUGE", "    1", "SEOUL", countAndArea("2", "20.000"),
             yearRowOf("1990", "10.0"), yearRowOf("1991", "50.5"), "0",
             // block 2
             "SECOND GAUGE", "    2", "SUWON", countAndArea("2", "30.000"),
             yearRowOf("1990", "20.0"), yearRowOf("1991", "33.3"), "0",
             // block 3, the last
             "THIRD GAUGE", "    3", "ICHEON", countAndArea("2", "50.000"),
             yearRow("1990", months1990), yearRowOf("1991", ".0"), "1",
             countAndArea("2", "0.50000")});

  const FileRun run = runOn(input);
  EXPECT_EQ(run.result.output,
            completeRunOutput({padded("SEOUL", 40), padded("SUWON", 40),
                               padded("ICHEON", 40)}));
  EXPECT_EQ(run.result.error, "");
  EXPECT_EQ(run.result.status, 0);
  ASSERT_EQ(run.pages.size(), 7u);
  EXPECT_EQ(run.pages[0],
            stationPage("FIRST GAUGE", "SEOUL", "  20.00",
                        dataRowOf("1990 ", "10.00", "120.00") +
                            dataRowOf("1991 ", "50.50", "606.00")));
  EXPECT_EQ(run.pages[1],
            stationPage("SECOND GAUGE", "SUWON", "  30.00",
                        dataRowOf("1990 ", "20.00", "240.00") +
                            dataRowOf("1991 ", "33.30", "399.60")));
  EXPECT_EQ(
      run.pages[2],
      stationPage("THIRD GAUGE", "ICHEON", "  50.00",
                  dataRow("1990 ", {"10.00", "20.00", "30.00", "40.00", "50.00",
                                    "60.00", "70.00", "80.00", "90.00",
                                    "100.00", "110.00", "120.00", "780.00"}) +
                      dataRowOf("1991 ", ".00", ".00")));
  EXPECT_EQ(run.pages[3],
            areaRainPage(
                "HAN RIVER", " 100.00",
                dataRow("1990 ", {"13.00", "18.00", "23.00", "28.00", "33.00",
                                  "38.00", "43.00", "48.00", "53.00", "58.00",
                                  "63.00", "68.00", "486.00"}) +
                    dataRowOf("1991 ", "20.09", "241.08")));
}

// A blank continuation flag reads as 0: another block follows. A flag of 9
// ends the blocks like 1 does.
TEST(StationInputTest, BlankContinuationFlagReadsAsZero) {
  for (const std::string flag : {"", " "}) {
    SCOPED_TRACE("flag record \"" + flag + "\"");
    const std::string input = lines(
        {"HAN RIVER", countAndArea("1", "100.000"), "FIRST GAUGE", "    1",
         "SEOUL", countAndArea("1", "50.000"), yearRowOf("1990", "10.0"), flag,
         "SECOND GAUGE", "    2", "SUWON", countAndArea("1", "50.000"),
         yearRowOf("1990", "30.0"), "9", countAndArea("1", "0.50000")});

    const FileRun run = runOn(input);
    EXPECT_EQ(run.result.output,
              completeRunOutput({padded("SEOUL", 40), padded("SUWON", 40)}));
    EXPECT_EQ(run.result.error, "");
    EXPECT_EQ(run.result.status, 0);
    ASSERT_EQ(run.pages.size(), 6u);
    EXPECT_EQ(run.pages[0], stationPage("FIRST GAUGE", "SEOUL", "  50.00",
                                        dataRowOf("1990 ", "10.00", "120.00")));
    EXPECT_EQ(run.pages[1], stationPage("SECOND GAUGE", "SUWON", "  50.00",
                                        dataRowOf("1990 ", "30.00", "360.00")));
    // 0.5·10 + 0.5·30 = 20 in every month.
    EXPECT_EQ(run.pages[2],
              areaRainPage("HAN RIVER", " 100.00",
                           dataRowOf("1990 ", "20.00", "240.00")));
  }
}

// A last block without year rows (count 0, or below 1): its page has the
// column header directly followed by the double rule, and the area-rainfall
// table, which takes the last block's count, has no row either. The closing
// count of 1 then takes the runoff stages to row 1, whose area rainfall was
// never summed and is 0, under the label block 1 left there.
TEST(StationInputTest, BlockWithoutYearRows) {
  for (const std::string count : {"0", "-2"}) {
    SCOPED_TRACE("year count " + count);
    const std::string input = lines(
        {"HAN RIVER", countAndArea("1", "100.000"), "FIRST GAUGE", "    1",
         "SEOUL", countAndArea("1", "50.000"), yearRowOf("1990", "10.0"), "0",
         "SECOND GAUGE", "    2", "SUWON", countAndArea(count, "50.000"), "1",
         countAndArea("1", "0.50000")});

    const FileRun run = runOn(input);
    EXPECT_EQ(run.result.output,
              completeRunOutput({padded("SEOUL", 40), padded("SUWON", 40)}));
    EXPECT_EQ(run.result.error, "");
    EXPECT_EQ(run.result.status, 0);
    ASSERT_EQ(run.pages.size(), 6u);
    EXPECT_EQ(run.pages[0], stationPage("FIRST GAUGE", "SEOUL", "  50.00",
                                        dataRowOf("1990 ", "10.00", "120.00")));
    EXPECT_EQ(run.pages[1],
              stationPage("SECOND GAUGE", "SUWON", "  50.00", ""));
    EXPECT_EQ(run.pages[2], areaRainPage("HAN RIVER", " 100.00", ""));
    EXPECT_EQ(run.pages[3], modifiedRainPage("HAN RIVER", " 100.00",
                                             zeroRainModifiedRow("1990 ")));
  }
}

// Two blocks with station number 3, then station 5 with two years, in a
// watershed of 100 km² (40 and 60 km²; every product and quotient is exact):
//   ALPHA (slot 3): 1990 10 mm, 1991 15 mm in every month  -> 4 and 6 mm
//   BETA  (slot 3): 1995 20 mm                              -> 8 mm, row 1
//   GAMMA (slot 5): 2000 30 mm, 2001 40 mm                  -> 18 and 24 mm
// BETA replaces ALPHA's row 1 only, so the area rainfall is 8 + 18 = 26 in
// the first year and 6 + 24 = 30 in the second, under GAMMA's labels.
TEST(StationInputTest, SameStationNumberReplacesOnlyTheLaterBlocksRows) {
  const std::string input = lines({"HAN RIVER",
                                   countAndArea("1", "100.000"),
                                   "GAUGE A",
                                   "    3",
                                   "ALPHA",
                                   countAndArea("2", "40.000"),
                                   yearRowOf("1990", "10.0"),
                                   yearRowOf("1991", "15.0"),
                                   "0",
                                   "GAUGE B",
                                   "    3",
                                   "BETA",
                                   countAndArea("1", "40.000"),
                                   yearRowOf("1995", "20.0"),
                                   "0",
                                   "GAUGE C",
                                   "    5",
                                   "GAMMA",
                                   countAndArea("2", "60.000"),
                                   yearRowOf("2000", "30.0"),
                                   yearRowOf("2001", "40.0"),
                                   "1",
                                   countAndArea("2", "0.50000")});

  const FileRun run = runOn(input);
  EXPECT_EQ(run.result.output,
            completeRunOutput({padded("ALPHA", 40), padded("BETA", 40),
                               padded("GAMMA", 40)}));
  EXPECT_EQ(run.result.error, "");
  EXPECT_EQ(run.result.status, 0);
  ASSERT_EQ(run.pages.size(), 7u);
  EXPECT_EQ(run.pages[0],
            stationPage("GAUGE A", "ALPHA", "  40.00",
                        dataRowOf("1990 ", "10.00", "120.00") +
                            dataRowOf("1991 ", "15.00", "180.00")));
  EXPECT_EQ(run.pages[1], stationPage("GAUGE B", "BETA", "  40.00",
                                      dataRowOf("1995 ", "20.00", "240.00")));
  EXPECT_EQ(run.pages[2],
            stationPage("GAUGE C", "GAMMA", "  60.00",
                        dataRowOf("2000 ", "30.00", "360.00") +
                            dataRowOf("2001 ", "40.00", "480.00")));
  EXPECT_EQ(run.pages[3],
            areaRainPage("HAN RIVER", " 100.00",
                         dataRowOf("2000 ", "26.00", "312.00") +
                             dataRowOf("2001 ", "30.00", "360.00")));
}

// A later block with fewer years than an earlier one (50 km² each of 100):
//   NORTH (slot 1): 1990 400, 1991 500, 1992 30 mm in every month
//   SOUTH (slot 2): 2000 600, 2001 700 mm
// SOUTH's page and the area table stop at its own two rows, under its
// labels: 200 + 300 = 500 and 250 + 350 = 600 mm. The closing count of 3
// takes the runoff stages one row further: there the label is still NORTH's
// 1992, and the area rainfall, never summed above the last block's count,
// is 0. (Area rainfall of 500 and 600 mm lies above every range of the
// modified-rainfall rule, so E is 0 in those rows.)
TEST(StationInputTest, LaterBlockWithFewerYearsLeavesTheRowsAbove) {
  const std::string input =
      lines({"HAN RIVER", countAndArea("1", "100.000"), "GAUGE N", "    1",
             "NORTH", countAndArea("3", "50.000"), yearRowOf("1990", "400.0"),
             yearRowOf("1991", "500.0"), yearRowOf("1992", "30.0"), "0",
             "GAUGE S", "    2", "SOUTH", countAndArea("2", "50.000"),
             yearRowOf("2000", "600.0"), yearRowOf("2001", "700.0"), "1",
             countAndArea("3", "0.50000")});

  const FileRun run = runOn(input);
  EXPECT_EQ(run.result.output,
            completeRunOutput({padded("NORTH", 40), padded("SOUTH", 40)}));
  EXPECT_EQ(run.result.error, "");
  EXPECT_EQ(run.result.status, 0);
  ASSERT_EQ(run.pages.size(), 6u);
  EXPECT_EQ(run.pages[0],
            stationPage("GAUGE N", "NORTH", "  50.00",
                        dataRowOf("1990 ", "400.00", "4800.00") +
                            dataRowOf("1991 ", "500.00", "6000.00") +
                            dataRowOf("1992 ", "30.00", "360.00")));
  EXPECT_EQ(run.pages[1],
            stationPage("GAUGE S", "SOUTH", "  50.00",
                        dataRowOf("2000 ", "600.00", "7200.00") +
                            dataRowOf("2001 ", "700.00", "8400.00")));
  EXPECT_EQ(run.pages[2],
            areaRainPage("HAN RIVER", " 100.00",
                         dataRowOf("2000 ", "500.00", "6000.00") +
                             dataRowOf("2001 ", "600.00", "7200.00")));
  EXPECT_EQ(run.pages[3],
            modifiedRainPage("HAN RIVER", " 100.00",
                             dataRowOf("2000 ", ".00", ".00") +
                                 dataRowOf("2001 ", ".00", ".00") +
                                 zeroRainModifiedRow("1992 ")));
}

// The closing count (2) above the last block's (1): the area table keeps
// one row, the runoff stages take two. Row 2's label was never read and
// still holds the zero bytes of the run's start; its area rainfall is 0.
TEST(StationInputTest, ClosingCountDiffersFromTheLastBlocks) {
  const std::string input =
      lines({"HAN RIVER", countAndArea("1", "100.000"), "GAUGE", "    1",
             "SEOUL", countAndArea("1", "100.000"), yearRowOf("1990", "500.0"),
             "1", countAndArea("2", "0.50000")});

  const FileRun run = runOn(input);
  EXPECT_EQ(run.result.output, completeRunOutput({padded("SEOUL", 40)}));
  EXPECT_EQ(run.result.error, "");
  EXPECT_EQ(run.result.status, 0);
  ASSERT_EQ(run.pages.size(), 5u);
  EXPECT_EQ(run.pages[1],
            areaRainPage("HAN RIVER", " 100.00",
                         dataRowOf("1990 ", "500.00", "6000.00")));
  EXPECT_EQ(run.pages[2],
            modifiedRainPage("HAN RIVER", " 100.00",
                             dataRowOf("1990 ", ".00", ".00") +
                                 zeroRainModifiedRow(std::string(5, '\0'))));
}

// 30 years, the most a block and the closing record may give, are read and
// printed like any other count.
TEST(StationInputTest, ThirtyYearsAreTheLimitAndAllowed) {
  std::vector<std::string> records = {
      "HAN RIVER", countAndArea("1", "100.000"), "GAUGE", "    1",
      "SEOUL",     countAndArea("30", "100.000")};
  std::string rows;
  for (int year = 1961; year <= 1990; ++year) {
    records.push_back(yearRowOf(std::to_string(year), "10.0"));
    rows += dataRowOf(std::to_string(year) + " ", "10.00", "120.00");
  }
  records.push_back("1");
  records.push_back(countAndArea("30", "0.50000"));

  const FileRun run = runOn(lines(records));
  EXPECT_EQ(run.result.output, completeRunOutput({padded("SEOUL", 40)}));
  EXPECT_EQ(run.result.error, "");
  EXPECT_EQ(run.result.status, 0);
  ASSERT_EQ(run.pages.size(), 5u);
  EXPECT_EQ(run.pages[0], stationPage("GAUGE", "SEOUL", " 100.00", rows));
  EXPECT_EQ(run.pages[1], areaRainPage("HAN RIVER", " 100.00", rows));
}

// Year rows shorter than their layout: months after the record's end read
// as 0; an empty record gives a blank label and twelve zeros; a row with the
// label alone, twelve zeros.
TEST(StationInputTest, ShortYearRowsReadMissingMonthsAsZero) {
  const std::string input = lines(
      {"HAN RIVER", countAndArea("1", "100.000"), "GAUGE", "    1", "SEOUL",
       countAndArea("3", "100.000"), yearRow("1990", {"12.5", "30.0"}), "",
       yearRow("1992", {}), "1", countAndArea("1", "0.50000")});

  const FileRun run = runOn(input);
  EXPECT_EQ(run.result.output, completeRunOutput({padded("SEOUL", 40)}));
  EXPECT_EQ(run.result.error, "");
  EXPECT_EQ(run.result.status, 0);
  const std::string rows =
      dataRow("1990 ", {"12.50", "30.00", ".00", ".00", ".00", ".00", ".00",
                        ".00", ".00", ".00", ".00", ".00", "42.50"}) +
      dataRowOf(blanks(5), ".00", ".00") + dataRowOf("1992 ", ".00", ".00");
  ASSERT_EQ(run.pages.size(), 5u);
  EXPECT_EQ(run.pages[0], stationPage("GAUGE", "SEOUL", " 100.00", rows));
  EXPECT_EQ(run.pages[1], areaRainPage("HAN RIVER", " 100.00", rows));
}

// An EUC-KR station name whose 40th byte is the first byte of a character:
// "A" and twenty times 한 (C7 D1). A40 keeps "A", nineteen 한 and the lone
// byte C7; the progress line and the name line print those 40 bytes.
TEST(StationInputTest, StationNameCutInsideATwoByteCharacter) {
  std::string name = "A";
  for (int i = 0; i < 20; ++i) name += "\xC7\xD1";
  const std::string kept = name.substr(0, 40);
  ASSERT_EQ(kept.back(), '\xC7');
  const std::string input =
      lines({"HAN RIVER", countAndArea("1", "100.000"), "GAUGE", "    1", name,
             countAndArea("1", "100.000"), yearRowOf("1990", "10.0"), "1",
             countAndArea("1", "0.50000")});

  const FileRun run = runOn(input);
  EXPECT_EQ(run.result.output, completeRunOutput({kept}));
  EXPECT_EQ(run.result.error, "");
  EXPECT_EQ(run.result.status, 0);
  ASSERT_EQ(run.pages.size(), 5u);
  EXPECT_EQ(run.pages[0], stationPage("GAUGE", kept, " 100.00",
                                      dataRowOf("1990 ", "10.00", "120.00")));
}

// ---------------------------------------------------------------------------
// Ends of the run on a faulty input data file. Each case starts with an old
// report file in place: a run that stops before its first report record
// leaves it as it was; otherwise the report holds exactly the records
// written before the stop.

struct StopCase {
  const char* what;
  std::vector<std::string> records;   // the input data file, LF line ends
  std::string report;                 // the whole report file after the run
  std::vector<std::string> progress;  // station names shown before the stop
  std::string error;                  // standard error
};

// The one-block file (lines 1 to 9) with line `line` replaced.
std::vector<std::string> oneBlockWith(int line, std::string replacement) {
  std::vector<std::string> records = oneBlockRecords();
  records[line - 1] = std::move(replacement);
  return records;
}
std::vector<std::string> firstLines(int count) {
  std::vector<std::string> records = oneBlockRecords();
  records.resize(count);
  return records;
}
// The one-block file whose block is followed (flag 0) by a second block.
std::vector<std::string> twoBlocksWith(const std::vector<std::string>& second) {
  std::vector<std::string> records = oneBlockRecords();
  records.resize(7);
  records.push_back("0");
  records.insert(records.end(), second.begin(), second.end());
  return records;
}

const std::string HEADING_BOX = stationHeadingBox("STATION ONE OF THE HAN");
const std::string THROUGH_AREA_TABLE =
    ONE_BLOCK_STATION_PAGE + ONE_BLOCK_AREA_PAGE;
const std::string SEOUL = padded("SEOUL", 40);
// The progress lines shown before the stop.
const std::vector<std::string> NONE = {};
const std::vector<std::string> SEOUL_SHOWN = {SEOUL};

const StopCase STOP_CASES[] = {
    // Fields that can't be read.
    {"letter in the unused integer of record 2",
     oneBlockWith(2, countAndArea("1A", "100.000")), OLD_REPORT, NONE,
     readFailure("F6101", "invalid INTEGER")},
    {"letter in the station number", oneBlockWith(4, "   1A"), HEADING_BOX,
     NONE, readFailure("F6101", "invalid INTEGER")},
    {"letter in the watershed area",
     oneBlockWith(2, countAndArea("1", "1O0.000")), OLD_REPORT, NONE,
     readFailure("F6103", "invalid REAL")},
    {"letter in a month of a year row",
     oneBlockWith(7, yearRow("1990", {"12.5", "3x.0"})), HEADING_BOX, NONE,
     readFailure("F6103", "invalid REAL")},
    {"two radix marks in the station number", oneBlockWith(4, "2#1#1"),
     HEADING_BOX, NONE, readFailure("F6302", "multiple radix specifiers")},
    {"base 37 in the station number", oneBlockWith(4, " 37#1"), HEADING_BOX,
     NONE, readFailure("F6303", "illegal radix specifier")},
    {"two points before any digit in a month",
     oneBlockWith(7, yearRow("1990", {"12.5", "..5"})), HEADING_BOX, NONE,
     readFailure("F6102",
                 "REAL indefinite ( uninitialized or previous error )")},
    {"a month beyond the single range",
     oneBlockWith(7, yearRow("1990", {"12.5", "1.E39"})), HEADING_BOX, NONE,
     readFailure("F6104", "REAL math overflow")},
    {"letter in the closing coefficient",
     oneBlockWith(9, countAndArea("1", "0.5A")), THROUGH_AREA_TABLE,
     SEOUL_SHOWN, readFailure("F6103", "invalid REAL")},

    // The end of the file at a record other than a year row.
    {"empty file: end at record 1", firstLines(0), OLD_REPORT, NONE,
     readFailure("F6501", "end of file encountered")},
    {"end at record 2", firstLines(1), OLD_REPORT, NONE,
     readFailure("F6501", "end of file encountered")},
    {"end at record 3", firstLines(2), OLD_REPORT, NONE,
     readFailure("F6501", "end of file encountered")},
    {"end at record 4", firstLines(3), HEADING_BOX, NONE,
     readFailure("F6501", "end of file encountered")},
    {"end at record 5", firstLines(4), HEADING_BOX, NONE,
     readFailure("F6501", "end of file encountered")},
    {"end at record 6", firstLines(5), HEADING_BOX, NONE,
     readFailure("F6501", "end of file encountered")},
    {"end at record 8, after the year rows", firstLines(7), HEADING_BOX, NONE,
     readFailure("F6501", "end of file encountered")},
    {"end at record 9", firstLines(8), THROUGH_AREA_TABLE, SEOUL_SHOWN,
     readFailure("F6501", "end of file encountered")},
    {"end at record 3 of a second block", twoBlocksWith({}),
     ONE_BLOCK_STATION_PAGE, SEOUL_SHOWN,
     readFailure("F6501", "end of file encountered")},

    // Values the run can't use, each with the line it was read from.
    {"station number 11", oneBlockWith(4, "   11"), HEADING_BOX, NONE,
     inputErrorAt(4, "station number 11 is outside 1 to 10")},
    {"station number -1", oneBlockWith(4, "   -1"), HEADING_BOX, NONE,
     inputErrorAt(4, "station number -1 is outside 1 to 10")},
    {"station number 0 in a second block, line 10",
     twoBlocksWith({"SECOND GAUGE", "    0"}),
     ONE_BLOCK_STATION_PAGE + stationHeadingBox("SECOND GAUGE"), SEOUL_SHOWN,
     inputErrorAt(10, "station number 0 is outside 1 to 10")},
    {"block year count 31", oneBlockWith(6, countAndArea("31", "100.000")),
     HEADING_BOX, NONE,
     inputErrorAt(6, "year count 31 of a station block is above 30")},
    {"closing count 0", oneBlockWith(9, countAndArea("0", "0.50000")),
     THROUGH_AREA_TABLE, SEOUL_SHOWN,
     inputErrorAt(9, "year count 0 of the closing record is outside 1 to 30")},
    {"closing count 31", oneBlockWith(9, countAndArea("31", "0.50000")),
     THROUGH_AREA_TABLE, SEOUL_SHOWN,
     inputErrorAt(9, "year count 31 of the closing record is outside 1 to 30")},
    {"closing count -5", oneBlockWith(9, countAndArea("-5", "0.50000")),
     THROUGH_AREA_TABLE, SEOUL_SHOWN,
     inputErrorAt(9, "year count -5 of the closing record is outside 1 to 30")},
};

TEST(StationInputTest, FaultyFileStopsTheRunKeepingTheReportSoFar) {
  for (const StopCase& c : STOP_CASES) {
    SCOPED_TRACE(c.what);
    const FileRun run = runOn(lines(c.records));
    EXPECT_EQ(run.result.output, failedRunOutput(c.progress));
    EXPECT_EQ(run.result.error, c.error);
    EXPECT_EQ(run.result.status, 1);
    EXPECT_EQ(run.report, c.report);
  }
}

// The file ends where a year row is due. The run stops at once with its
// stop line and without the closing banner, no progress line for that
// block, the report ending with its heading box; the run has failed.
TEST(StationInputTest, FileEndingInsideTheYearRowsStopsTheRun) {
  // Block 2 announces 3 years and the file ends after the first: year row 2
  // was due at line 14.
  const FileRun second = runOn(lines(
      twoBlocksWith({"SECOND GAUGE", "    2", "SUWON",
                     countAndArea("3", "50.000"), yearRowOf("1990", "10.0")})));
  EXPECT_EQ(second.result.output,
            consoleStart() + progressLines({SEOUL}) + STOP_AFTER_PENDING_LINE);
  EXPECT_EQ(second.result.error,
            inputErrorAt(14, "the file ends before year row 2 of 3"));
  EXPECT_EQ(second.result.status, 1);
  EXPECT_EQ(second.report,
            ONE_BLOCK_STATION_PAGE + stationHeadingBox("SECOND GAUGE"));

  // The first block's only year row is missing (line 7). No console line is
  // pending after the second answer, so the stop line follows the prompt.
  const FileRun first = runOn(lines(firstLines(6)));
  EXPECT_EQ(first.result.output, consoleStart() + STOP_LINE);
  EXPECT_EQ(first.result.error,
            inputErrorAt(7, "the file ends before year row 1 of 1"));
  EXPECT_EQ(first.result.status, 1);
  EXPECT_EQ(first.report, HEADING_BOX);
}

}  // namespace
}  // namespace kajiyama::testing
