/*
 * Runs pieces of the program inside the test process, with captured streams in place of the
 * console. The body works on a RecordUnits, and records::runToEnd turns the way it ends into an
 * exit status. ReportFile keeps one such record layer across calls, so that several stages can
 * write before finish() reads the file back.
 */
#include "support/in_process.h"

#include <gtest/gtest.h>

#include <utility>

#include "records/fixed_output.h"
#include "records/run_end.h"
#include "records/statement.h"

namespace kajiyama::testing {

int runOnStreams(records::ConsoleStreams& streams,
                 std::vector<std::string> arguments, const Body& body) {
  records::RecordUnits units(streams, std::move(arguments));
  return records::runToEnd(units, [&] { body(units); });
}

InProcessRun runOnRecordLayer(std::string input, const Body& body) {
  return runOnRecordLayer(std::move(input), {}, body);
}

InProcessRun runOnRecordLayer(std::string input,
                              std::vector<std::string> arguments,
                              const Body& body) {
  records::CapturedStreams streams{std::move(input)};
  InProcessRun run;
  run.status = runOnStreams(streams, std::move(arguments), body);
  // Copied only after runOnStreams has destroyed its record layer.
  run.output = streams.output;
  run.error = streams.error;
  return run;
}

// units_ is built over streams_, so streams_ must stay declared before it.
ReportFile::ReportFile() : units_(streams_, {}) {
  records::openUnit(units_, REPORT_UNIT, dir_.file("R.OUT"),
                    records::OpenStatus::kUnknown);
}

std::string ReportFile::finish() {
  const int status =
      records::runToEnd(units_, [this] { records::stopRun(units_); });
  EXPECT_EQ(status, records::EXIT_NORMAL);
  return dir_.read("R.OUT");
}

int ReportFile::runUntilEnd(const std::function<void()>& body) {
  // Cleared only if the body returns; a body that ends the run never reaches that assignment.
  bool ended = true;
  const int status = records::runToEnd(units_, [&] {
    body();
    ended = false;
  });
  return ended ? status : -1;
}

records::Text80 text80(std::string_view bytes) {
  records::Text80 item;
  item.fill(' ');
  // Copies at most 80 bytes and drops the rest.
  bytes.copy(item.data(), item.size());
  return item;
}

std::string textOf(const records::Text80& item) {
  return std::string(item.data(), item.size());
}

std::string printed(float value) {
  std::string text;
  records::appendFixedField(text, value, 9, 2);
  return text;
}

}  // namespace kajiyama::testing
