// Names of any bytes in the CSV, JSON and SVG of kajiyama-batch run: the
// SVG stays a well-formed XML document, the JSON valid UTF-8, and no CSV
// text cell is something a spreadsheet would run as a formula.
#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "batch/outputs/svg_hydrograph.h"
#include "batch/support/batch_process.h"
#include "batch/support/input_fixture.h"
#include "batch/support/xml_view.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

namespace kajiyama::testing {
namespace {

const std::string FFFD = "\xEF\xBF\xBD";

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The reader the SVG tests stand on finds what breaks a document and reads
// text as a parser does.
TEST(XmlView, FindsWhatIsNotWellFormedAndResolvesReferences) {
  const struct {
    std::string document;
    bool wellFormed;
  } cases[] = {
      {"<a><text>x &amp; &lt;&#13;&#x41;</text></a>", true},
      {"<a><text>\x01</text></a>", false},          // a C0 control
      {"<a><text>\xEF\xBF\xBE</text></a>", false},  // U+FFFE
      {"<a><text>\xFF</text></a>", false},          // no UTF-8
      {"<a><text>a < b</text></a>", false},
      {"<a><text>AT&T</text></a>", false},
      {"<a><text>&#1;</text></a>", false},
      {"<a><text>x</a>", false},
      {"<a b=\"1\" b=\"2\"/>", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(readXml(c.document).problem.empty(), c.wellFormed) << c.document;
  }
  const XmlView view =
      readXml("<a><text>x &amp; &lt;&#13;&#x41;\r\n</text></a>");
  ASSERT_EQ(view.texts.size(), 1u);
  EXPECT_EQ(view.texts[0], "x & <\rA\n");
}

// Each character XML 1.0 has no place for is U+FFFD in what a parser
// reads; the five markup characters, TAB, LF and CR come back as they were.
TEST(HydrographText, IsWhatAParserReadsBack) {
  std::string everyControl;
  std::string controlsAsRead;
  for (int byte = 0; byte < 0x20; ++byte) {
    everyControl += static_cast<char>(byte);
    const bool kept = byte == '\t' || byte == '\n' || byte == '\r';
    controlsAsRead += kept ? std::string(1, static_cast<char>(byte)) : FFFD;
  }
  const struct {
    std::string name;
    std::string asRead;
  } cases[] = {
      {everyControl + "\x7F", controlsAsRead + "\x7F"},
      {"a&b<c>d\"e'f", "a&b<c>d\"e'f"},
      {"]]>", "]]>"},
      {"\xEF\xBF\xBE|\xEF\xBF\xBF|\xEF\xBF\xBD",
       FFFD + "|" + FFFD + "|" + FFFD},
      {"\xFF\xE2\x82|\xED\xA0\x80",
       FFFD + FFFD + FFFD + "|" + FFFD + FFFD + FFFD},
      {"한탄강 \xC2\x85", "한탄강 \xC2\x85"},  // NEL is a Char of XML 1.0
  };
  for (const auto& c : cases) {
    batch::WatershedResult result;
    result.name = c.name;
    result.area = 300.0f;
    const XmlView view = readXml(batch::hydrographSvg(result));
    EXPECT_EQ(view.problem, "") << c.name;
    ASSERT_EQ(view.texts.size(), 1u) << c.name;
    EXPECT_EQ(view.texts[0], c.asRead + " \xE2\x80\x94 300 km\xC2\xB2")
        << c.name;
  }
}

// A watershed named with every control byte a record can hold, stations
// and year labels that a spreadsheet would take for formulas.
TEST(BatchOutputs, HostileNamesGiveSafeCsvValidJsonAndWellFormedSvg) {
  std::string controls;
  for (int byte = 1; byte < 0x20; ++byte) {
    if (byte != '\n' && byte != '\r') controls += static_cast<char>(byte);
  }
  const std::string watershed = "W" + controls + "\x7F&<>\"'=1";
  std::vector<std::string> months2001, months2002;
  for (int m = 1; m <= 12; ++m) {
    months2001.push_back(std::to_string(10 * m) + ".0");
    months2002.push_back(std::to_string(5 * m) + ".5");
  }
  const TempDir dir;
  dir.write("in.dat",
            fixtureWith({{1, watershed},
                         {5, "=1+2"},
                         {7, yearRowOf("ST-01", "-2001", months2001)},
                         {8, yearRowOf("ST-01", "@2002", months2002)},
                         {12, "@SUM(A1)\x1B"},
                         {14, yearRowOf("ST-02", "+2001", months2001)},
                         {15, yearRowOf("ST-02", "\t2002", months2002)}}));
  const ProgramResult run =
      runBatch(dir.path(), {"run", "--csv", "--json", "--svg", "in.dat"});
  EXPECT_EQ(run.output, "");
  // What check warns of comes first, its bytes escaped as in every message.
  EXPECT_EQ(run.error,
            "in.dat:1:10: warning: a TAB in the watershed name: every field is "
            "counted in bytes and a TAB is one byte however wide it shows, so "
            "the fields after it are not where they seem; use blanks\n"
            "in.dat:14:11: warning: year `+2001` in year row 1 of station "
            "block 2 where station block 1 has `-2001`: the stations are "
            "summed row by row, whatever the year\n"
            "in.dat:15:11: warning: a TAB in year row 2 of station block 2: "
            "every field is counted in bytes and a TAB is one byte however "
            "wide it shows, so the fields after it are not where they seem; "
            "use blanks\n"
            "in.dat:15:11: warning: year `\\x092002` in year row 2 of station "
            "block 2 where station block 1 has `@2002`: the stations are "
            "summed row by row, whatever the year\n"
            "ok      in.dat -> in.out\n");
  EXPECT_EQ(run.status, 0);

  // Text cells that would start a formula are quoted text with a ' in
  // front; numbers, and labels that are plain numbers, stay as they are.
  std::string stations = "slot,station,year,month,rain_mm,weighted_mm\n";
  const struct {
    const char* station;
    const char* year;
    double rain0;  // rain of month m: rain0 + step * m
    double step;
  } rows[] = {{"1,\"'=1+2\"", "-2001", 0.0, 10.0},
              {"1,\"'=1+2\"", "\"'@2002\"", 0.5, 5.0},
              {"2,\"'@SUM(A1)\x1B\"", "+2001", 0.0, 10.0},
              {"2,\"'@SUM(A1)\x1B\"", "\"'\t2002\"", 0.5, 5.0}};
  for (const auto& row : rows) {
    for (int m = 1; m <= 12; ++m) {
      const double rain = row.rain0 + row.step * m;
      char line[128];
      // Half of each station's rain is its weighted rain: 150 of 300 km².
      std::snprintf(line, sizeof line, "%s,%s,%d,%g,%g\n", row.station,
                    row.year, m, rain, rain / 2);
      stations += line;
    }
  }
  EXPECT_EQ(dir.read("in.stations.csv"), stations);
  const std::vector<std::string> runoff = linesOf(dir.read("in.runoff.csv"));
  ASSERT_EQ(runoff.size(), 25u);
  for (std::size_t i = 1; i < runoff.size(); ++i) {
    const std::string label = i <= 12 ? "+2001," : "\"'\t2002\",";
    EXPECT_EQ(runoff[i].substr(0, label.size()), label) << runoff[i];
  }

  // The JSON holds the names as they are, each control as \u00XX.
  const nlohmann::json json = nlohmann::json::parse(dir.read("in.json"));
  EXPECT_EQ(json["watershed"]["name"], watershed);
  EXPECT_EQ(json["stations"][1]["name"], "@SUM(A1)\x1B");

  std::string titleAsRead = "W";
  for (const char c : controls) {
    titleAsRead += c == '\t' ? std::string("\t") : FFFD;
  }
  titleAsRead += "\x7F&<>\"'=1 \xE2\x80\x94 300 km\xC2\xB2, K = 0.35";
  const XmlView svg = readXml(dir.read("in.svg"));
  EXPECT_EQ(svg.problem, "");
  ASSERT_FALSE(svg.texts.empty());
  EXPECT_EQ(svg.texts[0], titleAsRead);
}

// A name that is no UTF-8 in the run's JSON: one U+FFFD per stray byte.
TEST(BatchOutputs, AnInputNamedWithBytesOfNoCharacterGivesValidJson) {
  const TempDir dir;
  dir.write("in\xE2\x82.dat", fixtureWith());
  const ProgramResult run =
      runBatch(dir.path(), {"run", "--json", "--quiet", "in\xE2\x82.dat"});
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(run.status, 0);
  const nlohmann::json json =
      nlohmann::json::parse(dir.read("in\xE2\x82.json"));
  EXPECT_EQ(json["input"], "in" + FFFD + FFFD + ".dat");
  EXPECT_EQ(json["report"], "in" + FFFD + FFFD + ".out");
}

}  // namespace
}  // namespace kajiyama::testing
