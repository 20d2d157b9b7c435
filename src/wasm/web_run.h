// One run of the engine on the bytes of an input data file, as the page
// needs it: the console program's report, console bytes and exit status for
// that file, the batch's messages, CSV, JSON and hydrograph, and the
// findings of the input check. Nothing is read from or written to the
// user's disk: the files of a run live in a scratch directory of the
// process's own file system (emscripten's in-memory one in the browser) and
// are removed before the call returns.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/diagnostics/diagnostics.h"
#include "records/run_end.h"

namespace kajiyama::web {

struct WebRun {
  // Names the run gave the two files, as its messages show them.
  std::string inputName;
  std::string reportName;
  // As the console program leaves them when its prompts are answered with
  // the two names: the report file's bytes (EUC-KR, CR LF, form feeds; what
  // it held when the run ended), standard output from the start banner to
  // the stop line, standard error, and the exit status.
  int status = -1;
  std::string report;
  std::string output;
  std::string error;
  // The failure that ended the run, with its line and column in the input
  // data file where the record layer knows them.
  std::optional<records::RunFailure> failure;
  // The run's messages in the compiler form of kajiyama-batch, and what
  // its check warns of in the input, as kajiyama-batch run shows them.
  std::vector<batch::Diagnostic> messages;
  std::vector<batch::Diagnostic> warnings;
  // kajiyama-batch check on the same bytes: the findings by line and
  // column, the run's floating-point faults included.
  std::vector<batch::Diagnostic> findings;
  // kajiyama-batch run --csv --json --svg: the four tables and the
  // hydrograph of a complete run (empty otherwise), and the JSON always.
  std::string stationsCsv;
  std::string runoffCsv;
  std::string summaryCsv;
  std::string annualCsv;
  std::string json;
  std::string svg;
};

// The name a run gives the input data file `fileName` (as the user's file
// is called): its last path component, when it is a plain name of at most
// 80 bytes that the console could be answered with; "INPUT.DAT" otherwise.
//   "C:\\data\\hantan.dat" -> "hantan.dat"   "" -> "INPUT.DAT"
std::string inputNameFor(std::string_view fileName);

// The report's name for the input named `inputName`: its extension (or a
// new one) .out, as kajiyama-batch names reports.
//   "hantan.dat" -> "hantan.out"   "HANTAN" -> "HANTAN.out"
//   "x.out" -> "x.out.out" (never the input itself)
std::string reportNameFor(const std::string& inputName);

// Runs `bytes` as the input data file called `fileName`.
WebRun runInput(std::string_view fileName, std::string_view bytes);

// kajiyama-batch check on `bytes` as the file called `fileName`: the
// findings, by line and column, the run's floating-point faults included.
std::vector<batch::Diagnostic> checkInputBytes(std::string_view fileName,
                                               std::string_view bytes);

}  // namespace kajiyama::web
