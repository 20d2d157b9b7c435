/*
 * Runs the kajiyama-batch binary through runProgram for tests and collects what it leaves in a
 * directory. Both runBatch overloads build a command line and turn a timeout into an exception, so
 * a returned result is of a run that ended in time. filesUnder takes a snapshot that tests can
 * compare whole, and copiesOfTheExample supplies inputs for runs over several files.
 */
#include "batch/support/batch_process.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace kajiyama::testing {

ProgramResult runBatch(const std::string& dir,
                       const std::vector<std::string>& arguments,
                       int timeoutSeconds) {
  StreamSetup setup;
  setup.command.push_back(KAJIYAMA_BATCH_BINARY);
  setup.command.insert(setup.command.end(), arguments.begin(), arguments.end());
  setup.timeLimitSeconds = timeoutSeconds;
  ProgramResult result = runProgram(dir, "", {}, setup);
  if (result.timedOut) {
    throw std::runtime_error("kajiyama-batch did not end in time");
  }
  return result;
}

ProgramResult runBatch(const std::string& dir,
                       const std::vector<std::string>& arguments,
                       StreamSetup setup) {
  // A command that is given comes first and the arguments follow it, so after "/bin/sh -c SCRIPT"
  // the first argument becomes the script's $0.
  if (setup.command.empty()) setup.command.push_back(KAJIYAMA_BATCH_BINARY);
  setup.command.insert(setup.command.end(), arguments.begin(), arguments.end());
  ::setenv("KAJIYAMA_BATCH", KAJIYAMA_BATCH_BINARY, 1);
  ProgramResult result = runProgram(dir, "", {}, setup);
  if (result.timedOut) {
    throw std::runtime_error("kajiyama-batch did not end in time");
  }
  return result;
}

std::vector<std::pair<std::string, std::string>> filesUnder(
    const std::string& dir) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    files.emplace_back(std::filesystem::relative(entry.path(), dir).string(),
                       readFile(entry.path().string()));
  }
  // A directory iterator promises no order; sorting by path lets a test compare with a literal
  // list.
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> copiesOfTheExample(const TempDir& dir, int count) {
  static const std::string example = readFile(KAJIYAMA_EXAMPLES "/hantan.dat");
  std::filesystem::create_directories(dir.file("in"));
  std::vector<std::string> inputs;
  for (int i = 1; i <= count; ++i) {
    inputs.push_back("in/h" + std::to_string(i) + ".dat");
    dir.write(inputs.back(), example);
  }
  return inputs;
}

}  // namespace kajiyama::testing
