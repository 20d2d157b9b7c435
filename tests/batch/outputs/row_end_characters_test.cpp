// Station names made of KS X 1001 characters from the ends of their rows
// (second byte 0xA1 or 0xFE) come out of kajiyama-batch as those characters
// in UTF-8, in the CSV and the JSON, and check takes them as EUC-KR text.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "batch/support/batch_process.h"
#include "batch/support/input_fixture.h"
#include "support/program_run.h"

namespace kajiyama::testing {
namespace {

struct NameCase {
  const char* what;
  std::string euc;   // the name record's bytes
  std::string utf8;  // the name in UTF-8
};

const std::vector<NameCase> NAME_CASES = {
    {"숭, the last cell of row BC", "\xBC\xFE", "\xEC\x88\xAD"},
    {"힝, the last Hangul syllable", "\xC8\xFE", "\xED\x9E\x9D"},
    {"詰, the last Hanja", "\xFD\xFE", "\xE8\xA9\xB0"},
    {"ㆎ, the last cell of the Hangul letters' row", "\xA4\xFE",
     "\xE3\x86\x8E"},
    {"가, the first cell of row B0", "\xB0\xA1", "\xEA\xB0\x80"},
    {"a name of letters and row ends", "SUNG \xBC\xFE\xC8\xFE",
     "SUNG \xEC\x88\xAD\xED\x9E\x9D"},
};

TEST(RowEndCharacters, StationNamesComeOutAsTheirCharacters) {
  for (const NameCase& c : NAME_CASES) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    // Both stations named: the fixture's lines 5 and 12.
    dir.write("X.DAT", fixtureWith({{5, c.euc}, {12, c.euc + "2"}}));

    const ProgramResult check = runBatch(dir.path(), {"check", "X.DAT"});
    EXPECT_EQ(check.output, "");
    EXPECT_EQ(check.error, "");
    EXPECT_EQ(check.status, 0);

    const ProgramResult run =
        runBatch(dir.path(), {"run", "--csv", "--json", "X.DAT"});
    ASSERT_EQ(run.status, 0) << run.error;
    const std::string csv = dir.read("X.stations.csv");
    // Station 1's first row and station 2's first row (after its 24 rows).
    EXPECT_EQ(csv.substr(0, csv.find('\n', csv.find('\n') + 1) + 1),
              "slot,station,year,month,rain_mm,weighted_mm\n1," + c.utf8 +
                  ",2001,1,10,5\n");
    EXPECT_NE(csv.find("\n2," + c.utf8 + "2,2001,1,10,5\n"), std::string::npos)
        << csv;
    const nlohmann::json json = nlohmann::json::parse(dir.read("X.json"));
    EXPECT_EQ(json["stations"][0]["name"], c.utf8);
    EXPECT_EQ(json["stations"][1]["name"], c.utf8 + "2");
  }
}

}  // namespace
}  // namespace kajiyama::testing
