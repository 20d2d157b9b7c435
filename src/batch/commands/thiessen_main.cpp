// kajiyama-batch-thiessen: the work of `kajiyama-batch thiessen`, which
// starts it with the subcommand's arguments.
#include <CLI/CLI.hpp>
#include <csignal>
#include <iostream>

#include "batch/commands/thiessen_command.h"
#include "batch/diagnostics/diagnostics.h"

int main(int argc, char** argv) {
  CLI::App app{"Thiessen areas of a rain-gauge network",
               "kajiyama-batch thiessen"};
#ifdef SIGXFSZ
  // As in kajiyama-batch: a write beyond the file size limit fails.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  kajiyama::batch::ThiessenOptions options;
  kajiyama::batch::addThiessenOptions(app, options);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return app.exit(error) == 0 ? 0 : kajiyama::batch::EXIT_USAGE;
  }
  return kajiyama::batch::thiessenAreas(options, std::cout, std::cerr);
}
