// What each subcommand of kajiyama-batch says of a file it can't open, read
// or write: a file of its own (observed flows, a table, a file to write) in
// the system's words under the program's name; an input data file as the
// run words the same failure. The exit status, and no file written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "batch/support/batch_process.h"
#include "batch/support/input_fixture.h"
#include "support/program_run.h"

namespace kajiyama::testing {
namespace {

namespace fs = std::filesystem;

TEST(FileMessages, EachFileTheBatchCantUseIsNamedWithTheSystemsReason) {
  const std::string missing = ": No such file or directory\n";
  const std::string directory = ": Is a directory\n";
  struct Case {
    std::vector<std::string> arguments;
    std::string output;
    std::string error;
    int status;
  };
  const Case cases[] = {
      {{"evaluate", "in.dat", "--observed", "OBS.csv"},
       "",
       "kajiyama-batch: error: cannot open OBS.csv" + missing,
       1},
      {{"evaluate", "in.dat", "--observed", "dir"},
       "",
       "kajiyama-batch: error: cannot read dir" + directory,
       1},
      {{"calibrate", "in.dat", "--observed", "OBS.csv"},
       "",
       "kajiyama-batch: error: cannot open OBS.csv" + missing,
       1},
      {{"calibrate", "in.dat", "--observed", "obs.csv", "--write", "dir"},
       "",
       "kajiyama-batch: error: cannot write dir" + directory,
       1},
      {{"convert", "--from-csv", "RAIN.csv", "--watershed-name", "W",
        "--watershed-area", "10", "--k", "0.3", "out.dat"},
       "",
       "kajiyama-batch: error: cannot open RAIN.csv" + missing,
       1},
      {{"convert", "--from-utf8", "dir", "out.dat"},
       "",
       "kajiyama-batch: error: cannot read dir" + directory,
       1},
      {{"convert", "--from-utf8", "in.dat", "dir"},
       "",
       "kajiyama-batch: error: cannot write dir" + directory,
       1},
      {{"run", "--out-dir", "in.dat/sub", "in.dat"},
       "",
       "kajiyama-batch: error: cannot create the directory in.dat/sub: Not a "
       "directory\n",
       1},
      // The input data file: the run's own words, placed at the file.
      {{"evaluate", "none.dat", "--observed", "obs.csv"},
       "",
       "none.dat: error: F6416 file not found\n",
       1},
      {{"check", "none.dat", "dir"},
       "none.dat: error: F6416 file not found\n"
       "dir: error: F6414 access not allowed\n",
       "",
       1},
      // A command line that can't be taken.
      {{"convert", "out.dat"},
       "",
       "kajiyama-batch: error: give either --from-utf8 IN or --from-csv "
       "RAIN.csv\n",
       2},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& argument : c.arguments) shown += argument + " ";
    SCOPED_TRACE(shown);
    const TempDir dir;
    dir.write("in.dat", fixtureWith());
    dir.write("obs.csv", "year,month,discharge_m3s\n2001,1,1.0\n2001,2,2.5\n");
    fs::create_directory(dir.file("dir"));
    const auto before = filesUnder(dir.path());
    const ProgramResult result = runBatch(dir.path(), c.arguments);
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(filesUnder(dir.path()), before);
  }
}

// A picture that can't be written comes after the measures, which are
// shown in full, and makes the status 1.
TEST(FileMessages, AHydrographThatCantBeWrittenComesAfterTheMeasures) {
  const TempDir dir;
  dir.write("in.dat", fixtureWith());
  dir.write("obs.csv", "year,month,discharge_m3s\n2001,1,1.0\n2001,2,2.5\n");
  fs::create_directory(dir.file("h.svg"));
  const ProgramResult measures =
      runBatch(dir.path(), {"evaluate", "in.dat", "--observed", "obs.csv"});
  ASSERT_EQ(measures.status, 0);
  const ProgramResult result = runBatch(
      dir.path(),
      {"evaluate", "in.dat", "--observed", "obs.csv", "--hydrograph", "h.svg"});
  EXPECT_EQ(result.output, measures.output);
  EXPECT_EQ(measures.error,
            "obs.csv: warning: only 2 months compared; measures of fewer "
            "than 24 months say little of the fit\n");
  EXPECT_EQ(result.error,
            measures.error +
                "kajiyama-batch: error: cannot write h.svg: Is a directory\n");
  EXPECT_EQ(result.status, 1);
}

}  // namespace
}  // namespace kajiyama::testing
