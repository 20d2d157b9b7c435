// kajiyama-batch run with a report that fails when it is written out at the
// end of the run (on a full device): every failure of the run, in the order
// met, in its messages and its JSON record, each with its own file, line,
// column and code.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "batch/support/batch_process.h"
#include "batch/support/input_fixture.h"
#include "support/program_run.h"

namespace kajiyama::testing {
namespace {

using nlohmann::json;

json message(const std::string& file, long line, int column,
             const std::string& text) {
  return {{"file", file},
          {"line", line > 0 ? json(line) : json()},
          {"column", column > 0 ? json(column) : json()},
          {"severity", "error"},
          {"text", text}};
}

TEST(WriteOutFailures, EveryFailureOfTheRunInTheOrderMet) {
  const json fullDevice =
      message("X.out", 0, 0, "F6422 no space left on device");
  struct Case {
    const char* shows;
    std::string input;
    std::string error;  // before the failed line
    std::vector<json> messages;
  };
  const Case cases[] = {
      {"a complete run",
       fixtureWith(),
       "X.out: error: F6422 no space left on device\n",
       {fullDevice}},
      {"an input data file that ends inside the year rows",
       fixtureWith({{8, std::nullopt},
                    {9, std::nullopt},
                    {10, std::nullopt},
                    {11, std::nullopt},
                    {12, std::nullopt},
                    {13, std::nullopt},
                    {14, std::nullopt},
                    {15, std::nullopt},
                    {16, std::nullopt},
                    {17, std::nullopt}}),
       "X.DAT:8: error: the file ends before year row 2 of 2\n"
       "X.out: error: F6422 no space left on device\n",
       {message("X.DAT", 8, 0, "the file ends before year row 2 of 2"),
        fullDevice}},
      {"a letter in the closing record",
       fixtureWith({{17, "    x   0.35000"}}),
       "X.DAT:17:1: error: F6101 invalid INTEGER in the closing record\n"
       "X.out: error: F6422 no space left on device\n",
       {message("X.DAT", 17, 1, "F6101 invalid INTEGER in the closing record"),
        fullDevice}},
      // The floating-point fault's status 131 becomes 1 when the report
      // fails too, as in the console program.
      {"a watershed area of zero",
       fixtureWith({{2, "    1     0.000"}}),
       "X.DAT: error: M6103 floating-point error: divide by 0\n"
       "X.out: error: F6422 no space left on device\n",
       {message("X.DAT", 0, 0, "M6103 floating-point error: divide by 0"),
        fullDevice}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    const TempDir dir;
    dir.write("X.DAT", c.input);
    std::filesystem::create_symlink("/dev/full", dir.file("X.out"));
    const ProgramResult run = runBatch(dir.path(), {"run", "--json", "X.DAT"});
    EXPECT_EQ(run.error, c.error + "failed  X.DAT (exit status 1)\n");
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.status, 1);
    const json record = json::parse(dir.read("X.json"));
    EXPECT_EQ(record["status"], 1);
    EXPECT_EQ(record["messages"], json(c.messages));
  }
}

}  // namespace
}  // namespace kajiyama::testing
