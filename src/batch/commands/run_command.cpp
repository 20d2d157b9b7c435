/*
 * Defines the subcommand that runs a batch. Its options are bound to one shared `BatchOptions`,
 * and the callback examines the whole call before handing it to `runBatch`. Clashes between paths
 * are looked for first, and only then is the output directory created. A check that fails sets
 * `exitStatus` and returns, so no run starts after it.
 */
#include "batch/commands/run_command.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <system_error>
#include <thread>

#include "batch/diagnostics/diagnostics.h"
#include "batch/runner/batch_runner.h"

namespace kajiyama::batch {

void addRunCommand(CLI::App& app, int& exitStatus) {
  auto options = std::make_shared<BatchOptions>();
  // `hardware_concurrency` may return 0 when the number of cores is unknown, and the floor of 1
  // still leaves one job. The range check below looks at a value given with --jobs, not at this
  // default.
  options->jobs = std::max(1u, std::thread::hardware_concurrency());
  CLI::App* run = app.add_subcommand(
      "run",
      "Run each input data file and write its report <stem>.out, "
      "byte for byte the console program's");
  run->footer(
      "Exit status: 0 when every run succeeded, 1 when any failed, 2 for a "
      "usage error (an output that is one of the inputs among them); 130 or "
      "143 when stopped by SIGINT or SIGTERM.");
  run->add_option("INPUT", options->inputs, "input data files")->required();
  run->add_option("--out-dir", options->outDir,
                  "directory for the outputs (default: beside each input)");
  run->add_option("-j,--jobs", options->jobs,
                  "runs side by side on threads (default: the number of cores)")
      ->check(CLI::Range(1u, 1024u));
  run->add_flag("--csv", options->csv,
                "also write <stem>.stations.csv, <stem>.runoff.csv, "
                "<stem>.summary.csv and <stem>.annual.csv");
  run->add_flag("--json", options->json, "also write <stem>.json");
  run->add_flag("--svg", options->svg, "also write the hydrograph <stem>.svg");
  run->add_flag("-q,--quiet", options->quiet,
                "show only the messages of failed runs");
  run->add_flag("--strict", options->strict,
                "fail a run whose input check warns of (its report is still "
                "written)");
  run->callback([options, &exitStatus] {
    std::vector<Diagnostic> clashes = outputClashes(*options);
    // Every output looked at once, before any run: none may be an input.
    const CallFiles files =
        clashes.empty() ? filesOfBatch(*options) : CallFiles();
    // `files` is left empty when the first list already holds clashes, so it is asked for its own
    // only when that list is empty.
    if (clashes.empty()) clashes = files.clashes();
    if (!clashes.empty()) {
      printDiagnostics(std::cerr, clashes);
      exitStatus = EXIT_USAGE;
      return;
    }
    // `create_directories` also makes missing parents, and a directory that already exists is no
    // error. The overload with an error code turns a failure into a message and status 1 instead
    // of an exception.
    if (!options->outDir.empty()) {
      std::error_code error;
      std::filesystem::create_directories(options->outDir, error);
      if (error) {
        printDiagnostics(
            std::cerr,
            {programError("cannot create the directory " + options->outDir +
                          ": " + error.message())});
        exitStatus = 1;
        return;
      }
    }
    exitStatus = runBatch(*options, files, stderr);
  });
}

}  // namespace kajiyama::batch
