#include "batch/runner/batch_runner.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <exception>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "batch/diagnostics/diagnostics.h"
#include "batch/files/file_bytes.h"
#include "batch/files/replace_file.h"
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
  bool run = true;   // false: not run, the batch was stopped before it
  std::string text;  // its messages and its line, ready to show
};

// The first of SIGINT and SIGTERM that came while an Interruption lived;
// 0 while none has.
std::atomic<int> caughtSignal{0};
static_assert(std::atomic<int>::is_always_lock_free,
              "the signal handler may only touch a lock-free atomic");

extern "C" void noteSignal(int signal) {
  int none = 0;
  caughtSignal.compare_exchange_strong(none, signal);
}

// While it lives, SIGINT and SIGTERM are only noted, so that the batch can
// stop between runs; the handler is reset at its first call, so the same
// signal a second time ends the process at once. A signal the batch was
// started with ignored (nohup, a background job of a shell) stays ignored.
class Interruption {
 public:
  Interruption() {
    caughtSignal = 0;
#ifdef _WIN32
    previousInterrupt_ = std::signal(SIGINT, noteSignal);
    if (previousInterrupt_ == SIG_IGN) std::signal(SIGINT, SIG_IGN);
    previousTerminate_ = std::signal(SIGTERM, noteSignal);
    if (previousTerminate_ == SIG_IGN) std::signal(SIGTERM, SIG_IGN);
#else
    struct sigaction noting {};
    noting.sa_handler = noteSignal;
    sigemptyset(&noting.sa_mask);
    // Calls under way go on (SA_RESTART): a run in progress is finished.
    noting.sa_flags = SA_RESTART | SA_RESETHAND;
    for (const auto& [signal, previous] :
         {std::pair{SIGINT, &previousInterrupt_},
          std::pair{SIGTERM, &previousTerminate_}}) {
      sigaction(signal, nullptr, previous);
      if (previous->sa_handler != SIG_IGN) {
        sigaction(signal, &noting, nullptr);
      }
    }
#endif
  }
  ~Interruption() {
#ifdef _WIN32
    std::signal(SIGINT, previousInterrupt_);
    std::signal(SIGTERM, previousTerminate_);
#else
    sigaction(SIGINT, &previousInterrupt_, nullptr);
    sigaction(SIGTERM, &previousTerminate_, nullptr);
#endif
  }
  Interruption(const Interruption&) = delete;
  Interruption& operator=(const Interruption&) = delete;

  // The signal that came, or 0.
  int signal() const { return caughtSignal.load(); }

 private:
#ifdef _WIN32
  void (*previousInterrupt_)(int);
  void (*previousTerminate_)(int);
#else
  struct sigaction previousInterrupt_ {};
  struct sigaction previousTerminate_ {};
#endif
};

const char* signalName(int signal) {
  return signal == SIGINT    ? "SIGINT"
         : signal == SIGTERM ? "SIGTERM"
                             : "a signal";
}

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
      if (!next.run) {
        ++notRun_;
      } else if (!next.succeeded) {
        ++failed_;
      }
      if (bar_) std::fputs("\r\033[K", out_);
      std::fputs(next.text.c_str(), out_);
      waiting_.erase(waiting_.begin());
      ++shown_;
      if (bar_) drawBar();
    }
    std::fflush(out_);
  }

  // The summary; `signal`, if not 0, stopped the batch, and the summary is
  // shown however few the inputs and however quiet the batch.
  void done(int signal) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (bar_) std::fputs("\r\033[K", out_);
    if (signal != 0) {
      std::fprintf(out_,
                   "kajiyama-batch: %zu inputs, %zu succeeded, %zu failed, "
                   "%zu not run: stopped by %s\n",
                   total_, total_ - failed_ - notRun_, failed_, notRun_,
                   signalName(signal));
    } else if (!quiet_ && total_ > 1) {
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
  std::size_t notRun_ = 0;
};

std::string reportPathOf(const BatchOptions& options,
                         const std::string& input) {
  return outputBase(options, input) + ".out";
}

// The CSV files of an input, beside its base.
constexpr const char* CSV_SUFFIXES[] = {".stations.csv", ".runoff.csv",
                                        ".summary.csv", ".annual.csv"};

// Runs one input and writes what was asked for, each output as `files`
// found it; keeps nothing of the run.
Finished runInput(const BatchOptions& options, const CallFiles& files,
                  const std::string& input, bool lineEach) {
  const std::string base = outputBase(options, input);
  const std::string report = reportPathOf(options, input);
  const bool results = options.csv || options.json || options.svg;
  const RunOutcome outcome = runOne(
      input, report, results ? StationRows::kKept : StationRows::kDropped,
      files.target(report));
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
    for (const char* suffix : CSV_SUFFIXES) {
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
  bool succeeded =
      outcome.status == 0 && !(options.strict && !warnings.empty());
  // A failed run leaves no results of an earlier run of the same input; one
  // that can't be removed fails the run.
  for (const std::string& path : stale) {
    if (const std::optional<FileFailure> failure = removeOutput(path)) {
      messages.push_back(fileFailureDiagnostic(*failure));
      succeeded = false;
    }
  }
  for (const Output& output : outputs) {
    if (const std::optional<FileFailure> failure = writeWholeFile(
            output.path, output.bytes, files.target(output.path))) {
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
            writeWholeFile(path, runJson(record), files.target(path))) {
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

CallFiles filesOfBatch(const BatchOptions& options) {
  CallFiles files;
  for (const std::string& input : options.inputs) files.addInput(input);
  for (const std::string& input : options.inputs) {
    const std::string base = outputBase(options, input);
    files.addOutput(reportPathOf(options, input));
    if (options.csv) {
      for (const char* suffix : CSV_SUFFIXES) files.addOutput(base + suffix);
    }
    if (options.svg) files.addOutput(base + ".svg");
    if (options.json) files.addOutput(base + ".json");
  }
  return files;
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

int runBatch(const BatchOptions& options, const CallFiles& files,
             std::FILE* progressOut) {
  const Interruption interruption;
  Progress progress(progressOut, options.inputs.size(), options.quiet);
  const bool lineEach = !options.quiet && !progress.bar();
  std::atomic<bool> anyFailed{false};
  forEachOnThreads(options.inputs.size(), options.jobs, [&](std::size_t index) {
    // Stopped: the inputs not yet begun are passed over, in order.
    Finished finished;
    if (interruption.signal() != 0) {
      finished.run = false;
    } else {
      finished = runInput(options, files, options.inputs[index], lineEach);
      if (!finished.succeeded) anyFailed = true;
    }
    progress.finished(index, std::move(finished));
  });
  const int signal = interruption.signal();
  progress.done(signal);
  if (signal != 0) return 128 + signal;
  return anyFailed ? 1 : 0;
}

}  // namespace kajiyama::batch
