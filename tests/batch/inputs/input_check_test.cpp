// The findings of `check` for the small fixture with one slip each, and
// that its errors are exactly the inputs the run fails on.
#include "batch/inputs/input_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "batch/support/input_fixture.h"
#include "support/program_run.h"

namespace kajiyama::testing {
namespace {

using batch::checkInput;
using batch::checkStatus;

// A finding as check prints it, without its line end.
std::string formatFinding(const batch::Diagnostic& finding) {
  std::string line = batch::formatDiagnostic(finding);
  // The last byte is the line feed that formatDiagnostic ends its text with, so one pop_back is
  // enough and the expected findings are written without it. The step counts on a text that is
  // never empty.
  line.pop_back();
  return line;
}

// The UTF-8 and the EUC-KR bytes of 관측소.
const std::string UTF8_NAME = "\xEA\xB4\x80\xEC\xB8\xA1\xEC\x86\x8C";
// Behind 39 letters its first byte takes column 40 and its second falls outside the 40-byte name
// field, which makes the cut name of one case. In a numeric field the two bytes are quoted back in
// hexadecimal.
const std::string EUC_KR_GWAN = "\xB0\xFC";  // 관

// The replaced month goes in as text, not as a number, so a case can write `30,0`, `2a.0` or
// `1600.`. `label` is free in spite of the function's name: some cases pass 2002 or 2003.
std::string row2001(const std::string& code, const std::string& label,
                    int month, const std::string& value) {
  std::vector<std::string> months;
  // Month m gets 10 times m, from 10.0 to 120.0. These values have their decimal point and lie
  // within 0 to 1500 mm, so a finding on the row comes from the replaced month, the code or the
  // label.
  for (int m = 1; m <= 12; ++m) months.push_back(std::to_string(10 * m) + ".0");
  // `month` counts from 1 to 12: month 3 replaces element 2. The index isn't checked, and month 0
  // would become a huge unsigned index outside the vector.
  months[static_cast<std::size_t>(month - 1)] = value;
  return yearRowOf(code, label, months);
}

// One way to change the fixture and what check must say of it. An entry serves three tests, on LF
// bytes, on CRLF bytes and on a real run, so its findings may not depend on the line end and their
// severities must agree with the run's exit status.
struct CheckCase {
  const char* name;
  std::map<int, std::optional<std::string>> changes;
  // Compared as a whole list, so order counts as well as text; within an entry the places ascend
  // by line, then by column. An empty list says that check has to stay silent, as with 1500 mm
  // exactly or station areas within one percent.
  std::vector<std::string> findings;
};

// Shown by its name in the test's name.
void PrintTo(const CheckCase& c, std::ostream* out) { *out << c.name; }

// Month m of a year row begins at column 16 + 6 * (m - 1): month 3 at 28, month 7 at 52. A field
// without a point is divided by ten for each implied decimal: the area `150` with three reads
// 0.150, the K `35` with five 0.00035. The scale is the sum of the station areas over the
// watershed area: 150 + 100 over 300 gives 0.8333, while 150 + 152.9 over 300 is 1.0097 and
// passes.
const std::vector<CheckCase>& checkCases() {
  static const std::vector<CheckCase> cases = {
      {"Clean", {}, {}},
      {"TabInYearRow",
       // Month 1 is "\t 10.0": the TAB is dropped like a blank, but an
       // editor shows it as up to eight columns.
       {{7,
         "ST-01     2001 \t 10.0  20.0  30.0  40.0  50.0  60.0  70.0  80.0"
         "  90.0 100.0 110.0 120.0"}},
       {"in.dat:7:16: warning: a TAB in year row 1 of station block 1: every "
        "field is counted in bytes and a TAB is one byte however wide it "
        "shows, so the fields after it are not where they seem; use blanks"}},
      {"DecimalCommaInRainfall",
       // "  30,0" ends at the comma with "30", no point: 3.0 mm.
       {{7, row2001("ST-01", "2001", 3, "30,0")}},
       {"in.dat:7:28: warning: month 3 of year row 1 of station block 1, "
        "`30`, has no decimal point and reads as 3 mm (1 implied decimal); "
        "write `3.0`",
        "in.dat:7:32: warning: a comma ends month 3 of year row 1 of station "
        "block 1 (it reads as 3) and the next field begins right after it; "
        "write a decimal point and no thousands separator"}},
      {"ThousandsSeparatorInArea",
       // " 1,300.0" in columns 6-15 reads "1": 0.001 km².
       {{2, "    1 1,300.0"}},
       {"in.dat:2:6: warning: the watershed area, `1`, has no decimal point "
        "and reads as 0.001 km\xC2\xB2 (3 implied decimals); write `0.001`",
        "in.dat:2:6: warning: the station areas add up to 300.000 "
        "km\xC2\xB2 and the watershed area is 0.001 km\xC2\xB2: the area "
        "rainfall comes out scaled by 300000",
        "in.dat:2:8: warning: a comma ends the watershed area (it reads as "
        "0.001) and the next field begins right after it; write a decimal "
        "point and no thousands separator"}},
      {"Utf8CodeInFreeColumns",
       // 관측01 is 8 bytes for 6 columns on screen: the label becomes "20"
       // and month 1 "01   1", that is 1.1 mm.
       {{7,
         "\xEA\xB4\x80\xEC\xB8\xA1"
         "01     2001   10.0  20.0  30.0  40.0  50.0  60.0  70.0  80.0  "
         "90.0 100.0 110.0 120.0"}},
       {"in.dat:7:1: warning: byte 0xEA in the free columns 1-10 of a year "
        "row starts UTF-8 text: columns count bytes, and a character of "
        "more bytes than it shows columns moves every field after it",
        "in.dat:7:16: warning: month 1 of year row 1 of station block 1, "
        "`11`, has no decimal point and reads as 1.1 mm (1 implied decimal); "
        "write `1.1`",
        "in.dat:14:11: warning: year `2001` in year row 1 of station block 2 "
        "where station block 1 has `20`: the stations are summed row by row, "
        "whatever the year"}},
      {"EucKrCodeInFreeColumnsIsNoSlip",
       // 철원01 in EUC-KR: 6 bytes for 6 columns.
       {{7,
         "\xC3\xB6\xBF\xF8"
         "01    2001   10.0  20.0  30.0  40.0  50.0  60.0  70.0  80.0  "
         "90.0 100.0 110.0 120.0"}},
       {}},
      {"ByteOfNoTextInFreeColumns",
       {{7,
         "ST\xFF"
         "01     2001   10.0  20.0  30.0  40.0  50.0  60.0  70.0  "
         "80.0  90.0 100.0 110.0 120.0"}},
       {"in.dat:7:3: warning: byte 0xFF in the free columns 1-10 of a year "
        "row is neither ASCII nor EUC-KR text: columns count bytes, and a "
        "character "
        "of more bytes than it shows columns moves every field after it"}},
      {"Utf8StationName",
       {{12, UTF8_NAME}},
       {"in.dat:12:1: warning: the station name of station block 2 is UTF-8, "
        "not EUC-KR: the report shows other characters (convert the file "
        "with `kajiyama-batch convert --from-utf8`)"}},
      {"EucKrNameCutByItsField",
       {{12, std::string(39, 'B') + EUC_KR_GWAN}},
       {"in.dat:12:40: warning: the station name of station block 2 is cut "
        "inside a character at its last column, 40"}},
      {"StationAreaWithoutPoint",
       {{6, "    2      150"}},
       {"in.dat:2:6: warning: the station areas add up to 150.150 km\xC2\xB2 "
        "and the watershed area is 300.000 km\xC2\xB2: the area rainfall "
        "comes out scaled by 0.5005",
        "in.dat:6:6: warning: the station area of station block 1, `150`, has "
        "no decimal point and reads as 0.15 km\xC2\xB2 (3 implied decimals); "
        "write `0.150`"}},
      {"CoefficientWithoutPoint",
       {{17, "    2        35"}},
       {"in.dat:17:6: warning: the watershed coefficient K, `35`, has no "
        "decimal point and reads as 0.00035 (5 implied decimals); write "
        "`0.00035`"}},
      // The brief's K: `35000` is 0.35, and `35000.` would be 35000.
      {"CoefficientWithoutPointReadsAsWritten",
       {{17, "    2     35000"}},
       {"in.dat:17:6: warning: the watershed coefficient K, `35000`, has no "
        "decimal point and reads as 0.35 (5 implied decimals); write "
        "`0.35000`"}},
      // 12345.6 with its point takes seven columns of six.
      {"RainfallWithoutPointThatHasNoRoomForIt",
       {{7, row2001("ST-01", "2001", 1, "123456")}},
       {"in.dat:7:16: warning: month 1 of year row 1 of station block 1, "
        "`123456`, has no decimal point and reads as 12345.6 mm (1 implied "
        "decimal); with a point, that value takes more than the 6 columns of "
        "the field",
        "in.dat:7:16: warning: the rainfall of month 1 of year row 1 of "
        "station block 1 is 12345.6 mm, outside 0 to 1500 mm"}},
      {"RainfallWithoutPoint",
       {{8,
         "ST-01     2002     55  10.5  15.5  20.5  25.5  30.5  35.5  40.5  "
         "45.5  50.5  55.5  60.5"}},
       {"in.dat:8:16: warning: month 1 of year row 2 of station block 1, "
        "`55`, has no decimal point and reads as 5.5 mm (1 implied decimal); "
        "write `5.5`"}},
      {"ZeroWithoutPointIsNoSlip",
       {{8,
         "ST-01     2002      0  10.5  15.5  20.5  25.5  30.5  35.5  40.5  "
         "45.5  50.5  55.5  60.5"}},
       {}},
      {"StationAreasShortOfTheWatershed",
       {{13, "    2   100.000"}},
       {"in.dat:2:6: warning: the station areas add up to 250.000 km\xC2\xB2 "
        "and the watershed area is 300.000 km\xC2\xB2: the area rainfall "
        "comes out scaled by 0.8333"}},
      {"StationAreasWithinOnePercent", {{13, "    2   152.900"}}, {}},
      {"HugeWatershedArea",
       // Areas from 10^7 km² on in four significant digits.
       {{2, "    1    1.0E30"}},
       {"in.dat:2:6: warning: the station areas add up to 300.000 km\xC2\xB2 "
        "and the watershed area is 1e+30 km\xC2\xB2: the area rainfall comes "
        "out scaled by 3e-28"}},
      {"SameStationNumberTwice",
       {{11, "    1"}},
       {"in.dat:11:1: warning: station number 1 is also the number of the "
        "station block at line 4: station block 2's weighted rainfall "
        "replaces the earlier block's in its years, and the earlier station "
        "drops out of the area rainfall there"}},
      {"YearLabelsDifferInARow",
       {{14, row2001("ST-02", "2003", 1, "10.0")}},
       {"in.dat:14:11: warning: year `2003` in year row 1 of station block 2 "
        "where station block 1 has `2001`: the stations are summed row by "
        "row, whatever the year"}},
      {"LastBlockCountBelowTheClosingCount",
       {{13, "    1   150.000"}, {15, std::nullopt}},
       {"in.dat:16:1: warning: the closing record counts 2 years and station "
        "block 2 (line 13) 1 year: the runoff stages run over 2 years and "
        "the area rainfall of the years above 1 is 0"}},
      {"EarlierBlockCountBelowTheClosingCount",
       {{6, "    1   150.000"}, {8, std::nullopt}},
       {"in.dat:16:1: warning: the closing record counts 2 years and station "
        "block 1 (line 6) 1 year: the area rainfall of the years above 1 "
        "lacks this station's share"}},
      {"ClosingCountBelowTheBlocks",
       {{17, "    1   0.35000"}},
       {"in.dat:17:1: warning: the closing record counts 1 year and station "
        "block 1 (line 6) 2 years: this station's years above 1 are left out "
        "of the runoff stages",
        "in.dat:17:1: warning: the closing record counts 1 year and station "
        "block 2 (line 13) 2 years: the runoff stages leave out the years "
        "above 1"}},
      {"RainfallAbove1500",
       {{7, row2001("ST-01", "2001", 7, "1600.")}},
       {"in.dat:7:52: warning: the rainfall of month 7 of year row 1 of "
        "station block 1 is 1600 mm, outside 0 to 1500 mm"}},
      {"RainfallBelowZero",
       {{7, row2001("ST-01", "2001", 1, "-5.0")}},
       {"in.dat:7:16: warning: the rainfall of month 1 of year row 1 of "
        "station block 1 is -5 mm, outside 0 to 1500 mm"}},
      {"RainfallOf1500IsNoSlip",
       {{7, row2001("ST-01", "2001", 7, "1500.")}},
       {}},
      {"CoefficientAbove2",
       {{17, "    2   2.50000"}},
       {"in.dat:17:6: warning: the watershed coefficient K is 2.5, outside 0 "
        "to 2"}},
      {"CoefficientBelow0",
       {{17, "    2  -0.10000"}},
       {"in.dat:17:6: warning: the watershed coefficient K is -0.1, outside 0 "
        "to 2"}},
      {"RecordsAfterTheClosingRecord",
       {{18, ""}, {19, "    3   0.50000"}},
       {"in.dat:19:1: warning: this record and any after it follow the "
        "closing record and are not read"}},
      {"BlankLinesAfterTheClosingRecord", {{18, ""}, {19, "   "}}, {}},

      // What the run fails on.
      {"InvalidReal",
       {{7, row2001("ST-01", "2001", 2, "2a.0")}},
       {"in.dat:7:22: error: F6103 invalid REAL in month 2 of year row 1 of "
        "station block 1: `2a.0`"}},
      {"InvalidInteger",
       {{4, "   x1"}},
       {"in.dat:4:1: error: F6101 invalid INTEGER in the station number of "
        "station block 1: `x1`"}},
      {"RealOverflow",
       {{17, "    2   1.0E39"}},
       {"in.dat:17:6: error: F6104 REAL math overflow in the watershed "
        "coefficient K: `1.0E39`"}},
      {"StationNumberAbove10",
       {{11, "   11"}},
       {"in.dat:11:1: error: station number 11 of station block 2 is outside "
        "1 to 10"}},
      {"StationNumber0",
       {{4, "    0"}},
       {"in.dat:4:1: error: station number 0 of station block 1 is outside 1 "
        "to 10"}},
      {"BlockYearCountAbove30",
       {{6, "   31   150.000"}},
       {"in.dat:6:1: error: year count 31 of station block 1 is above 30"}},
      {"ClosingCount0",
       {{17, "    0   0.35000"}},
       {"in.dat:17:1: error: year count 0 of the closing record is outside 1 "
        "to 30"}},
      {"ClosingCount31",
       {{17, "   31   0.35000"}},
       {"in.dat:17:1: error: year count 31 of the closing record is outside 1 "
        "to 30"}},
      {"EndInsideTheYearRows",
       {{15, std::nullopt}, {16, std::nullopt}, {17, std::nullopt}},
       {"in.dat:15:1: error: the file ends before year row 2 of 2 of station "
        "block 2"}},
      {"EndBeforeTheFlag",
       {{16, std::nullopt}, {17, std::nullopt}},
       {"in.dat:16:1: error: F6501 end of file encountered: the file ends "
        "where the continuation flag record of station block 2 is due"}},
      {"EndBeforeTheClosingRecord",
       {{17, std::nullopt}},
       {"in.dat:17:1: error: F6501 end of file encountered: the file ends "
        "where the closing record is due"}},
      {"FlagRecordLeftOut",
       {{9, std::nullopt}},
       {"in.dat:9:1: error: F6101 invalid INTEGER in the continuation flag of "
        "station block 1: `S`"}},
      // Blocks that hold other year rows than they say: the error stands
      // at the record out of its place and says what was due there, and
      // where the run then stops.
      {"BlankLineAmongTheYearRows",
       // The blank line 8 is year row 2; the 2002 row, line 9, is read as
       // the continuation flag.
       {{7, row2001("ST-01", "2001", 1, "10.0") + "\n"}},
       {"in.dat:8:1: error: a blank line where year row 2 of 2 of station "
        "block 1 is due: the year rows after it are read one line late, and "
        "the year row at line 9 as the continuation flag; the run stops at "
        "line 9: F6101 invalid INTEGER in the continuation flag of station "
        "block 1: `S`"}},
      {"BlankYearRowInItsPlace",
       // The count holds it: a year of 0 mm, and the run goes on.
       {{8, ""}},
       {"in.dat:8:1: warning: year row 2 of station block 1 is blank: it "
        "reads as a year without a label and with 0 mm in every month",
        "in.dat:15:11: warning: year `2002` in year row 2 of station block 2 "
        "where station block 1 has ``: the stations are summed row by row, "
        "whatever the year"}},
      {"YearCountOneShort",
       {{6, "    1   150.000"}},
       {"in.dat:8:1: error: a year row where the continuation flag of "
        "station block 1 is due: the year count at line 6 says 1 year, and "
        "the block has 2 year rows, lines 7 to 8; the run stops here: F6101 "
        "invalid INTEGER in the continuation flag of station block 1: "
        "`S`"}},
      {"YearCountOneShortWithoutStationCodes",
       // Column 1 of the 2002 row is blank, a flag of 0: the run reads the
       // flag as the next block's heading and stops two lines later.
       {{6, "    1   150.000"},
        {7, row2001("", "2001", 1, "10.0")},
        {8, row2001("", "2002", 1, "5.5")}},
       {"in.dat:8:1: error: a year row where the continuation flag of "
        "station block 1 is due: the year count at line 6 says 1 year, and "
        "the block has 2 year rows, lines 7 to 8; the run stops at line 10: "
        "F6101 invalid INTEGER in the station number of station block 2: "
        "`STATI`",
        "in.dat:12:1: error: F6101 invalid INTEGER in the year count of "
        "station block 2: `B`"}},
      {"YearCountOneShortThatTheRunReadsThrough",
       // The 2002 row's code begins with 1, a flag that ends the blocks:
       // the flag at line 16 is read as the closing record, and nothing
       // fails.
       {{13, "    1   150.000"},
        {14, row2001("1", "2001", 1, "10.0")},
        {15, row2001("1", "2002", 1, "5.5")}},
       {"in.dat:15:1: warning: a year row where the continuation flag of "
        "station block 2 is due: the year count at line 13 says 1 year, and "
        "the block has 2 year rows, lines 14 to 15; the records after it are "
        "read as other records than they are",
        "in.dat:16:1: warning: the closing record counts 1 year and station "
        "block 1 (line 6) 2 years: this station's years above 1 are left out "
        "of the runoff stages",
        "in.dat:17:1: warning: this record and any after it follow the "
        "closing record and are not read"}},
      {"YearCountOneOver",
       // The flag, line 16, is year row 3; the closing record's blank first
       // column a flag of 0.
       {{13, "    3   150.000"}},
       {"in.dat:16:1: error: `1`, a continuation flag, where year row 3 of 3 "
        "of station block 2 is due: the year count at line 13 says 3 years, "
        "and the block has 2 year rows, lines 14 to 15; the run stops at "
        "line 18: F6501 end of file encountered: the file ends where the "
        "heading record of station block 3 is due"}},
      {"BlankLineBeforeTheFlag",
       // Read as a flag of 0: another block, whose heading is the flag.
       {{8, row2001("ST-01", "2002", 1, "10.0") + "\n"}},
       {"in.dat:9:1: error: a blank line where the continuation flag of "
        "station block 1 is due: it reads as 0, so another station block "
        "follows, and the flag at line 10 is read as its heading; the run "
        "stops at line 11: F6101 invalid INTEGER in the station number of "
        "station block 2: `STATI`",
        "in.dat:13:1: error: F6101 invalid INTEGER in the year count of "
        "station block 2: `B`"}},

      // A month typed one column right: its last digit is the first of the
      // next month, a winter month's 17.7 read as 117.7 mm.
      {"ColumnShiftIntoTheNextMonth",
       {{6, "    3   150.000"},
        {8, yearRowOf("ST-01", "2002",
                      {"5.5", "10.5", "15.5", "20.5", "25.5", "30.5", "35.5",
                       "40.5", "45.5", "50.5", "   21.", "1 17.7"}) +
                "\n" + row2001("ST-01", "2003", 1, "10.0")}},
       {"in.dat:8:81: warning: month 11 of year row 2 of station block 1 "
        "reads as 21 mm, its decimal point in column 81, 1 column right of "
        "the rows above and below: likely a column shift; in line with them "
        "it reads 21.1 mm, and month 12 reads as 117.7 mm where it would "
        "read 17.7 mm",
        "in.dat:18:1: warning: the closing record counts 2 years and station "
        "block 1 (line 6) 3 years: this station's years above 2 are left out "
        "of the runoff stages"}},
      // A point out of line within the blanks of its own field reads the
      // same: no slip.
      {"PointOutOfLineInItsOwnField",
       {{6, "    3   150.000"},
        {8, yearRowOf("ST-01", "2002",
                      {"5.5", "10.5", "15.5", "20.5", "25.5 ", "30.5", "35.5",
                       "40.5", "45.5", "50.5", "55.5", "60.5"}) +
                "\n" + row2001("ST-01", "2003", 1, "10.0")}},
       {"in.dat:18:1: warning: the closing record counts 2 years and station "
        "block 1 (line 6) 3 years: this station's years above 2 are left out "
        "of the runoff stages"}},
      {"BadRealInTheClosingRecordAfterABlockWithoutYearRows",
       {{6, "   -1   150.000"},
        {7, std::nullopt},
        {8, std::nullopt},
        {17, "    2   0.3x000"}},
       {"in.dat:15:1: warning: the closing record counts 2 years and station "
        "block 1 (line 6) -1 years: the area rainfall of the years above -1 "
        "lacks this station's share",
        "in.dat:15:6: error: F6103 invalid REAL in the watershed coefficient "
        "K: `.3x000`"}},
      {"ZeroWatershedArea",
       {{2, "    1     0.000"}},
       {"in.dat:2:6: error: the watershed area is 0: the Thiessen weights "
        "divide by it and the run stops with a floating-point fault"}},
      {"EucKrInANumericField",
       {{13, "    2   15" + EUC_KR_GWAN + ".0"}},
       {"in.dat:13:6: error: F6103 invalid REAL in the station area of "
        "station block 2: `15\\xB0\\xFC.0`"}},
  };
  return cases;
}

// Checks bytes in memory; "in.dat" is just the name that the findings begin with. It is the same
// for the example files further down, which is why that test adds the real path to its failure
// message.
std::vector<std::string> findingsOf(const std::string& bytes) {
  std::vector<std::string> lines;
  for (const batch::Diagnostic& finding : checkInput(bytes, "in.dat")) {
    lines.push_back(formatFinding(finding));
  }
  return lines;
}

class CheckCaseTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckCaseTest, Findings) {
  // Missing, extra, reordered and reworded findings all fail here, so a change to a message of
  // check needs the same change in the table.
  EXPECT_EQ(findingsOf(fixtureWith(GetParam().changes)), GetParam().findings);
}

// The same findings whatever the line end.
TEST_P(CheckCaseTest, FindingsWithCrLf) {
  // Lines, columns and quoted fields are expected as for LF bytes. So the CR may not be quoted as
  // part of a field, nor make a blank line look filled.
  EXPECT_EQ(findingsOf(fixtureWith(GetParam().changes, "\r\n")),
            GetParam().findings);
}

// check calls an input an error exactly when the run fails on it.
TEST_P(CheckCaseTest, ErrorExactlyWhenTheRunFails) {
  const TempDir dir;
  const std::string bytes = fixtureWith(GetParam().changes);
  dir.write("in.dat", bytes);
  // The text answers the program's two questions in order, each answer ended by a line feed: the
  // file to read, then the file to write.
  const ProgramResult run = runProgram(dir, "in.dat\nout.txt\n");
  // Compares two truths, so both kinds of disagreement fail: an error for an input that runs
  // through, and a failing run that check merely warns of or passes. Warnings count as no error:
  // the area `1,300.0` scales the rainfall by 300000, yet the run has to end with status 0.
  EXPECT_EQ(checkStatus(batch::checkInputFile(dir.file("in.dat"))) ==
                batch::CHECK_ERRORS,
            run.status != 0)
      << "run status " << run.status;
}

// Each entry of checkCases() gives three tests, one for each TEST_P above, named like
// Fixture/CheckCaseTest.Findings/TabInYearRow. A new entry needs no change here.
INSTANTIATE_TEST_SUITE_P(Fixture, CheckCaseTest,
                         ::testing::ValuesIn(checkCases()),
                         [](const ::testing::TestParamInfo<CheckCase>& param) {
                           // GoogleTest accepts letters, digits and underscores in these names and
                           // needs each to be unique, so an entry named with a blank, or like
                           // another one, stops the whole test program.
                           return std::string(param.param.name);
                         });

// The same on fixtures with a few bytes replaced, dropped or put in, drawn
// from those that matter to the record layer.
TEST(CheckTest, ErrorExactlyWhenTheRunFailsOnMutatedFixtures) {
  const std::string base = fixtureWith();
  // 24 bytes: what numbers are made of, what ends a field or a record, `A` and `#`, which no
  // number holds, and the two bytes of an EUC-KR character, which can land singly as half of one.
  const std::string alphabet = " 0123456789.,-+eE\t\r\nA#\xB0\xFC";
  // A fixed start value gives the same mutants in every run, so the mutant number of a failure can
  // be found again. One draw more or less in the loop changes the mutants after it.
  uint32_t state = 20261218;
  const auto next = [&state](uint32_t bound) {
    // A linear congruential step that relies on unsigned overflow wrapping modulo 2^32.
    state = state * 1664525u + 1013904223u;
    // The low bits of such a sequence repeat after few steps, the lowest one simply alternates, so
    // the lower eight are dropped. The result is 0 to bound - 1, and `bound` must not be 0.
    return (state >> 8) % bound;
  };
  const TempDir dir;
  for (int mutant = 0; mutant < 150; ++mutant) {
    std::string bytes = base;
    const uint32_t edits = 1 + next(4);
    for (uint32_t edit = 0; edit < edits; ++edit) {
      // Drawn from the present size, as the edit before may have changed it. `at` is at most size
      // - 1, valid for all three kinds of edit; an inserted byte goes in front of an existing one,
      // never behind the last.
      const std::size_t at = next(static_cast<uint32_t>(bytes.size()));
      // Drawn for a drop too, which doesn't use it, so each edit takes three draws, place, byte
      // and kind, whichever kind comes out.
      const char byte = alphabet[next(static_cast<uint32_t>(alphabet.size()))];
      // 0 drops a byte, 1 puts one in, and 2 and 3 share the default, so about half the edits are
      // replacements. Most replacements leave the later columns in place; a drop or an insertion
      // shifts the rest of the record by one column, and dropping a line feed joins two records.
      switch (next(4)) {
        case 0:
          bytes.erase(at, 1);
          break;
        case 1:
          bytes.insert(at, 1, byte);
          break;
        default:
          bytes[at] = byte;
      }
    }
    dir.write("in.dat", bytes);
    const ProgramResult run = runProgram(dir, "in.dat\nout.txt\n");
    // Each run starts without the output of the one before. The result is ignored, because a run
    // that failed may have left no file to remove.
    std::remove(dir.file("out.txt").c_str());
    // ASSERT ends the test at the first disagreement. The message prints the whole mutant, since
    // the file itself lies in a temporary directory.
    ASSERT_EQ(checkStatus(batch::checkInputFile(dir.file("in.dat"))) ==
                  batch::CHECK_ERRORS,
              run.status != 0)
        << "mutant " << mutant << ", run status " << run.status << ":\n"
        << bytes;
  }
}

// Every field reads, but the run's arithmetic overflows: found by running
// the stages in memory.
TEST(CheckTest, FloatingPointFaultOfTheRun) {
  const TempDir dir;
  // 1.E+38 takes the six columns of a month and is below the largest single-precision number,
  // about 3.4E38, so the field reads without the F6104 that 1.0E39 gives for K. It draws the range
  // warning, and the stages then overflow on it.
  dir.write("rain.dat",
            fixtureWith({{7, row2001("ST-01", "2001", 1, "1.E+38")}}));
  // 1.E-38 is tiny but not 0, so it doesn't get the error for a watershed area of 0. The Thiessen
  // weights divide by it: 150 / 1E-38 is 1.5E40, more than a single can hold.
  dir.write("area.dat", fixtureWith({{2, "    1    1.E-38"}}));
  std::vector<std::string> findings;
  for (const char* file : {"rain.dat", "area.dat"}) {
    for (const batch::Diagnostic& finding :
         batch::checkInputFile(dir.file(file))) {
      // The findings begin with the full path. Cutting the directory's length and one more for the
      // slash leaves `rain.dat:7:16: ...`, which doesn't depend on where the directory is.
      findings.push_back(formatFinding(finding).substr(dir.path().size() + 1));
    }
  }
  // No line and column stand between the file name and `error`: the fault comes out of the stages'
  // arithmetic, not out of one field. In both files it follows the findings that have a place.
  const std::string fault =
      ": error: M6104 floating-point error: overflow in the run's "
      "arithmetic: a number of the file is too large for it, or an area too "
      "small";
  EXPECT_EQ(findings,
            (std::vector<std::string>{
                "rain.dat:7:16: warning: the rainfall of month 1 of year row 1 "
                "of station block 1 is 1e+38 mm, outside 0 to 1500 mm",
                "rain.dat" + fault,
                "area.dat:2:6: warning: the station areas add up to 300.000 "
                "km\xC2\xB2 and the watershed area is 1e-38 km\xC2\xB2: the "
                "area rainfall comes out scaled by 3e+40",
                "area.dat" + fault}));
}

// A path longer than the 80 bytes of a file-name answer is checked, its
// stages run in memory, all the same.
TEST(CheckTest, LongPath) {
  const TempDir dir;
  // The file name alone is 104 bytes, so the path is over 80 wherever the temporary directory is.
  const std::string path = dir.file(std::string(100, 'x') + ".dat");
  writeFile(path, fixtureWith({{17, "    2   2.50000"}}));
  std::vector<std::string> findings;
  for (const batch::Diagnostic& finding : batch::checkInputFile(path)) {
    findings.push_back(formatFinding(finding));
  }
  EXPECT_EQ(findings,
            std::vector<std::string>{
                path + ":17:6: warning: the watershed coefficient K is "
                       "2.5, outside 0 to 2"});
}

TEST(CheckTest, EndBeforeTheSecondRecord) {
  EXPECT_EQ(findingsOf("ONLY A NAME\n"),
            std::vector<std::string>{
                "in.dat:2:1: error: F6501 end of file encountered: the file "
                "ends where the watershed area record (line 2) is due"});
  EXPECT_EQ(findingsOf(""),
            std::vector<std::string>{"in.dat:1:1: error: F6501 end of file "
                                     "encountered: the file ends where the "
                                     "watershed name record (line 1) is due"});
}

// The most severe finding decides the status, wherever it stands: in the last list the error comes
// behind a warning. The braces fill a Diagnostic in order: file, line, column, severity, text.
TEST(CheckTest, StatusOfTheFindings) {
  EXPECT_EQ(checkStatus({}), batch::CHECK_CLEAN);
  EXPECT_EQ(checkStatus({{"a", 1, 1, batch::Severity::kWarning, "w"}}),
            batch::CHECK_WARNINGS);
  EXPECT_EQ(checkStatus({{"a", 1, 1, batch::Severity::kWarning, "w"},
                         {"a", 2, 1, batch::Severity::kError, "e"}}),
            batch::CHECK_ERRORS);
}

TEST(CheckTest, FileThatCantBeRead) {
  const TempDir dir;
  // Without a readable file there is no record to point at, so no line and column follow the path.
  // Indexing [0] needs at least one finding, and the test looks at the first alone.
  EXPECT_EQ(formatFinding(batch::checkInputFile(dir.file("x.dat"))[0]),
            dir.file("x.dat") + ": error: F6416 file not found");
  // A directory exists but can't be read as an input data file, and it gets another code than a
  // missing file: F6414, not F6416.
  EXPECT_EQ(formatFinding(batch::checkInputFile(dir.path())[0]),
            dir.path() + ": error: F6414 access not allowed");
}

TEST(CheckTest, TheExamplesAreClean) {
  // The two macros must expand to string literals, as the compiler joins each to the file name
  // beside it.
  for (const char* file : {KAJIYAMA_EXAMPLES "/hantan.dat",
                           KAJIYAMA_TEST_DATA "/three_stations.dat",
                           KAJIYAMA_TEST_DATA "/largest.dat"}) {
    EXPECT_EQ(findingsOf(readFile(file)), std::vector<std::string>{}) << file;
  }
}

}  // namespace
}  // namespace kajiyama::testing
