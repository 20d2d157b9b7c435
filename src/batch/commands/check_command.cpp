/*
 * Checks each input in turn, prints its findings before the next file is read, and folds the
 * statuses of the files into one. The subcommand's callback hands that status to the caller
 * through `exitStatus`.
 */
#include "batch/commands/check_command.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>

#include "batch/inputs/input_check.h"

namespace kajiyama::batch {

int checkFiles(const std::vector<std::string>& inputs, std::ostream& out) {
  int status = CHECK_CLEAN;
  for (const std::string& input : inputs) {
    const std::vector<Diagnostic> findings = checkInputFile(input);
    printDiagnostics(out, findings);
    const int fileStatus = checkStatus(findings);
    // The status numbers don't rank by gravity (1 is an error, 3 only warnings), so the larger
    // can't simply win: an error overrides what was there, warnings replace only a clean status.
    // Files with 3, 1 and 3 give 1.
    if (fileStatus == CHECK_ERRORS) {
      status = CHECK_ERRORS;
    } else if (fileStatus == CHECK_WARNINGS && status == CHECK_CLEAN) {
      status = CHECK_WARNINGS;
    }
  }
  out.flush();
  return status;
}

void addCheckCommand(CLI::App& app, int& exitStatus) {
  CLI::App* command = app.add_subcommand(
      "check",
      "Read input data files as the run would, without running them, and "
      "report what the run would fail on (error) and what it would read "
      "otherwise than meant (warning). Exit status 0: clean, 1: an error, "
      "3: only warnings.");
  auto inputs = std::make_shared<std::vector<std::string>>();
  command->add_option("INPUT", *inputs, "input data files")->required();
  command->callback(
      [inputs, &exitStatus] { exitStatus = checkFiles(*inputs, std::cout); });
}

}  // namespace kajiyama::batch
