// A first whole run, as a process and in-process: both give the same bytes.
#include <gtest/gtest.h>

#include "support/program_run.h"

namespace kajiyama::testing {
namespace {

TEST(RunSmoke, ProcessAndInProcessAgree) {
  TempDir dir;
  dir.write("A.DAT",
            "HAN RIVER\n    1  100.000\nSTATION ONE\n    1\nSEOUL\n"
            "    1  100.000\n"
            "          1990   12.5  30.0  45.5  80.0 120.0 250.0 400.0 300.0"
            " 150.0  60.0  35.0  20.0\n1\n    1  0.50000\n");
  const ProgramResult process = runProgram(dir, "A.DAT\nA.OUT\n");
  const std::string report = dir.read("A.OUT");
  const ProgramResult inProcess = runInProcess(dir, "A.DAT\nB.OUT\n");
  EXPECT_EQ(process.status, 0);
  EXPECT_EQ(process.error, "");
  EXPECT_EQ(inProcess.status, 0);
  EXPECT_EQ(inProcess.output, process.output);
  EXPECT_EQ(dir.read("B.OUT"), report);
}

}  // namespace
}  // namespace kajiyama::testing
