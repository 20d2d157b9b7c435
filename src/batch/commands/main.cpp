// kajiyama-batch: many watersheds without the console dialogue, with results
// for spreadsheets and plots.
#include <CLI/CLI.hpp>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "batch/commands/calibrate_command.h"
#include "batch/commands/check_command.h"
#include "batch/commands/convert_command.h"
#include "batch/commands/evaluate_command.h"
#include "batch/commands/run_command.h"
#include "batch/diagnostics/diagnostics.h"
#include "kajiyama_version.h"

namespace {

// Each run takes and gives back the same few blocks of memory (its state,
// its 64 KiB file blocks, its report's results). Given back to the system
// after every run, they would be faulted in again by the next: keep what
// was freed for the next run of the thread, and never map a block of its
// own for them.
void keepFreedMemoryForTheNextRun() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 16 * 1024 * 1024);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  keepFreedMemoryForTheNextRun();
  CLI::App app{"Monthly runoff of many watersheds by the Kajiyama method",
               "kajiyama-batch"};
  app.set_version_flag("--version",
                       std::string("kajiyama-batch ") + KAJIYAMA_VERSION);
  app.require_subcommand(1);
  int status = 0;
  kajiyama::batch::addRunCommand(app, status);
  kajiyama::batch::addCheckCommand(app, status);
  kajiyama::batch::addConvertCommand(app, status);
  kajiyama::batch::addEvaluateCommand(app, status);
  kajiyama::batch::addCalibrateCommand(app, status);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // --help and --version end here with status 0; every other parse error
    // is a usage error.
    return app.exit(error) == 0 ? 0 : kajiyama::batch::EXIT_USAGE;
  }
  return status;
}
