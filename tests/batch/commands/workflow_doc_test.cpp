// docs/workflow.md shows evaluate on the example as a user types it: the
// program prints what the page says, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "batch/support/batch_process.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "support/test_data.h"

namespace kajiyama::testing {
namespace {

// Checks the documented evaluate session by replaying it. The page text after this command is
// taken as the expected output, then the same command runs on example files laid out under the
// paths it names. Its arguments are spelled out again in the test, so change both together.
constexpr const char* COMMAND =
    "$ kajiyama-batch evaluate hantan.dat --observed "
    "examples/hantan_observed_synthetic.csv --svg evaluation.svg\n";

TEST(WorkflowDoc, EvaluateOfTheExamplePrintsWhatThePageShows) {
  const std::string page = readFile(KAJIYAMA_DOCS "/workflow.md");
  const std::size_t command = page.find(COMMAND);
  ASSERT_NE(command, std::string::npos);
  const std::size_t start = command + std::string(COMMAND).size();
  // Adding 1 keeps the newline that ends the last output line and stops before the next prompt.
  // With no later prompt, npos + 1 wraps to 0 and the huge length makes substr run to the page's
  // end.
  const std::string shown =
      page.substr(start, page.find("\n$ ", start) + 1 - start);

  const TempDir dir;
  dir.write("hantan.dat", exampleFile("hantan.dat"));
  std::filesystem::create_directory(dir.file("examples"));
  dir.write("examples/hantan_observed_synthetic.csv",
            exampleFile("hantan_observed_synthetic.csv"));
  const ProgramResult result =
      runBatch(dir.path(), {"evaluate", "hantan.dat", "--observed",
                            "examples/hantan_observed_synthetic.csv", "--svg",
                            "evaluation.svg"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.error, "");
  EXPECT_EQ(result.output, shown);
  EXPECT_TRUE(dir.exists("evaluation.svg"));
}

}  // namespace
}  // namespace kajiyama::testing
