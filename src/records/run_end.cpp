#include "records/run_end.h"

#include <string>

#include "records/units.h"

namespace kajiyama::records {

namespace {

constexpr std::string_view CRLF = "\r\n";

std::string_view statementWord(Statement statement) {
  switch (statement) {
    case Statement::kOpen:
      return ": OPEN(";
    case Statement::kWrite:
      return ": WRITE(";
    case Statement::kRead:
      return ": READ(";
  }
  return "";
}

// Standard output first, so the console shows everything written before
// the message.
void writeToStandardError(std::string_view bytes) {
  console().flush();
  console().streams().writeError(bytes);
}

}  // namespace

std::string failureStopText(Failure failure, Statement statement,
                            std::string_view fileName) {
  std::string text;
  text += CRLF;
  text += "run-time error F";
  text += std::to_string(static_cast<int>(failure));
  text += statementWord(statement);
  text += fileName;
  text += ")";
  text += CRLF;
  text += "- ";
  text += failureMessage(failure);
  text += CRLF;
  return text;
}

void endRun(int status) { throw RunEnded{activeExit(status)}; }

void stopRun(int status) {
  ConsoleUnit& con = console();
  // The line keeps its pending mark through the stop text, so Exit ends
  // with one more CR LF only when a line was pending before the stop.
  const bool wasPending = con.linePending();
  con.endPendingLine();
  con.writeRaw("Stop - Program terminated.\r\n");
  if (wasPending) con.markLinePending();
  endRun(status);
}

void failureStop(Failure failure, Statement statement,
                 std::string_view fileName) {
  writeToStandardError(failureStopText(failure, statement, fileName));
  endRun(EXIT_FAILURE_STOP);
}

void floatingPointFailure(FloatingFault fault) {
  std::string text;
  text += CRLF;
  int status = EXIT_INVALID_OPERATION;
  std::string_view code = "M6101";
  std::string_view what = "invalid";
  if (fault == FloatingFault::kDivideByZero) {
    status = EXIT_DIVIDE_BY_ZERO;
    code = "M6103";
    what = "divide by 0";
  } else if (fault == FloatingFault::kOverflow) {
    status = EXIT_OVERFLOW;
    code = "M6104";
    what = "overflow";
  }
  text += "run-time error ";
  text += code;
  text += ": MATH";
  text += CRLF;
  text += "- floating-point error: ";
  text += what;
  text += CRLF;
  writeToStandardError(text);
  endRun(status);
}

namespace {

std::string inputErrorText(int unit, long line, std::string_view what) {
  std::string text;
  text += CRLF;
  text += "input error: READ(";
  text += unitFor(unit).name();
  text += ") line ";
  text += std::to_string(line);
  text += CRLF;
  text += "- ";
  text += what;
  text += CRLF;
  return text;
}

}  // namespace

void inputError(int unit, long line, std::string_view what) {
  writeToStandardError(inputErrorText(unit, line, what));
  endRun(EXIT_FAILURE_STOP);
}

void reportInputError(int unit, long line, std::string_view what) {
  writeToStandardError(inputErrorText(unit, line, what));
}

}  // namespace kajiyama::records
