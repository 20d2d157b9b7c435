// Many input data files run one after another or side by side on threads,
// each with its report and the files asked for beside it.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "batch/diagnostics/diagnostics.h"

namespace kajiyama::batch {

struct BatchOptions {
  std::vector<std::string> inputs;
  std::string outDir;  // empty: beside each input
  unsigned jobs = 1;
  bool csv = false;
  bool json = false;
  bool svg = false;
  bool quiet = false;
  bool strict = false;  // a run whose input check warns of fails
};

// Where the outputs of `input` go: `<dir>/<stem>` without an extension.
std::string outputBase(const BatchOptions& options, const std::string& input);

// Two inputs whose outputs would be the same files: a usage error for each
// such pair; empty when every input has its own.
std::vector<Diagnostic> outputClashes(const BatchOptions& options);

// Calls `work(i)` once for every i below `count`, on up to `jobs` threads
// (at least one, at most one per item) that take the items in their order;
// returns when every call has returned. With one thread the calls are made
// on the calling thread. An exception of a call stops the handing out of
// items; the first is thrown on the calling thread once every thread has
// ended.
void forEachOnThreads(std::size_t count, unsigned jobs,
                      const std::function<void(std::size_t)>& work);

// Runs every input; messages and progress go to `progress` (standard error
// of the process). Returns 0 when every run succeeded and 1 otherwise. An
// exception of a run is thrown on, as by forEachOnThreads.
int runBatch(const BatchOptions& options, std::FILE* progress);

}  // namespace kajiyama::batch
