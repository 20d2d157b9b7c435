// A run that fails leaves none of the CSV and SVG files of an earlier good
// run of the same input beside its report, whichever way it fails: what is
// left is the input, the report as the console program leaves it, and the
// JSON of the failed run when one was asked for.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "batch/support/batch_process.h"
#include "batch/support/input_fixture.h"
#include "support/program_run.h"

namespace kajiyama::testing {
namespace {

std::vector<std::string> namesUnder(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : filesUnder(dir)) names.push_back(name);
  return names;
}

// The fixture without its lines from `first` on.
std::string cutFrom(int first) {
  std::map<int, std::optional<std::string>> changes;
  for (int line = first; line <= 17; ++line) changes[line] = std::nullopt;
  return fixtureWith(changes);
}

TEST(StaleResults, AFailedRerunRemovesTheEarlierResults) {
  struct Failure {
    const char* what;
    std::optional<std::string> input;  // nothing: the input is gone
  };
  const Failure failures[] = {
      {"a month that can't be read",
       fixtureWith({{7, yearRowOf("ST-01", "2001", {"10.0", "2x.0"})}})},
      {"a watershed area of 0", fixtureWith({{2, "    1     0.000"}})},
      {"the file ends inside the year rows", cutFrom(8)},
      {"the file ends before the closing record", cutFrom(17)},
      {"a closing year count of 0", fixtureWith({{17, "    0   0.35000"}})},
      {"the input is gone", std::nullopt},
  };
  const std::vector<std::vector<std::string>> optionSets = {
      {"--csv"}, {"--svg"}, {"--csv", "--svg"}, {"--csv", "--json", "--svg"}};
  for (const Failure& failure : failures) {
    for (const std::vector<std::string>& options : optionSets) {
      std::string name = failure.what;
      for (const std::string& option : options) name += " " + option;
      SCOPED_TRACE(name);
      const TempDir dir;
      dir.write("X.DAT", fixtureWith());
      std::vector<std::string> arguments = {"run"};
      arguments.insert(arguments.end(), options.begin(), options.end());
      arguments.push_back("X.DAT");
      ASSERT_EQ(runBatch(dir.path(), arguments).status, 0);
      const std::string goodReport = dir.read("X.out");

      if (failure.input) {
        dir.write("X.DAT", *failure.input);
      } else {
        std::filesystem::remove(dir.file("X.DAT"));
      }
      const ProgramResult rerun = runBatch(dir.path(), arguments);
      EXPECT_EQ(rerun.status, 1);
      std::vector<std::string> left;
      if (failure.input) left.push_back("X.DAT");
      bool json = false;
      for (const std::string& option : options) json |= option == "--json";
      if (json) left.push_back("X.json");
      left.push_back("X.out");
      EXPECT_EQ(namesUnder(dir.path()), left);
      if (!failure.input) {
        EXPECT_EQ(dir.read("X.out"), goodReport);
      }
    }
  }
}

}  // namespace
}  // namespace kajiyama::testing
