// Input data files made by convert: from a UTF-8 file, and from a rainfall
// table, whose values come back unchanged from a run.
#include "batch/inputs/input_convert.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "batch/inputs/csv_table.h"
#include "batch/inputs/input_check.h"
#include "batch/support/batch_process.h"
#include "encoding/euc_kr.h"
#include "support/program_run.h"

namespace kajiyama::testing {
namespace {

using batch::Diagnostic;

// Keeps the line feed at the end of each text, so the expected messages below end in "\n".
std::vector<std::string> formatted(const std::vector<Diagnostic>& messages) {
  std::vector<std::string> lines;
  for (const Diagnostic& message : messages) {
    lines.push_back(batch::formatDiagnostic(message));
  }
  return lines;
}

TEST(FieldTextTest, PointAndFit) {
  struct Case {
    double value;
    int width, decimals;
    const char* text;
    // Says that the text no longer reads back as the value. It stays false for 123456, which
    // doesn't fit at all: the sign of that is the empty text, not this flag.
    bool rounded;
  };
  const Case cases[] = {
      {12.3, 6, 1, "  12.3", false},
      {5, 6, 1, "   5.0", false},
      {0, 6, 1, "   0.0", false},
      {12.25, 6, 1, " 12.25", false},   // 12.2 would read back otherwise
      {1500, 6, 1, "1500.0", false},    // exactly six columns
      {1234.56, 6, 1, "1234.6", true},  // 1234.56 takes seven
      {-4.5, 6, 1, "  -4.5", false},
      {2443.7, 10, 3, "  2443.700", false},
      {0.123456, 10, 3, "  0.123456", false},
      {0.35, 10, 5, "   0.35000", false},
      {123456, 6, 1, "", false},  // the integer part alone takes six
  };
  for (const Case& c : cases) {
    bool rounded = false;
    EXPECT_EQ(batch::fieldText(c.value, c.width, c.decimals, rounded), c.text)
        << c.value;
    EXPECT_EQ(rounded, c.rounded) << c.value;
  }
}

// The three bytes of the mark are gone from the output, and each line keeps its CR LF. The blanks
// are copied one for one, so 6 + 6 bytes become 4 + 6.
TEST(Utf8ToEucKrTest, AlignedByEyeStaysAligned) {
  // "철원" is 6 bytes in UTF-8 and 4 columns on screen; in EUC-KR it is 4
  // bytes, so the label after it stands at column 11 again.
  const std::string utf8 =
      "\xEF\xBB\xBF"                                   // byte order mark
      "\xEC\xB2\xA0\xEC\x9B\x90      1981   17.0\r\n"  // 철원 + 6 blanks
      "HT-01     1982   24.5\r\n";
  std::string euc;
  std::vector<Diagnostic> messages;
  ASSERT_TRUE(batch::utf8ToEucKrFile(utf8, "u.dat", euc, messages));
  EXPECT_EQ(euc,
            "\xC3\xB6\xBF\xF8      1981   17.0\r\n"
            "HT-01     1982   24.5\r\n");
  EXPECT_TRUE(messages.empty());
}

TEST(Utf8ToEucKrTest, CharactersWithoutACode) {
  std::string euc;
  std::vector<Diagnostic> messages;
  // An emoji and a letter of the Latin supplement that KS X 1001 lacks.
  EXPECT_FALSE(batch::utf8ToEucKrFile(
      "A\nB\xF0\x9F\x98\x80 C \xC3\xA9\n\xF0\x9F\x98\x80\n", "u.dat", euc,
      messages));
  EXPECT_EQ(formatted(messages),
            (std::vector<std::string>{
                "u.dat:2:2: error: U+1F600 `\xF0\x9F\x98\x80` has no EUC-KR "
                "code\n",
                "u.dat:2:9: error: U+00E9 `\xC3\xA9` has no EUC-KR code\n",
                "u.dat:3:1: error: U+1F600 `\xF0\x9F\x98\x80` has no EUC-KR "
                "code\n"}));
}

// An EUC-KR file: 철 is C3 B6, which reads as the UTF-8 of ö; 원 is BF F8,
// which UTF-8 can't start with. The first byte that is not UTF-8 is the
// one error.
TEST(Utf8ToEucKrTest, AFileThatIsEucKrAlready) {
  std::string euc;
  std::vector<Diagnostic> messages;
  EXPECT_FALSE(
      batch::utf8ToEucKrFile("HT\n\xC3\xB6\xBF\xF8\n", "e.dat", euc, messages));
  // C3 B6 pass as a character and fill columns 1 and 2, hence column 3. The F8 after it gets no
  // message, whereas characters without a code are listed one by one.
  EXPECT_EQ(formatted(messages),
            std::vector<std::string>{"e.dat:2:3: error: byte 0xBF is not UTF-8 "
                                     "(is the file EUC-KR already?)\n"});
}

TEST(Utf8ToEucKrTest, TheExampleComesBackByteForByte) {
  const std::string example = readFile(KAJIYAMA_EXAMPLES "/hantan.dat");
  const TempDir dir;
  // The UTF-8 file is made from the example itself, so the comparison at the end covers both
  // directions: a character that the two conversions treat differently would change the bytes.
  dir.write("utf8.dat", encoding::eucKrToUtf8(example).bytes);
  const ProgramResult result =
      runBatch(dir.path(), {"convert", "--from-utf8", "utf8.dat", "euc.dat"});
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(result.error, "");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(dir.read("euc.dat"), example);
}

// A rain table of two stations and one year: station codes, so slots 1 and
// 2 in order; a Hangul name; 12.25 needs its second decimal.
std::string rainTable(const std::map<int, std::string>& replaced = {}) {
  std::vector<std::string> lines = {"station,name,area_km2,year,month,rain_mm"};
  const char* north[] = {"10", "20.5", "0", "1500", "12.25", "5",
                         "6",  "7",    "8", "9",    "10",    "11"};
  for (int m = 1; m <= 12; ++m) {
    lines.push_back("N-1,North \xEB\xB6\x81,120.5,2001," + std::to_string(m) +
                    "," + north[m - 1]);
  }
  for (int m = 1; m <= 12; ++m) {
    lines.push_back("S-2,South,179.5,2001," + std::to_string(m) + ",3.1");
  }
  // The map is walked in ascending order of its keys. A key above the present number of lines
  // appends its row behind the last one, whatever the key's exact value, so a second year's rows
  // stay in order.
  for (const auto& [line, text] : replaced) {
    if (line > static_cast<int>(lines.size())) {
      lines.push_back(text);
    } else {
      lines[static_cast<std::size_t>(line - 1)] = text;
    }
  }
  std::string table;
  for (const std::string& line : lines) {
    // An empty text leaves the row out and makes no blank line; the rows after it move up by one
    // in the table that convert reads.
    if (!line.empty()) table += line + "\n";
  }
  return table;
}

// The area equals the stations' 120.5 + 179.5, so check has no reason to warn of the areas in the
// file made. The name is UTF-8 here and has to come out in EUC-KR.
const batch::WatershedFields WATERSHED = {"TEST \xEC\x8B\x9C\xED\x97\x98",
                                          300.0, 0.35, 1};

// Whole numbers such as 5 get a point, since without one the 5 would read as 0.5 mm. 1500.0 fills
// its six columns and touches the 0.0 before it: fields are told apart by column, not by blanks.
TEST(RainTableTest, FixedColumnsWithEveryPoint) {
  std::string input;
  std::vector<Diagnostic> messages;
  ASSERT_TRUE(batch::rainTableToInput(rainTable(), "rain.csv", WATERSHED, input,
                                      messages));
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(
      input,
      "TEST \xBD\xC3\xC7\xE8\n"  // 시험
      "    1   300.000\n"
      "STATION 1 : North \xBA\xCF\n"  // 북
      "    1\n"
      "North \xBA\xCF\n"
      "    1   120.500\n"
      //         1111111111222222222233333333334444444444555555555566666666667777777777888888888
      // 1234567890123456789012345678901234567890123456789012345678901234567890123456789012345678
      "N-1       2001   10.0  20.5   0.0"
      "1500.0 12.25   5.0   6.0   7.0   8.0   9.0  10.0  11.0\n"
      "0\n"
      "STATION 2 : South\n"
      "    2\n"
      "South\n"
      "    1   179.500\n"
      "S-2       2001    3.1   3.1   3.1   3.1   3.1   3.1   3.1   3.1"
      "   3.1   3.1   3.1   3.1\n"
      "1\n"
      "    1   0.35000\n");
  // Ties convert to check: the file written out above must also read without a finding.
  EXPECT_TRUE(batch::checkInput(input, "in.dat").empty());
}

// A number in `station` is the station's slot, 7 here, and leaves blank the ten columns where a
// code would stand in the year row. The `heading` column gives the heading record in place of
// `STATION 1 : ` and the name.
TEST(RainTableTest, SlotsFromTheStationNumbersAndAHeadingColumn) {
  std::string table = "heading,station,name,area_km2,year,month,rain_mm\n";
  for (int m = 1; m <= 12; ++m) {
    table += "Gauge at the dam,7,Dam,300,1999," + std::to_string(m) + ",1\n";
  }
  std::string input;
  std::vector<Diagnostic> messages;
  ASSERT_TRUE(
      batch::rainTableToInput(table, "rain.csv", WATERSHED, input, messages));
  EXPECT_EQ(input,
            "TEST \xBD\xC3\xC7\xE8\n"
            "    1   300.000\n"
            "Gauge at the dam\n"
            "    7\n"
            "Dam\n"
            "    1   300.000\n"
            "          1999    1.0   1.0   1.0   1.0   1.0   1.0   1.0   1.0"
            "   1.0   1.0   1.0   1.0\n"
            "1\n"
            "    1   0.35000\n");
}

// Places count bytes in the table's row. In N-1's rows the Hangul syllable takes 3 bytes, so the
// year begins at 21, the month at 26 and the rain of month 2 at 28. A missing month has no cell,
// so its message points at the year in the first row of that station and year, 14:17 for S-2.
TEST(RainTableTest, TablesThatCantBecomeAnInputFile) {
  struct Case {
    const char* name;
    std::map<int, std::string> replaced;
    std::vector<std::string> messages;
  };
  // S-2's twelve months of 2002, lines 27 to 38.
  std::map<int, std::string> secondYear;
  for (int m = 1; m <= 12; ++m) {
    secondYear[26 + m] = "S-2,South,179.5,2002," + std::to_string(m) + ",3.1";
  }
  const std::vector<Case> cases = {
      {"a month missing",
       {{20, ""}},
       {"rain.csv:14:17: error: station S-2 has no rain for month 7 of "
        "2001\n"}},
      {"months missing",
       {{20, ""}, {21, ""}, {22, ""}, {25, ""}},
       {"rain.csv:14:17: error: station S-2 has no rain for months 7 to 9, "
        "12 of 2001\n"}},
      {"a year that one station lacks",
       secondYear,
       {"rain.csv:2:1: error: station N-1 has no rows for 2002, which "
        "station S-2 has: the stations are summed year row by year row, so "
        "every station needs the same years\n"}},
      {"a year row of one month",
       {{14, "S-2,South,179.5,2002,1,3.1"}},
       {"rain.csv:2:1: error: station N-1 has no rows for 2002, which "
        "station S-2 has: the stations are summed year row by year row, so "
        "every station needs the same years\n",
        "rain.csv:14:17: error: station S-2 has no rain for months 2 to 12 "
        "of 2002\n",
        "rain.csv:15:17: error: station S-2 has no rain for month 1 of "
        "2001\n"}},
      {"a month twice",
       {{26, "S-2,South,179.5,2001,12,4"}},
       {"rain.csv:26:22: error: station S-2 has month 12 of 2001 twice\n"}},
      {"another area",
       {{15, "S-2,South,180,2001,2,3.1"}},
       {"rain.csv:15:11: error: station S-2 has the name `South` and area "
        "180 here and `South` and 179.5 at line 14: every row of a station "
        "gives the same name and area\n"}},
      {"rain that is not a number",
       {{3, "N-1,North \xEB\xB6\x81,120.5,2001,2,2O.5"}},
       {"rain.csv:3:28: error: the rain_mm `2O.5` is not a number\n"}},
      {"rain too wide",
       {{2, "N-1,North \xEB\xB6\x81,120.5,2001,1,123456"}},
       {"rain.csv:2:28: error: the rain of station N-1 in month 1 of 2001 "
        "123456 does not fit the 6 columns of its field\n"}},
      {"a month 13",
       {{2, "N-1,North \xEB\xB6\x81,120.5,2001,13,1"}},
       {"rain.csv:2:26: error: the month `13` is not 1 to 12\n"}},
      {"a column missing",
       {{1, "station,name,area,year,month,rain_mm"}},
       {"rain.csv:1: error: no column `area_km2`: the header line must name "
        "the columns station,name,area_km2,year,month,rain_mm\n"}},
  };
  for (const Case& c : cases) {
    std::string input;
    std::vector<Diagnostic> messages;
    EXPECT_FALSE(batch::rainTableToInput(rainTable(c.replaced), "rain.csv",
                                         WATERSHED, input, messages))
        << c.name;
    EXPECT_EQ(formatted(messages), c.messages) << c.name;
    // A refused table leaves no partial text behind, whichever message it got.
    EXPECT_EQ(input, "") << c.name;
  }

  // Names that don't fit their field or have no EUC-KR code.
  std::string input;
  std::vector<Diagnostic> messages;
  batch::WatershedFields emoji = WATERSHED;
  // This name comes from the command line and not from the table, so the message names the option
  // in place of a file and a line.
  emoji.name = "Dam \xF0\x9F\x98\x80";
  EXPECT_FALSE(
      batch::rainTableToInput(rainTable(), "rain.csv", emoji, input, messages));
  EXPECT_EQ(
      formatted(messages),
      std::vector<std::string>{
          "kajiyama-batch: error: --watershed-name: the watershed name `Dam "
          "\xF0\x9F\x98\x80` has a character without an EUC-KR code\n"});
  messages.clear();
  std::string longName;
  // Seven times three syllables make 21: 63 bytes in UTF-8 and 42 in EUC-KR, two more than the
  // name field holds. The limit counts bytes after conversion.
  for (int i = 0; i < 7; ++i)
    longName += "\xEB\xB6\x81\xEB\xB6\x81\xEB\xB6\x81";
  std::string table = rainTable();
  const std::string north = "North \xEB\xB6\x81";
  // The name changes in all twelve rows of N-1, as rows that differ would bring the message about
  // another name and area. The search goes on from the place just replaced and still ends, because
  // longName doesn't contain `North`.
  for (std::size_t at = table.find(north); at != std::string::npos;
       at = table.find(north, at)) {
    table.replace(at, north.size(), longName);
  }
  EXPECT_FALSE(
      batch::rainTableToInput(table, "rain.csv", WATERSHED, input, messages));
  EXPECT_EQ(formatted(messages),
            std::vector<std::string>{"rain.csv:2:5: error: the name of station "
                                     "N-1 `" +
                                     longName +
                                     "` is 42 bytes in EUC-KR; its field "
                                     "holds 40\n"});
}

TEST(ConvertCommandTest, RoundedValueIsAWarning) {
  const TempDir dir;
  dir.write("rain.csv",
            rainTable({{2, "N-1,North \xEB\xB6\x81,120.5,2001,1,1234.56"}}));
  const ProgramResult result = runBatch(
      dir.path(), {"convert", "--from-csv", "rain.csv", "--watershed-name", "W",
                   "--watershed-area", "300", "--k", "0.35", "in.dat"});
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(result.error,
            "rain.csv:2:28: warning: the rain of station N-1 in month 1 of "
            "2001 is written 1234.6 to fit the 6 columns of its field\n");
  // Status 3 stands for warnings: the file is written all the same, with the rounded value. A
  // refused table gives 1 and no file, as TableCases shows.
  EXPECT_EQ(result.status, 3);
  EXPECT_TRUE(dir.exists("in.dat"));
}

TEST(ConvertCommandTest, WhatCheckSaysOfTheFileMade) {
  // Station areas of 300 km² in a watershed of 250 km².
  const TempDir dir;
  dir.write("rain.csv", rainTable());
  const ProgramResult result = runBatch(
      dir.path(), {"convert", "--from-csv", "rain.csv", "--watershed-name", "W",
                   "--watershed-area", "250", "--k", "0.35", "in.dat"});
  EXPECT_EQ(result.error,
            "kajiyama-batch: warning: --watershed-area: the station areas add "
            "up to 300.000 km\xC2\xB2 and the watershed area is 250.000 "
            "km\xC2\xB2: the area rainfall comes out scaled by 1.2000 (in.dat "
            "line 2, column 6)\n");
  EXPECT_EQ(result.status, 3);
  EXPECT_EQ(
      runBatch(dir.path(), {"convert", "--from-csv", "rain.csv", "in.dat"})
          .status,
      2);
  EXPECT_EQ(runBatch(dir.path(), {"convert", "in.dat"}).status, 2);
}

// A table of one station, `code`, in `separator`-separated form: twelve
// months of 2001 at 10 mm but month 7 at `july` (as written in the table)
// and the other rows as `more` gives them.
std::string oneStation(const std::string& code, char separator = ',',
                       const std::string& july = "10.0",
                       const std::string& more = "") {
  // A string and not a char, since a literal plus a char would be pointer arithmetic.
  const std::string s(1, separator);
  std::string table = "station" + s + "name" + s + "area_km2" + s + "year" + s +
                      "month" + s + "rain_mm\n";
  for (int month = 1; month <= 12; ++month) {
    std::string rain = month == 7 ? july : "10.0";
    // With `;` between the cells the other eleven months take a decimal comma. `july` goes in as
    // given, so the caller has to write it in the same form, `12,5`.
    if (separator == ';' && month != 7) rain = "10,0";
    table += code + s + "A" + s + "150" + s + "2001" + s +
             std::to_string(month) + s + rain + "\n";
  }
  return table + more;
}

// The file convert makes of oneStation for a watershed of 150 km², with the
// code's bytes in the free columns of the year row.
std::string madeOf(const std::string& code, const std::string& july = "10.0") {
  std::string row = code;
  // Pads the code to the ten free columns, and would cut a longer one. `code` is given in the
  // bytes of the file made: 철원01 in EUC-KR is 6 bytes and gets 4 blanks.
  row.resize(10, ' ');
  row += "2001 ";
  for (int month = 1; month <= 12; ++month) {
    const std::string value = month == 7 ? july : "10.0";
    // Right-aligns the value in six columns. `july` may have six characters at most: with more, 6
    // - size() would wrap round to a huge count and the string constructor would throw.
    row += std::string(6 - value.size(), ' ') + value;
  }
  return "W\n    1   150.000\nSTATION 1 : A\n    1\nA\n    1   150.000\n" +
         row + "\n1\n    1   0.35000\n";
}

// convert --from-csv end to end: the table's bytes, the status, standard
// error and the input data file written (none: empty).
TEST(ConvertCommandTest, TableCases) {
  struct Case {
    const char* name;
    std::string table;
    // An empty list stands for `--k 0.35`. Options given here replace that pair, so such a case
    // has to name --k itself.
    std::vector<std::string> options;  // beyond the watershed's three
    int status;
    std::string error;
    std::string made;
  };
  std::string secondStation;
  for (int month = 1; month <= 12; ++month) {
    secondStation += "S2,B,150,2002," + std::to_string(month) + ",1.0\n";
  }
  const Case cases[] = {
      {"commas", oneStation("ST-1"), {}, 0, "", madeOf("ST-1")},
      {"semicolons and decimal commas",
       oneStation("ST-1", ';', "12,5"),
       {},
       0,
       "",
       madeOf("ST-1", "12.5")},
      {"TABs",
       oneStation("ST-1", '\t', "12.5"),
       {},
       0,
       "",
       madeOf("ST-1", "12.5")},
      {"semicolons and a column missing",
       "station;name;area;year;month;rain_mm\n1;A;150;2001;1;10\n",
       {},
       1,
       "rain.csv:1: error: no column `area_km2`: the header line must name "
       "the columns station,name,area_km2,year,month,rain_mm; the table "
       "looks separated by ';', not by commas\n",
       ""},
      {"a station code of 11 bytes",
       oneStation("HANTAN-0001"),
       {},
       1,
       "rain.csv:2:1: error: the station code `HANTAN-0001` is 11 bytes in "
       "EUC-KR; its field holds 10\n",
       ""},
      {"a Hangul station code of 6 bytes in EUC-KR",
       oneStation("\xEC\xB2\xA0\xEC\x9B\x90"
                  "01"),
       {},
       0,
       "",
       madeOf("\xC3\xB6\xBF\xF8"
              "01")},
      {"a station code with a TAB",
       oneStation("\"A\tB\""),
       {},
       1,
       "rain.csv:2:1: error: the station code `A\\x09B` holds a control "
       "character, which the free columns of a year row can't show\n",
       ""},
      {"a rainfall check warns of, at its cell",
       oneStation("ST-1", ',', "1600"),
       {},
       3,
       "rain.csv:8:19: warning: the rainfall of month 7 of year row 1 of "
       "station block 1 is 1600 mm, outside 0 to 1500 mm (in.dat line 7, "
       "column 52)\n",
       madeOf("ST-1", "1600.0")},
      {"a K check warns of, under its option",
       oneStation("ST-1"),
       {"--k", "2.5"},
       3,
       "kajiyama-batch: warning: --k: the watershed coefficient K is 2.5, "
       "outside 0 to 2 (in.dat line 9, column 6)\n",
       "W\n    1   150.000\nSTATION 1 : A\n    1\nA\n    1   150.000\n"
       "ST-1      2001   10.0  10.0  10.0  10.0  10.0  10.0  10.0  10.0  10.0"
       "  10.0  10.0  10.0\n1\n    1   2.50000\n"},
      {"a station-year missing",
       oneStation("S1", ',', "10.0", secondStation),
       {},
       1,
       "rain.csv:2:1: error: station S1 has no rows for 2002, which station "
       "S2 has: the stations are summed year row by year row, so every "
       "station needs the same years\n"
       "rain.csv:14:1: error: station S2 has no rows for 2001, which station "
       "S1 has: the stations are summed year row by year row, so every "
       "station needs the same years\n",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory for each case: an in.dat left from the case before would make the test for
    // its absence fail.
    const TempDir dir;
    dir.write("rain.csv", c.table);
    std::vector<std::string> arguments = {
        "convert", "--from-csv",       "rain.csv", "--watershed-name",
        "W",       "--watershed-area", "150"};
    if (c.options.empty()) {
      arguments.insert(arguments.end(), {"--k", "0.35"});
    } else {
      arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    }
    arguments.push_back("in.dat");
    const ProgramResult result = runBatch(dir.path(), arguments);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(result.status, c.status);
    if (c.made.empty()) {
      EXPECT_FALSE(dir.exists("in.dat"));
    } else {
      EXPECT_EQ(dir.read("in.dat"), c.made);
    }
  }
}

// The example's rainfall as a table gives the example's input data file.
TEST(ConvertCommandTest, TheExampleTableGivesTheExampleFile) {
  const TempDir dir;
  const ProgramResult result = runBatch(
      dir.path(),
      {"convert", "--from-csv", KAJIYAMA_EXAMPLES "/hantan_rain.csv",
       "--watershed-name",
       "HANTAN RIVER AT HANTAN BRIDGE \xED\x95\x9C\xED\x83\x84\xEA\xB0\x95 "
       "\xED\x95\x9C\xED\x83\x84\xEA\xB5\x90",
       "--watershed-area", "2443.7", "--k", "0.35", "hantan.dat"});
  EXPECT_EQ(result.error, "");
  EXPECT_EQ(result.status, 0);
  // Byte equality covers what the values alone wouldn't: headings, padding, line ends and the
  // EUC-KR bytes of the name.
  EXPECT_EQ(dir.read("hantan.dat"), readFile(KAJIYAMA_EXAMPLES "/hantan.dat"));
}

// CSV -> input data file -> run --csv gives every rainfall of the table
// back, as the single value the table's text reads as.
TEST(ConvertCommandTest, RoundTripThroughARun) {
  const TempDir dir;
  std::string table = "station,name,area_km2,year,month,rain_mm\n";
  std::map<std::tuple<int, long, int>, float> rain;
  unsigned state = 12345;
  for (int station = 1; station <= 3; ++station) {
    for (long year = 1990; year <= 1992; ++year) {
      for (int month = 1; month <= 12; ++month) {
        // The start value is fixed, so the table is the same in every run and a failure comes
        // back.
        state = state * 1664525u + 1013904223u;
        // 0.0 to 999.99 with up to two decimals
        const unsigned hundredths = (state >> 8) % 100000u;
        // Built from digits, without going through a float: 4205 gives `42`, `.`, `0` and `5`. The
        // longest text, 999.99, just takes the six columns of a month, so no value is rounded on
        // the way.
        const std::string text = std::to_string(hundredths / 100) + "." +
                                 std::to_string(hundredths / 10 % 10) +
                                 std::to_string(hundredths % 10);
        // The areas of 100, 200 and 300 km² add up to the 600 given as the watershed area.
        // Otherwise check would warn, and the statuses asserted below wouldn't be 0.
        table += std::to_string(station) + ",S" + std::to_string(station) +
                 "," + std::to_string(100 * station) + "," +
                 std::to_string(year) + "," + std::to_string(month) + "," +
                 text + "\n";
        rain[{station, year, month}] = std::stof(text);
      }
    }
  }
  dir.write("rain.csv", table);
  ASSERT_EQ(runBatch(dir.path(),
                     {"convert", "--from-csv", "rain.csv", "--watershed-name",
                      "W", "--watershed-area", "600", "--k", "0.35", "in.dat"})
                .status,
            0);
  ASSERT_EQ(runBatch(dir.path(), {"check", "in.dat"}).status, 0);
  const ProgramResult run = runBatch(dir.path(), {"run", "--csv", "in.dat"});
  ASSERT_EQ(run.status, 0) << run.error;

  batch::CsvTable stations;
  batch::TableError error;
  ASSERT_TRUE(batch::parseCsv(dir.read("in.stations.csv"), stations, error));
  std::vector<std::size_t> columns;
  // `columns` holds the places in the order the names are asked for here, so columns[0] is the
  // slot and columns[3] the rain wherever they stand in the file.
  ASSERT_TRUE(batch::findColumns(stations, {"slot", "year", "month", "rain_mm"},
                                 columns, error));
  std::map<std::tuple<int, long, int>, float> back;
  for (const batch::CsvRow& row : stations.rows) {
    back[{static_cast<int>(*batch::parseWhole(row.fields[columns[0]])),
          *batch::parseWhole(row.fields[columns[1]]),
          static_cast<int>(*batch::parseWhole(row.fields[columns[2]]))}] =
        std::stof(row.fields[columns[3]]);
  }
  // Floats compared exactly, with no tolerance, over 3 stations, 3 years and 12 months, that is
  // 108 keys. A missing, extra or misplaced row fails just as a changed value does.
  EXPECT_EQ(back, rain);
}

}  // namespace
}  // namespace kajiyama::testing
