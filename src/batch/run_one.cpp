#include "batch/run_one.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>

#include "records/units.h"
#include "run/run_observer.h"
#include "run/run_watershed.h"

namespace kajiyama::batch {

namespace {

// The record layer of today keeps the units of the run under way in one
// place for the process, so runs in this process take turns.
std::mutex runTurn;

// Both answers are blank, so the record layer takes the two arguments.
constexpr std::string_view BLANK_ANSWERS = "\n\n";
constexpr std::size_t LONGEST_NAME = 80;

class Capture final : public RunObserver {
 public:
  Capture(RunOutcome& outcome, const records::CapturedStreams& streams)
      : outcome_(outcome), streams_(streams) {}

  void stationBlockDone(const WatershedRun& run) override {
    StationBlock block;
    block.slot = run.stationNumber;
    block.heading = run.stationHeading;
    block.name = run.stationName;
    block.area = run.stationArea;
    block.yearCount = run.yearCount;
    for (int year = 1; year <= run.yearCount; ++year) {
      block.yearLabels.push_back(run.yearLabels[year - 1]);
      std::array<float, MONTHS> rain{}, weighted{};
      for (int month = 1; month <= MONTHS; ++month) {
        rain[month - 1] = run.stationRain(month, year);
        weighted[month - 1] =
            run.weightedRain[run.stationNumber - 1](month, year);
      }
      block.rain.push_back(rain);
      block.weighted.push_back(weighted);
    }
    outcome_.stations.push_back(std::move(block));
  }

  void runEnded(const WatershedRun& run, int status) override {
    outcome_.status = status;
    outcome_.state = std::make_unique<WatershedRun>(run);
    // A failed read of the input data file: the line is the record under
    // way, or the one that was due when the file had ended.
    const std::string& error = streams_.error;
    if (run.inputUnit != 0 && error.find(": READ(") != std::string::npos) {
      inputRecords_ = records::recordsRead(run.inputUnit);
    }
  }

  long inputRecords() const { return inputRecords_; }

 private:
  RunOutcome& outcome_;
  const records::CapturedStreams& streams_;
  long inputRecords_ = -1;
};

// The failure message on standard error that begins at `from`, if any, and
// where it ends:
//   CR LF "run-time error F6416: OPEN(A.DAT)" CR LF "- file not found" CR LF
//   CR LF "run-time error M6103: MATH" CR LF "- floating-point error: ..."
//   CR LF "input error: READ(A.DAT) line 7" CR LF "- what" CR LF
std::optional<RunFailure> parseFailure(std::string_view error,
                                       std::size_t& from) {
  RunFailure failure;
  const std::size_t runtime = error.find("run-time error ", from);
  const std::size_t input = error.find("input error: ", from);
  std::size_t lineEnd = 0;
  if (runtime != std::string_view::npos &&
      (input == std::string_view::npos || runtime < input)) {
    std::size_t pos = runtime + 15;
    const std::size_t colon = error.find(':', pos);
    if (colon == std::string_view::npos) return std::nullopt;
    failure.code = std::string(error.substr(pos, colon - pos));
    lineEnd = error.find("\r\n", colon);
    if (lineEnd == std::string_view::npos) return std::nullopt;
    const std::string_view rest = error.substr(colon + 2, lineEnd - colon - 2);
    const std::size_t paren = rest.find('(');
    if (paren == std::string_view::npos) {
      failure.statement = std::string(rest);
    } else {
      failure.statement = std::string(rest.substr(0, paren));
      failure.fileName =
          std::string(rest.substr(paren + 1, rest.size() - paren - 2));
    }
  } else if (input != std::string_view::npos) {
    failure.statement = "INPUT";
    lineEnd = error.find("\r\n", input);
    if (lineEnd == std::string_view::npos) return std::nullopt;
    const std::string_view head = error.substr(input, lineEnd - input);
    const std::size_t open = head.find('(');
    const std::size_t close = head.rfind(") line ");
    if (open == std::string_view::npos || close == std::string_view::npos) {
      return std::nullopt;
    }
    failure.fileName = std::string(head.substr(open + 1, close - open - 1));
    failure.line = std::stol(std::string(head.substr(close + 7)));
  } else {
    return std::nullopt;
  }
  const std::size_t text = lineEnd + 2;
  from = text;
  if (error.substr(text, 2) != "- ") return failure;
  const std::size_t textEnd = error.find("\r\n", text);
  if (textEnd == std::string_view::npos) return failure;
  failure.message = std::string(error.substr(text + 2, textEnd - text - 2));
  from = textEnd + 2;
  return failure;
}

// The name the record layer is given: at most 80 bytes are taken from an
// argument, so a longer path goes as its path relative to the working
// directory when that is short enough.
std::string nameForRecordLayer(const std::string& path) {
  if (path.size() <= LONGEST_NAME) return path;
  std::error_code ignored;
  const std::string relative =
      std::filesystem::relative(path, ignored).string();
  return !relative.empty() && relative.size() <= LONGEST_NAME ? relative : path;
}

}  // namespace

RunOutcome runOne(const std::string& inputPath, const std::string& reportPath) {
  RunOutcome outcome;
  const std::string input = nameForRecordLayer(inputPath);
  const std::string report = nameForRecordLayer(reportPath);
  if (input.size() > LONGEST_NAME || report.size() > LONGEST_NAME) {
    RunFailure failure;
    failure.statement = "OPEN";
    failure.fileName = input.size() > LONGEST_NAME ? inputPath : reportPath;
    failure.message = "path longer than 80 bytes";
    outcome.status = 1;
    outcome.failures.push_back(failure);
    return outcome;
  }
  records::CapturedStreams streams{std::string(BLANK_ANSWERS)};
  Capture capture(outcome, streams);
  {
    const std::lock_guard<std::mutex> turn(runTurn);
    runWatershed(streams, {input, report}, capture);
  }
  outcome.output = std::move(streams.output);
  outcome.error = std::move(streams.error);
  std::size_t from = 0;
  while (std::optional<RunFailure> failure =
             parseFailure(outcome.error, from)) {
    if (failure->statement == "READ" && capture.inputRecords() >= 0) {
      failure->line = failure->code == "F6501" ? capture.inputRecords() + 1
                                               : capture.inputRecords();
    }
    outcome.failures.push_back(std::move(*failure));
  }
  return outcome;
}

}  // namespace kajiyama::batch
