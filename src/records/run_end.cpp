/*
 * Turns the ways a run can end into one RunFailure record, its message text and an exit status.
 * The builder functions fill the record, failureStop and stopRun throw it or a plain status as a
 * RunEnd, and runToEnd catches that, writes the message and closes the units through exit.
 * reportInputError takes another path: it writes and notes its failure at once and returns, so the
 * caller goes on to its own stop.
 */
#include "records/run_end.h"

#include <cstdio>
#include <string>
#include <utility>

#include "records/units.h"

namespace kajiyama::records {

namespace {

constexpr std::string_view CRLF = "\r\n";

// Opens a parenthesis that appendHeadLine closes after the file name, as in ": OPEN(" + "A.DAT" +
// ")".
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

// Appends the first line of a failure's message, without its line end.
void appendHeadLine(std::string& text, const RunFailure& failure) {
  switch (failure.kind) {
    case RunFailure::Kind::kRecord:
      text += "run-time error ";
      text += failure.code;
      text += statementWord(failure.statement);
      text += failure.fileName;
      text += ")";
      return;
    case RunFailure::Kind::kFloatingPoint:
      text += "run-time error ";
      text += failure.code;
      text += ": MATH";
      return;
    case RunFailure::Kind::kInput:
      text += "input error: READ(";
      text += failure.fileName;
      text += ") line ";
      text += std::to_string(failure.line);
      return;
  }
}

// Standard output first, so the console shows everything written before
// the message.
void writeToStandardError(RecordUnits& units, std::string_view bytes) {
  units.console().flush();
  units.console().streams().writeError(bytes);
}

}  // namespace

RunFailure recordFailure(Failure failure, Statement statement,
                         std::string_view fileName, int unit, long line,
                         int column) {
  RunFailure result;
  result.kind = RunFailure::Kind::kRecord;
  char code[16];
  // A 32-bit number takes at most 11 characters, so with the F and the final zero it needs 13 of
  // the 16 bytes; the length is therefore that of the whole code. Failure number 6416 gives
  // "F6416". The status is left at its default, EXIT_FAILURE_STOP.
  const int length =
      std::snprintf(code, sizeof code, "F%d", static_cast<int>(failure));
  result.code = std::string(code, static_cast<std::size_t>(length));
  result.failure = failure;
  result.statement = statement;
  result.fileName = fileName;
  result.unit = unit;
  result.line = line;
  result.column = column;
  result.message = failureMessage(failure);
  return result;
}

RunFailure floatingPointFailure(FloatingFault fault) {
  struct Shown {
    const char* code;
    const char* what;
    int status;
  };
  // The row for a fault that is neither a division by zero nor an overflow. kDivideByZero replaces
  // it, giving the code "M6103", the message "floating-point error: divide by 0" and exit status
  // 131.
  Shown shown = {"M6101", "invalid", EXIT_INVALID_OPERATION};
  if (fault == FloatingFault::kDivideByZero) {
    shown = {"M6103", "divide by 0", EXIT_DIVIDE_BY_ZERO};
  } else if (fault == FloatingFault::kOverflow) {
    shown = {"M6104", "overflow", EXIT_OVERFLOW};
  }
  RunFailure result;
  result.kind = RunFailure::Kind::kFloatingPoint;
  result.code = shown.code;
  result.message = std::string("floating-point error: ") + shown.what;
  result.status = shown.status;
  return result;
}

RunFailure inputFailure(std::string_view fileName, int unit, long line,
                        std::string_view what) {
  RunFailure result;
  result.kind = RunFailure::Kind::kInput;
  result.statement = Statement::kRead;
  result.fileName = fileName;
  result.unit = unit;
  result.line = line;
  result.message = what;
  return result;
}

std::string failureText(const RunFailure& failure) {
  std::string text;
  text += CRLF;
  appendHeadLine(text, failure);
  text += CRLF;
  text += "- ";
  text += failure.message;
  text += CRLF;
  return text;
}

void failureStop(Failure failure, Statement statement, const Unit& unit,
                 int column) {
  failureStop(recordFailure(failure, statement, unit.name(), unit.number(),
                            unit.recordsBegun(), column));
}

void failureStop(RunFailure failure) {
  const int status = failure.status;
  throw RunEnd{status, std::move(failure)};
}

void stopRun(RecordUnits& units, int status) {
  ConsoleUnit& con = units.console();
  // The line keeps its pending mark through the stop text, so Exit ends
  // with one more CR LF only when a line was pending before the stop.
  const bool wasPending = con.linePending();
  con.endPendingLine();
  con.writeRaw("Stop - Program terminated.\r\n");
  if (wasPending) con.markLinePending();
  // Without a failure in the RunEnd, runToEnd writes no message and only passes the status to
  // exit.
  throw RunEnd{status, std::nullopt};
}

void inputError(RecordUnits& units, int unit, long line,
                std::string_view what) {
  failureStop(inputFailure(units.unit(unit).name(), unit, line, what));
}

void reportInputError(RecordUnits& units, int unit, long line,
                      std::string_view what) {
  RunFailure failure = inputFailure(units.unit(unit).name(), unit, line, what);
  // The text is made and written before the failure is moved into the units on the next line,
  // which leaves it unusable here.
  writeToStandardError(units, failureText(failure));
  units.noteFailure(std::move(failure));
}

int runToEnd(RecordUnits& units, const std::function<void()>& body) {
  // Keeps status 0 and no failure when the body simply returns.
  RunEnd end;
  try {
    // Two nested blocks are needed because failureStop throws from inside the inner handler, and a
    // handler beside it on the same try would not catch that RunEnd. Exceptions of other types
    // pass through both, without a message or the call to exit.
    try {
      body();
    } catch (const FloatingPointFault& fault) {
      failureStop(floatingPointFailure(fault.kind));
    }
  } catch (RunEnd& raised) {
    end = std::move(raised);
  }
  if (end.failure) {
    // Must come before exit, since it still flushes and writes through the console unit. Moving
    // the failure out afterwards leaves end.status intact for the return.
    writeToStandardError(units, failureText(*end.failure));
    units.noteFailure(std::move(*end.failure));
  }
  return units.exit(end.status);
}

}  // namespace kajiyama::records
