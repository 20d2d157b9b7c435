// Running the built kajiyama-batch in a directory and capturing what it
// shows.
#pragma once

#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/temp_dir.h"

namespace kajiyama::testing {

// Runs kajiyama-batch with `arguments` in `dir`, standard input empty, and
// standard output and error read to their ends. Gives up (and fails the
// test) after `timeoutSeconds`.
ProgramResult runBatch(const std::string& dir,
                       const std::vector<std::string>& arguments,
                       int timeoutSeconds = 120);
// The same with the standard streams set up by `setup`; its command, if any,
// is run with the binary's path in the environment variable KAJIYAMA_BATCH
// (for instance /bin/sh -c and a script ending in exec "$KAJIYAMA_BATCH").
ProgramResult runBatch(const std::string& dir,
                       const std::vector<std::string>& arguments,
                       StreamSetup setup);

// Every regular file under `dir`, by its path relative to `dir`, with its
// bytes.
std::vector<std::pair<std::string, std::string>> filesUnder(
    const std::string& dir);

// `count` copies of examples/hantan.dat as in/h1.dat ... in/hN.dat under
// `dir`; their paths relative to it.
std::vector<std::string> copiesOfTheExample(const TempDir& dir, int count);

}  // namespace kajiyama::testing
