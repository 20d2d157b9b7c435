#include "batch/runner/batch_runner.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "batch/diagnostics/diagnostics.h"
#include "batch/files/file_bytes.h"
#include "batch/inputs/input_check.h"
#include "batch/outputs/csv_writer.h"
#include "batch/outputs/json_writer.h"
#include "batch/outputs/svg_hydrograph.h"
#include "batch/results/run_messages.h"
#include "batch/results/run_one.h"
#include "batch/results/watershed_result.h"

namespace kajiyama::batch {

namespace {

namespace fs = std::filesystem;

// What is left of one input once its outputs are written.
struct Finished {
  bool succeeded = false;
  std::string text;  // its messages and its line, ready to show
};

// Shows the inputs' messages in the order of the inputs, whichever thread
// finishes first: one line per input, or a bar that is redrawn on a
// terminal.
class Progress {
 public:
  Progress(std::FILE* out, std::size_t total, bool quiet)
      : out_(out),
        total_(total),
        quiet_(quiet),
        bar_(!quiet && total > 1 && ::isatty(::fileno(out)) == 1) {
    if (bar_) drawBar();
  }

  void finished(std::size_t index, Finished result) {
    const std::lock_guard<std::mutex> lock(mutex_);
    waiting_.emplace(index, std::move(result));
    while (!waiting_.empty() && waiting_.begin()->first == shown_) {
      const Finished& next = waiting_.begin()->second;
      if (!next.succeeded) ++failed_;
      if (bar_) std::fputs("\r\033[K", out_);
      std::fputs(next.text.c_str(), out_);
      waiting_.erase(waiting_.begin());
      ++shown_;
      if (bar_) drawBar();
    }
    std::fflush(out_);
  }

  void done() {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (bar_) std::fputs("\r\033[K", out_);
    if (!quiet_ && total_ > 1) {
      std::fprintf(out_,
                   "kajiyama-batch: %zu inputs, %zu succeeded, %zu failed\n",
                   total_, total_ - failed_, failed_);
    }
    std::fflush(out_);
  }

  bool bar() const { return bar_; }

 private:
  void drawBar() {
    constexpr std::size_t WIDTH = 40;
    const std::size_t filled = total_ == 0 ? WIDTH : shown_ * WIDTH / total_;
    std::string line = "\r[";
    line.append(filled, '#');
    line.append(WIDTH - filled, '.');
    line += "] " + std::to_string(shown_) + "/" + std::to_string(total_);
    if (failed_ > 0) line += ", " + std::to_string(failed_) + " failed";
    std::fputs(line.c_str(), out_);
  }

  std::FILE* out_;
  std::size_t total_;
  bool quiet_;
  bool bar_;
  std::mutex mutex_;
  std::map<std::size_t, Finished> waiting_;
  std::size_t shown_ = 0;
  std::size_t failed_ = 0;
};

std::string reportPathOf(const BatchOptions& options,
                         const std::string& input) {
  return outputBase(options, input) + ".out";
}

// Runs one input and writes what was asked for; keeps nothing of the run.
Finished runInput(const BatchOptions& options, const std::string& input,
                  bool lineEach) {
  const std::string base = outputBase(options, input);
  const std::string report = reportPathOf(options, input);
  const bool results = options.csv || options.json || options.svg;
  const RunOutcome outcome = runOne(
      input, report, results ? StationRows::kKept : StationRows::kDropped);
  std::vector<Diagnostic> messages = runDiagnostics(outcome, input, report);
  // What check says of the input: its warnings go with the run's messages,
  // those of the input in the order of its lines.
  const std::vector<Diagnostic> warnings = inputWarnings(input);
  messages.insert(messages.end(), warnings.begin(), warnings.end());
  std::stable_sort(messages.begin(), messages.end(),
                   [&input](const Diagnostic& a, const Diagnostic& b) {
                     const bool aOther = a.file != input;
                     const bool bOther = b.file != input;
                     if (aOther != bOther) return bOther;
                     if (aOther) return false;
                     return a.line != b.line ? a.line < b.line
                                             : a.column < b.column;
                   });
  const WatershedResult result =
      results ? readWatershedResult(outcome) : WatershedResult{};

  struct Output {
    std::string path;
    std::string bytes;
  };
  std::vector<Output> outputs;
  std::vector<std::string> stale;
  if (options.csv) {
    for (const char* suffix :
         {".stations.csv", ".runoff.csv", ".summary.csv", ".annual.csv"}) {
      if (!result.complete) stale.push_back(base + suffix);
    }
    if (result.complete) {
      outputs.push_back({base + ".stations.csv", stationsCsv(result)});
      outputs.push_back({base + ".runoff.csv", runoffCsv(result)});
      outputs.push_back({base + ".summary.csv", summaryCsv(result)});
      outputs.push_back({base + ".annual.csv", annualCsv(result)});
    }
  }
  if (options.svg) {
    if (result.complete) {
      outputs.push_back({base + ".svg", hydrographSvg(result)});
    } else {
      stale.push_back(base + ".svg");
    }
  }
  // A failed run leaves no results of an earlier run of the same input.
  for (const std::string& path : stale) {
    std::error_code ignored;
    fs::remove(path, ignored);
  }
  bool succeeded =
      outcome.status == 0 && !(options.strict && !warnings.empty());
  for (const Output& output : outputs) {
    if (const std::optional<FileFailure> failure =
            writeWholeFile(output.path, output.bytes)) {
      messages.push_back(fileFailureDiagnostic(*failure));
      succeeded = false;
    }
  }
  if (options.json) {
    std::vector<Diagnostic> runMessages;
    for (const Diagnostic& message : messages) {
      if (message.severity == Severity::kError) runMessages.push_back(message);
    }
    RunRecord record{input,       report,  outcome.status,
                     runMessages, &result, warnings};
    if (!succeeded && outcome.status == 0) record.status = 1;
    const std::string path = base + ".json";
    if (const std::optional<FileFailure> failure =
            writeWholeFile(path, runJson(record))) {
      messages.push_back(fileFailureDiagnostic(*failure));
      succeeded = false;
    }
  }

  Finished finished;
  finished.succeeded = succeeded;
  // Quiet: nothing of a run that succeeded, its warnings neither.
  for (const Diagnostic& message : messages) {
    if (options.quiet && succeeded) break;
    finished.text += formatDiagnostic(message);
  }
  if (lineEach) {
    if (succeeded) {
      finished.text += "ok      " + printableText(input) + " -> " +
                       printableText(report) + "\n";
    } else {
      finished.text +=
          "failed  " + printableText(input) + " (exit status " +
          std::to_string(outcome.status == 0 ? 1 : outcome.status) + ")\n";
    }
  }
  return finished;
}

}  // namespace

std::string outputBase(const BatchOptions& options, const std::string& input) {
  const fs::path path(input);
  const fs::path dir =
      options.outDir.empty() ? path.parent_path() : fs::path(options.outDir);
  const fs::path stem = path.stem();
  return dir.empty() ? stem.string() : (dir / stem).string();
}

std::vector<Diagnostic> outputClashes(const BatchOptions& options) {
  std::vector<Diagnostic> clashes;
  std::map<std::string, std::string> byBase;
  // The outputs of an input are files in one directory: each directory is
  // resolved once, however many inputs write there.
  std::map<std::string, fs::path> resolvedDirectories;
  for (const std::string& input : options.inputs) {
    const fs::path written = outputBase(options, input);
    const fs::path directory = written.parent_path();
    const auto [known, added] =
        resolvedDirectories.try_emplace(directory.string());
    if (added) {
      // A directory that can't be resolved is compared as it is written.
      std::error_code error;
      const fs::path resolved = fs::weakly_canonical(
          fs::absolute(directory.empty() ? fs::path(".") : directory, error),
          error);
      known->second = error ? directory : resolved;
    }
    const std::string base = (known->second / written.filename()).string();
    const auto [at, inserted] = byBase.emplace(base, input);
    if (!inserted && at->second != input) {
      clashes.push_back(programError("inputs " + at->second + " and " + input +
                                     " would both write " +
                                     reportPathOf(options, input)));
    } else if (!inserted) {
      clashes.push_back(programError("input " + input + " is named twice"));
    }
  }
  return clashes;
}

void forEachOnThreads(std::size_t count, unsigned jobs,
                      const std::function<void(std::size_t)>& work) {
  std::atomic<std::size_t> next{0};
  // The first exception of a call (no memory left, say) stops the handing
  // out of items and goes on to the caller once every thread has ended,
  // as it would from one thread; on a thread of its own it would end the
  // process.
  std::mutex unforeseenMutex;
  std::exception_ptr unforeseen;
  auto worker = [&] {
    try {
      for (;;) {
        const std::size_t index = next.fetch_add(1);
        if (index >= count) return;
        work(index);
      }
    } catch (...) {
      next = count;
      const std::lock_guard<std::mutex> lock(unforeseenMutex);
      if (!unforeseen) unforeseen = std::current_exception();
    }
  };
  const unsigned threads =
      static_cast<unsigned>(std::min<std::size_t>(std::max(1u, jobs), count));
  if (threads <= 1) {
    worker();
  } else {
    std::vector<std::jthread> pool;
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker);
  }
  if (unforeseen) std::rethrow_exception(unforeseen);
}

int runBatch(const BatchOptions& options, std::FILE* progressOut) {
  Progress progress(progressOut, options.inputs.size(), options.quiet);
  const bool lineEach = !options.quiet && !progress.bar();
  std::atomic<bool> anyFailed{false};
  forEachOnThreads(options.inputs.size(), options.jobs, [&](std::size_t index) {
    Finished finished = runInput(options, options.inputs[index], lineEach);
    if (!finished.succeeded) anyFailed = true;
    progress.finished(index, std::move(finished));
  });
  progress.done();
  return anyFailed ? 1 : 0;
}

}  // namespace kajiyama::batch
