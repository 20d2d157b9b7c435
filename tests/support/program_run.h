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
  bool timedOut = false;  // killed at the end of its time limit
};

// How the program's standard streams are set up and how the test treats
// them. By default each is a pipe to the test: standard input carries the
// input and is then closed, standard output and error are read to their
// ends.
struct StreamSetup {
  // Descriptors 0, 1 and 2 that are closed when the program starts.
  bool closed[3] = {false, false, false};
  // Standard input stays open after the input until the program has ended.
  bool inputLeftOpen = false;
  // Nobody reads standard output: the test closes its end at once.
  bool outputUnread = false;
  // Standard output is a terminal that is hung up at once (writes to it
  // fail with EIO).
  bool outputHungUpTerminal = false;
  // Standard output is a non-blocking pipe of 4096 bytes, which the test
  // leaves unread until it is full (or a second has passed).
  bool outputNonBlockingAndFull = false;
  // The command run in place of the binary, with the environment variable
  // KAJIYAMA holding the binary's path (for instance /bin/sh -c and a
  // script); empty for the binary and the arguments.
  std::vector<std::string> command;
  // The program, with every process it starts, is killed after this time.
  int timeLimitSeconds = 60;
};

// Runs the built kajiyama binary with `dir` as its working directory.
ProgramResult runProgram(const TempDir& dir, std::string_view input,
                         const std::vector<std::string>& arguments = {});
ProgramResult runProgram(const TempDir& dir, std::string_view input,
                         const std::vector<std::string>& arguments,
                         const StreamSetup& setup);
// The same in the directory `workingDirectory`.
ProgramResult runProgram(const std::string& workingDirectory,
                         std::string_view input,
                         const std::vector<std::string>& arguments,
                         const StreamSetup& setup);

// The same run inside this process (runWatershed with captured streams),
// with `dir` as the working directory for its duration.
ProgramResult runInProcess(const TempDir& dir, std::string_view input,
                           const std::vector<std::string>& arguments = {});

}  // namespace kajiyama::testing
