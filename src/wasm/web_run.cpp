#include "wasm/web_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>

#include "batch/files/file_bytes.h"
#include "batch/files/replace_file.h"
#include "batch/inputs/input_check.h"
#include "batch/outputs/csv_writer.h"
#include "batch/outputs/json_writer.h"
#include "batch/outputs/svg_hydrograph.h"
#include "batch/results/run_messages.h"
#include "batch/results/run_one.h"
#include "batch/results/watershed_result.h"

namespace kajiyama::web {

namespace {

constexpr std::string_view FALLBACK_INPUT_NAME = "INPUT.DAT";

// The working directory of one run: made empty and entered on creation,
// emptied, left and removed at the end, so that the relative names the
// console is answered with find only this run's files.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    static unsigned serial = 0;
    if (char* here = getcwd(nullptr, 0)) {
      previous_ = here;
      std::free(here);
    }
    path_ = "/tmp/kajiyama-web-" + std::to_string(++serial);
    struct stat status {};
    if (::stat("/tmp", &status) != 0) ::mkdir("/tmp", 0700);
    ::mkdir(path_.c_str(), 0700);
    entered_ = ::chdir(path_.c_str()) == 0;
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  ~ScratchDirectory() {
    for (const std::string& name : files_) std::remove(name.c_str());
    if (!previous_.empty()) static_cast<void>(::chdir(previous_.c_str()));
    ::rmdir(path_.c_str());
  }

  bool entered() const { return entered_; }
  // A file of this directory to remove at the end.
  void keep(std::string name) { files_.push_back(std::move(name)); }

 private:
  std::string previous_;
  std::string path_;
  bool entered_ = false;
  std::vector<std::string> files_;
};

// Puts `bytes` into the scratch directory as the file `name`; the message
// when that fails.
std::optional<batch::Diagnostic> scratchFailure(const ScratchDirectory& scratch,
                                                const std::string& name,
                                                std::string_view bytes) {
  if (!scratch.entered()) {
    return batch::Diagnostic{name, 0, 0, batch::Severity::kError,
                             "no directory for the run's files"};
  }
  if (const auto failure = batch::writeWholeFile(name, bytes)) {
    return batch::fileFailureDiagnostic(*failure);
  }
  return std::nullopt;
}

}  // namespace

std::string inputNameFor(std::string_view fileName) {
  const std::size_t slash = fileName.find_last_of("/\\");
  if (slash != std::string_view::npos) fileName.remove_prefix(slash + 1);
  bool plain = !fileName.empty() && fileName.size() <= 80 &&
               fileName.front() != ' ' && fileName.back() != ' ' &&
               fileName != "." && fileName != "..";
  for (const char byte : fileName) {
    const auto code = static_cast<unsigned char>(byte);
    if (code < 0x20 || code == 0x7F) plain = false;
  }
  return std::string(plain ? fileName : FALLBACK_INPUT_NAME);
}

std::string reportNameFor(const std::string& inputName) {
  const std::size_t dot = inputName.rfind('.');
  std::string report =
      (dot == std::string::npos || dot == 0 ? inputName
                                            : inputName.substr(0, dot)) +
      ".out";
  if (report == inputName) report += ".out";
  return report;
}

WebRun runInput(std::string_view fileName, std::string_view bytes) {
  WebRun web;
  web.inputName = inputNameFor(fileName);
  web.reportName = reportNameFor(web.inputName);

  ScratchDirectory scratch;
  scratch.keep(web.inputName);
  scratch.keep(web.reportName);
  if (const auto failure = scratchFailure(scratch, web.inputName, bytes)) {
    web.status = records::EXIT_FAILURE_STOP;
    web.messages.push_back(*failure);
    return web;
  }

  // The console program, its two prompts answered with the two names, and
  // what the batch reads out of that one run.
  batch::RunOutcome outcome =
      batch::runOnConsole(web.inputName + "\n" + web.reportName + "\n");
  web.status = outcome.status;
  web.output = std::move(outcome.output);
  web.error = std::move(outcome.error);
  if (batch::readWholeFile(web.reportName, web.report)) web.report.clear();
  if (!outcome.failures.empty()) web.failure = outcome.failures.front();
  web.messages = batch::runDiagnostics(outcome, web.inputName, web.reportName);
  const batch::WatershedResult result = batch::readWatershedResult(outcome);
  if (result.complete) {
    web.stationsCsv = batch::stationsCsv(result);
    web.runoffCsv = batch::runoffCsv(result);
    web.summaryCsv = batch::summaryCsv(result);
    web.annualCsv = batch::annualCsv(result);
    web.svg = batch::hydrographSvg(result);
  }
  // The check's findings from the same run; its warnings are what the batch
  // shows beside the run's messages.
  web.findings = batch::checkInputRun(bytes, web.inputName, outcome);
  for (const batch::Diagnostic& finding : web.findings) {
    if (finding.severity == batch::Severity::kWarning) {
      web.warnings.push_back(finding);
    }
  }
  // The JSON holds the run's errors; check's warnings go beside them.
  std::vector<batch::Diagnostic> errors;
  for (const batch::Diagnostic& message : web.messages) {
    if (message.severity == batch::Severity::kError) errors.push_back(message);
  }
  const batch::RunRecord record{web.inputName, web.reportName, web.status,
                                errors,        &result,        web.warnings};
  web.json = batch::runJson(record);
  return web;
}

std::vector<batch::Diagnostic> checkInputBytes(std::string_view fileName,
                                               std::string_view bytes) {
  const std::string name = inputNameFor(fileName);
  ScratchDirectory scratch;
  scratch.keep(name);
  if (const auto failure = scratchFailure(scratch, name, bytes)) {
    return {*failure};
  }
  return batch::checkInputFile(name);
}

}  // namespace kajiyama::web
