// Pieces of a run inside this process: a record layer over captured
// streams, ended through Exit; the report file of such a run; text items as
// the run holds them.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "records/items.h"
#include "records/units.h"
#include "support/program_run.h"
#include "watershed/watershed_run.h"

namespace kajiyama::testing {

// The unit the report file is connected to.
inline constexpr int REPORT_UNIT = 6;

// A piece of a run, given the run's record layer.
using Body = std::function<void(records::RecordUnits&)>;

// What a run in this process left on its captured streams, and its exit
// status (-1 if it never ended).
struct InProcessRun {
  std::string output;
  std::string error;
  int status = -1;
};

// Runs `body` on a fresh record layer over `streams` with `arguments` as
// the command line, then ends the run through Exit with status 0 unless
// `body` ended it. Returns the exit status.
int runOnStreams(records::ConsoleStreams& streams,
                 std::vector<std::string> arguments, const Body& body);

// The same over captured streams with `input` as standard input.
InProcessRun runOnRecordLayer(std::string input, const Body& body);
InProcessRun runOnRecordLayer(std::string input,
                              std::vector<std::string> arguments,
                              const Body& body);

// The report file of a run in this process: a fresh record layer over
// captured streams, with a new file in a temporary directory opened on
// REPORT_UNIT with status unknown. finish() ends the run with the normal
// stop, which writes the file out and closes it, checks that the run ended
// with status 0, and returns the file's bytes.
class ReportFile {
 public:
  ReportFile();
  std::string finish();
  // Runs `body` on this run's record layer; when it ends the run (a failure
  // stop or a floating-point fault), the exit status after Exit, else -1.
  int runUntilEnd(const std::function<void()>& body);
  records::RecordUnits& units() { return units_; }
  // A run state whose stages write to this report file.
  void attach(WatershedRun& run) {
    run.units = &units_;
    run.reportUnit = REPORT_UNIT;
  }
  const records::CapturedStreams& streams() const { return streams_; }

 private:
  TempDir dir_;
  records::CapturedStreams streams_;
  records::RecordUnits units_;
};

// A text item as the run holds it: the bytes (at most 80), then blanks.
records::Text80 text80(std::string_view bytes);
// The 80 bytes of a text item.
std::string textOf(const records::Text80& item);

// What the F9.2 output rule prints for `value`.
std::string printed(float value);

}  // namespace kajiyama::testing
