// The check's findings from a run already made are those of a check that
// runs the file itself: the field errors, the warnings and the run's
// floating-point faults.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/diagnostics/diagnostics.h"
#include "batch/inputs/input_check.h"
#include "batch/results/run_one.h"
#include "support/temp_dir.h"
#include "support/test_data.h"

namespace kajiyama::testing {
namespace {

// Checks copies of one example input, intact or with one spot altered, by two routes and requires
// the same formatted diagnostics in the same order. Each case writes its text into its own
// temporary directory; one route is given only the path, the other the text, the path and the
// outcome of a run made beforehand.
std::string replaced(std::string text, const std::string& from,
                     const std::string& to) {
  const std::size_t at = text.find(from);
  // A pattern no longer in the example fails here, and replace at npos then throws
  // std::out_of_range, so a case cannot go on with unaltered input.
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

std::vector<std::string> formatted(
    const std::vector<batch::Diagnostic>& diagnostics) {
  std::vector<std::string> lines;
  for (const batch::Diagnostic& diagnostic : diagnostics) {
    lines.push_back(batch::formatDiagnostic(diagnostic));
  }
  return lines;
}

TEST(CheckInputRun, FindsWhatCheckInputFileFinds) {
  const std::string example = exampleFile("hantan.dat");
  // `findings` counts diagnostics, not altered spots: the single decimal comma gives 4.
  const struct {
    const char* what;
    std::string input;
    std::size_t findings;
  } cases[] = {
      {"clean", example, 0},
      {"a decimal comma (warnings)",
       replaced(example, "  45.4  71.1", "  45,4  71.1"), 4},
      {"a letter in a rainfall (an error)",
       replaced(example, "HT-01     1983    7.8", "HT-01     1983    7.X"), 1},
      {"a zero watershed area (an error of the field)",
       replaced(example, "    1  2443.700", "    1     0.000"), 1},
      {"a tiny watershed area (a warning and the run's overflow)",
       replaced(example, "    1  2443.700", "    1   1.E-38"), 2},
      {"a huge rainfall (a warning and the run's overflow)",
       replaced(example, "HT-01     1981   17.0", "HT-01     1981 1.E+38"), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string input = dir.file("IN.DAT");
    dir.write("IN.DAT", c.input);
    const std::vector<std::string> expected =
        formatted(batch::checkInputFile(input));
    // The console text is two lines, the input path and then the output path.
    const batch::RunOutcome outcome =
        batch::runOnConsole(input + "\n" + dir.file("IN.OUT") + "\n");
    EXPECT_EQ(formatted(batch::checkInputRun(c.input, input, outcome)),
              expected);
    // Equal lists alone would also pass if both routes found nothing.
    EXPECT_EQ(expected.size(), c.findings);
  }
}

}  // namespace
}  // namespace kajiyama::testing
