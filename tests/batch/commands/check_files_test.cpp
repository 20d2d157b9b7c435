// check on several files: the findings of each file in the order given,
// and one exit status for all of them, the worst of the files' whatever
// their order (1 for an error anywhere, else 3 for a warning, else 0).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/support/batch_process.h"
#include "batch/support/input_fixture.h"
#include "support/program_run.h"

namespace kajiyama::testing {
namespace {

const std::string WARNING =
    "warn.dat:17:6: warning: the watershed coefficient K is 2.5, outside 0 "
    "to 2\n";
const std::string ERROR =
    "bad.dat:4:1: error: F6101 invalid INTEGER in the station number of "
    "station block 1: `x1`\n";
const std::string MISSING = "none.dat: error: F6416 file not found\n";

TEST(CheckFiles, TheStatusIsTheWorstFileInAnyOrder) {
  struct Case {
    std::vector<std::string> files;
    std::string output;
    int status;
  };
  const Case cases[] = {
      {{"bad.dat", "warn.dat"}, ERROR + WARNING, 1},
      {{"warn.dat", "bad.dat"}, WARNING + ERROR, 1},
      {{"bad.dat", "clean.dat"}, ERROR, 1},
      {{"clean.dat", "bad.dat"}, ERROR, 1},
      {{"bad.dat", "warn.dat", "clean.dat"}, ERROR + WARNING, 1},
      {{"none.dat", "warn.dat"}, MISSING + WARNING, 1},
      {{"warn.dat", "none.dat", "clean.dat"}, WARNING + MISSING, 1},
      {{"warn.dat", "clean.dat"}, WARNING, 3},
      {{"clean.dat", "warn.dat", "clean.dat"}, WARNING, 3},
      {{"warn.dat", "warn.dat"}, WARNING + WARNING, 3},
      {{"clean.dat", "clean.dat"}, "", 0},
  };
  const TempDir dir;
  dir.write("clean.dat", fixtureWith());
  dir.write("warn.dat", fixtureWith({{17, "    2   2.50000"}}));
  dir.write("bad.dat", fixtureWith({{4, "   x1"}}));
  for (const Case& c : cases) {
    std::string name;
    for (const std::string& file : c.files) name += file + " ";
    SCOPED_TRACE(name);
    std::vector<std::string> arguments = {"check"};
    arguments.insert(arguments.end(), c.files.begin(), c.files.end());
    const ProgramResult result = runBatch(dir.path(), arguments);
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.status, c.status);
  }
}

}  // namespace
}  // namespace kajiyama::testing
