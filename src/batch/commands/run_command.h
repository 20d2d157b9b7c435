// kajiyama-batch run [options] INPUT...
#pragma once

#include <CLI/CLI.hpp>

namespace kajiyama::batch {

// Adds the subcommand `run` with its options; its callback runs the batch
// and sets `exitStatus`.
void addRunCommand(CLI::App& app, int& exitStatus);

}  // namespace kajiyama::batch
