// kajiyama-batch: many watersheds without the console dialogue, with results
// for spreadsheets and plots.
#include <CLI/CLI.hpp>

#include "batch/calibrate_command.h"
#include "batch/check_command.h"
#include "batch/convert_command.h"
#include "batch/diagnostics.h"
#include "batch/evaluate_command.h"
#include "batch/run_command.h"

int main(int argc, char** argv) {
  CLI::App app{"Monthly runoff of many watersheds by the Kajiyama method",
               "kajiyama-batch"};
  app.set_version_flag("--version", "kajiyama-batch 1.0");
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
