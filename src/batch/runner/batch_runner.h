// Many input data files run one after another or side by side on threads,
// each with its report and the files asked for beside it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace kajiyama::batch {

struct BatchOptions {
  std::vector<std::string> inputs;
  std::string outDir;  // empty: beside each input
  unsigned jobs = 1;
  bool csv = false;
  bool json = false;
  bool svg = false;
  bool quiet = false;
};

// Where the outputs of `input` go: `<dir>/<stem>` without an extension.
std::string outputBase(const BatchOptions& options, const std::string& input);

// Two inputs whose outputs would be the same files: a message for each such
// pair, its paths shown through printableText; empty when every input has
// its own.
std::vector<std::string> outputClashes(const BatchOptions& options);

// Runs every input; messages and progress go to `progress` (standard error
// of the process). Returns 0 when every run succeeded and 1 otherwise.
int runBatch(const BatchOptions& options, std::FILE* progress);

}  // namespace kajiyama::batch
