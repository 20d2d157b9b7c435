// Whole runs at once on threads of one process: each run owns its record
// units, console and state, so every run gives the bytes it gives alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "records/units.h"
#include "run/run_files.h"
#include "run/run_watershed.h"
#include "support/program_run.h"
#include "support/test_data.h"

namespace kajiyama {
namespace {

using testing::dataFile;
using testing::TempDir;

struct RunBytes {
  int status = -1;
  std::string output;
  std::string error;
  std::string report;

  bool operator==(const RunBytes&) const = default;
};

// The inputs the runs cycle through: complete runs, a failure stop on a
// field, a floating-point fault and the early end inside the year rows.
std::vector<std::string> inputs() {
  const std::string area = "HAN RIVER\n    1  100.000\n";
  const std::string block =
      "STATION ONE\n    1\nSEOUL\n    1  100.000\n"
      "          1990   12.5  30.0  45.5  80.0 120.0 250.0 400.0 300.0"
      " 150.0  60.0  35.0  20.0\n1\n    1  0.50000\n";
  return {dataFile("largest.dat"),
          dataFile("three_stations.dat"),
          testing::exampleFile("hantan.dat"),
          "HAN RIVER\n    1  1x0.000\n" + block,
          "HAN RIVER\n    1    0.000\n" + block,
          area + block.substr(0, 39)};
}

// Run `index` in its own directory: the console program's dialogue over
// captured streams, or the entry without the dialogue, on every other run.
RunBytes runOne(const std::string& dir, int index) {
  const std::string input = dir + "/IN.DAT";
  const std::string report = dir + "/R.OUT";
  std::filesystem::remove(report);
  RunBytes bytes;
  if (index % 2 == 0) {
    records::CapturedStreams streams{input + "\n" + report + "\n"};
    bytes.status = runWatershed(streams, {});
    bytes.output = streams.output;
    bytes.error = streams.error;
  } else {
    auto run = std::make_unique<WatershedRun>();
    FilesRunResult result = runFiles(input, report, *run);
    bytes.status = result.status;
    bytes.output = std::move(result.output);
    bytes.error = std::move(result.error);
  }
  if (std::filesystem::exists(report)) bytes.report = testing::readFile(report);
  return bytes;
}

TEST(ConcurrentRuns, ThreadsGiveTheBytesOfRunsOneAfterAnother) {
  constexpr int RUNS = 12;
  TempDir root;
  const std::vector<std::string> data = inputs();
  std::vector<std::string> dirs;
  for (int i = 0; i < RUNS; ++i) {
    dirs.push_back(root.file("run" + std::to_string(i)));
    std::filesystem::create_directory(dirs.back());
    testing::writeFile(dirs.back() + "/IN.DAT", data[i % data.size()]);
    ASSERT_LT(dirs.back().size() + 7, 80u) << "the answers hold 80 bytes";
  }

  std::vector<RunBytes> alone(RUNS);
  for (int i = 0; i < RUNS; ++i) alone[i] = runOne(dirs[i], i);

  std::vector<RunBytes> together(RUNS);
  {
    std::vector<std::jthread> threads;
    for (int i = 0; i < RUNS; ++i) {
      threads.emplace_back(
          [&together, &dirs, i] { together[i] = runOne(dirs[i], i); });
    }
  }

  for (int i = 0; i < RUNS; ++i) {
    SCOPED_TRACE("run " + std::to_string(i));
    EXPECT_EQ(together[i].status, alone[i].status);
    EXPECT_EQ(together[i].output, alone[i].output);
    EXPECT_EQ(together[i].error, alone[i].error);
    EXPECT_EQ(together[i].report, alone[i].report);
  }
  // The table covers complete runs and each kind of end.
  EXPECT_EQ(alone[0].status, 0);
  EXPECT_EQ(alone[3].status, 1);
  EXPECT_EQ(alone[4].status, 131);
  EXPECT_EQ(alone[5].status, 1);
}

}  // namespace
}  // namespace kajiyama
