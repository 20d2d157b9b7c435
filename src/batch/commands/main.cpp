// kajiyama-batch: many watersheds without the console dialogue, with results
// for spreadsheets and plots.
#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "batch/commands/calibrate_command.h"
#include "batch/commands/check_command.h"
#include "batch/commands/convert_command.h"
#include "batch/commands/evaluate_command.h"
#include "batch/commands/run_command.h"
#if defined(KAJIYAMA_HAVE_THIESSEN)
#include "batch/commands/thiessen_command.h"
#endif
#include "batch/diagnostics/diagnostics.h"
#include "batch/files/standard_output.h"
#include "batch/inputs/input_check.h"
#include "kajiyama_version.h"
#include "records/process_streams.h"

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

// `text` with each line shown through printableText, its line ends kept.
std::string printableLines(const std::string& text) {
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    const std::size_t stop = end == std::string::npos ? text.size() : end;
    out += kajiyama::batch::printableText(
        std::string_view(text).substr(start, stop - start));
    if (end == std::string::npos) break;
    out += '\n';
    start = end + 1;
  }
  return out;
}

void reportUnforeseen(const char* what) {
  std::cout.flush();
  namespace batch = kajiyama::batch;
  std::fputs(batch::formatDiagnostic(batch::programError(what)).c_str(),
             stderr);
}

// Parses the command line and runs its subcommand; the exit status.
int runCommandLine(int argc, char** argv) {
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
#if defined(KAJIYAMA_HAVE_THIESSEN)
  kajiyama::batch::addThiessenCommand(app, status, argc, argv);
#endif
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // --help and --version end here with status 0; every other parse error
    // is a usage error. CLI11's message may quote an argument as it was
    // given: each of its lines is shown through printableText.
    std::ostringstream message;
    const int code = app.exit(error, std::cout, message);
    std::fputs(printableLines(message.str()).c_str(), stderr);
    return code == 0 ? 0 : kajiyama::batch::EXIT_USAGE;
  } catch (const std::exception& error) {
    // The work stopped on something no command foresaw (no memory left,
    // say): a message and status 1, never an abort.
    reportUnforeseen(error.what());
    return 1;
  } catch (...) {
    reportUnforeseen("an unknown exception");
    return 1;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  namespace batch = kajiyama::batch;
  // First of all, before any file is opened: a standard stream that is not
  // open is opened on the null device, so that no input or output of a run
  // takes its descriptor and receives the messages of the others; and a
  // write to a pipe nobody reads fails instead of ending the process, so
  // that a lost standard error or output never stops the runs.
  if (!kajiyama::records::prepareProcessStreams()) return 1;
#ifdef SIGXFSZ
  // A write beyond the file size limit fails (EFBIG) instead of ending the
  // process: the file being written is removed, the old one stays, and the
  // failure is told.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  keepFreedMemoryForTheNextRun();
  // The results on standard output, every write checked.
  batch::CheckedOutput output(1);
  std::streambuf* const previous = std::cout.rdbuf(&output);
  int status = runCommandLine(argc, argv);
  std::cout.flush();
  std::cout.rdbuf(previous);
  std::string why;
  if (!output.finish(why)) {
    std::fputs(batch::formatDiagnostic(
                   batch::programError("cannot write standard output: " + why))
                   .c_str(),
               stderr);
    if (status == 0 || status == batch::CHECK_WARNINGS) status = 1;
  }
  return status;
}
