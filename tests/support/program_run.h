// Running kajiyama in a temporary directory, as a process or in-process,
// with its standard input and arguments, and capturing what it shows. Used
// by the tests, the benchmarks and the fuzz targets alike.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/temp_dir.h"

namespace kajiyama::testing {

struct ProgramResult {
  std::string output;  // standard output
  std::string error;   // standard error
  int status = -1;     // exit status; 128 + n for a process killed by signal n
};

// Runs the built kajiyama binary with `dir` as its working directory.
ProgramResult runProgram(const TempDir& dir, std::string_view input,
                         const std::vector<std::string>& arguments = {});

// The same run inside this process (runWatershed with captured streams),
// with `dir` as the working directory for its duration.
ProgramResult runInProcess(const TempDir& dir, std::string_view input,
                           const std::vector<std::string>& arguments = {});

}  // namespace kajiyama::testing
