// One run of the console program that also gives what the batch reads out
// of a run: the console's bytes, the report, the exit status, the failures
// and the station blocks are those of the console program and of runOne on
// the same input, for a complete run and for each way a run ends early.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/diagnostics/diagnostics.h"
#include "batch/results/run_messages.h"
#include "batch/results/run_one.h"
#include "records/units.h"
#include "run/run_watershed.h"
#include "support/temp_dir.h"
#include "support/test_data.h"

namespace kajiyama::testing {
namespace {

std::string replaced(std::string text, const std::string& from,
                     const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

struct Case {
  const char* what;
  std::string input;
};

std::vector<Case> cases() {
  const std::string example = exampleFile("hantan.dat");
  return {
      {"complete", example},
      {"three stations", dataFile("three_stations.dat")},
      {"a letter in a rainfall",
       replaced(example, "HT-01     1983    7.8", "HT-01     1983    7.X")},
      {"a zero watershed area (a floating-point fault)",
       replaced(example, "    1  2443.700", "    1     0.000")},
      {"a huge rainfall (an overflow)",
       replaced(example, "HT-01     1981   17.0", "HT-01     1981 1.E+38")},
      {"an end inside the year rows", example.substr(0, example.size() / 4)},
      {"no input data file", "kajiyama\nthis is no input\n"},
  };
}

std::vector<std::string> formatted(
    const std::vector<batch::Diagnostic>& diagnostics) {
  std::vector<std::string> lines;
  for (const batch::Diagnostic& diagnostic : diagnostics) {
    lines.push_back(batch::formatDiagnostic(diagnostic));
  }
  return lines;
}

TEST(RunOnConsole, GivesTheConsoleProgramsBytesAndRunOnesOutcome) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string input = dir.file("IN.DAT");
    dir.write("IN.DAT", c.input);

    records::CapturedStreams console(input + "\n" + dir.file("console.out") +
                                     "\n");
    const int status = runWatershed(console, {});
    const batch::RunOutcome outcome =
        batch::runOnConsole(input + "\n" + dir.file("once.out") + "\n");
    const batch::RunOutcome one = batch::runOne(input, dir.file("one.out"));

    EXPECT_EQ(outcome.status, status);
    EXPECT_EQ(outcome.output, console.output);
    EXPECT_EQ(outcome.error, console.error);
    EXPECT_EQ(dir.read("once.out"), dir.read("console.out"));

    EXPECT_EQ(outcome.status, one.status);
    ASSERT_EQ(outcome.failures.size(), one.failures.size());
    EXPECT_EQ(formatted(batch::runDiagnostics(outcome, input, input)),
              formatted(batch::runDiagnostics(one, input, input)));
    ASSERT_EQ(outcome.stations.size(), one.stations.size());
    for (std::size_t i = 0; i < one.stations.size(); ++i) {
      EXPECT_EQ(outcome.stations[i].slot, one.stations[i].slot);
      EXPECT_EQ(outcome.stations[i].weighted, one.stations[i].weighted);
    }
    ASSERT_NE(outcome.state, nullptr);
    EXPECT_EQ(outcome.state->units, nullptr);
  }
}

}  // namespace
}  // namespace kajiyama::testing
