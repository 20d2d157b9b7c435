// Many input data files run one after another or side by side on threads,
// each with its report and the files asked for beside it.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "batch/diagnostics/diagnostics.h"
#include "batch/files/call_files.h"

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

// The inputs of the batch and every file its runs may write or remove
// (reports, CSV, JSON, SVG), each looked at once: the clashes of an output
// with an input, and how each output is written.
CallFiles filesOfBatch(const BatchOptions& options);

// Calls `work(i)` once for every i below `count`, on up to `jobs` threads
// (at least one, at most one per item) that take the items in their order;
// returns when every call has returned. With one thread the calls are made
// on the calling thread. An exception of a call stops the handing out of
// items; the first is thrown on the calling thread once every thread has
// ended.
void forEachOnThreads(std::size_t count, unsigned jobs,
                      const std::function<void(std::size_t)>& work);

// Runs every input, writing each output as `files` found it; messages and
// progress go to `progress` (standard error of the process). Every report
// and result takes its name only when it is whole. Returns 0 when every
// run succeeded and 1 otherwise.
//
// SIGINT or SIGTERM stops the handing out of inputs: the runs in progress
// are finished and write their outputs, no other input is run, and the
// summary says how many were not run; the status is then 128 and the
// signal's number (130, 143). A second one of the same signal ends the
// process at once. An exception of a run is thrown on, as by
// forEachOnThreads.
int runBatch(const BatchOptions& options, const CallFiles& files,
             std::FILE* progress);

}  // namespace kajiyama::batch
