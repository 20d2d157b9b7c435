// The ends of a run. A run ends in one way: a RunEnd is raised (by the
// normal stop, by a failure stop of the record layer, by an input error of a
// stage, or, turned into one, by a floating-point fault at a store) and
// unwinds to runToEnd, which writes the failure's message, carries out Exit
// (every unit written out and closed) and returns the exit status.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "arithmetic/store_single.h"
#include "records/failures.h"

namespace kajiyama::records {

class RecordUnits;
class Unit;

inline constexpr int EXIT_NORMAL = 0;
inline constexpr int EXIT_FAILURE_STOP = 1;
inline constexpr int EXIT_INVALID_OPERATION = 129;
inline constexpr int EXIT_DIVIDE_BY_ZERO = 131;
inline constexpr int EXIT_OVERFLOW = 132;

// The operation a failure stop names: ": OPEN(", ": WRITE(" or ": READ(".
enum class Statement { kOpen, kWrite, kRead };

// A failure that ends a run, as its message shows it and with what the
// record layer knows of where it happened.
struct RunFailure {
  enum class Kind {
    kRecord,         // a failure stop: F and a number, the statement
    kFloatingPoint,  // a fault at a store: M and a number, MATH
    kInput,          // input the run can't use: "input error", READ
  };
  Kind kind = Kind::kRecord;
  std::string code;  // "F6416", "M6103"; empty for an input error
  Failure failure = Failure::kNone;        // the failure stop's number, if one
  Statement statement = Statement::kRead;  // of a failure stop or input error
  std::string fileName;  // the unit's file name, "CON" for the console unit
  int unit = 0;          // the record unit; 0 when none is concerned
  long line = 0;         // 1-based line of the record in the file; 0 unknown
  int column = 0;        // 1-based column of the field; 0 unknown
  std::string message;   // the text after "- "
  int status = EXIT_FAILURE_STOP;
};

// The failure stop of `failure` in `statement` on the file `fileName`.
RunFailure recordFailure(Failure failure, Statement statement,
                         std::string_view fileName, int unit = 0, long line = 0,
                         int column = 0);
// The floating-point failure of `fault`.
RunFailure floatingPointFailure(FloatingFault fault);
// Input that can't be used although every field of it could be read.
RunFailure inputFailure(std::string_view fileName, int unit, long line,
                        std::string_view what);

// The failure's message on standard error, CR LF framed:
//   CR LF "run-time error F6416: OPEN(A.DAT)" CR LF "- file not found" CR LF
//   CR LF "run-time error M6103: MATH" CR LF "- floating-point error:
//   divide by 0" CR LF
//   CR LF "input error: READ(A.DAT) line 7" CR LF "- <what>" CR LF
std::string failureText(const RunFailure& failure);

// Raised by every end of a run; only runToEnd catches it. A failure is
// written to standard error when the run ends; the normal stop has written
// its stop line already.
struct RunEnd {
  int status = EXIT_NORMAL;
  std::optional<RunFailure> failure;
};

// Raises the failure stop of `failure` on `unit` (its file name and number,
// and the line of the record it has begun).
[[noreturn]] void failureStop(Failure failure, Statement statement,
                              const Unit& unit, int column = 0);
// Raises a failure.
[[noreturn]] void failureStop(RunFailure failure);

// The normal stop: "Stop - Program terminated." on standard output, exit
// status 0. A run cut short by its input data file stops the same way with
// `status` 1, its reason already on standard error (reportInputError).
[[noreturn]] void stopRun(RecordUnits& units, int status = EXIT_NORMAL);

// Input the program can't use although every field of it could be read:
// the input error on record `line` of the file on `unit`, exit status 1.
[[noreturn]] void inputError(RecordUnits& units, int unit, long line,
                             std::string_view what);

// The same message at once, without ending the run, for a run that still
// ends through its normal stop; it stays the failure of the run.
void reportInputError(RecordUnits& units, int unit, long line,
                      std::string_view what);

// Runs `body` on `units` until the run ends: then the failure's message (if
// any) on standard error and Exit. A body that returns ends the run with
// Exit and status 0. Returns the exit status.
int runToEnd(RecordUnits& units, const std::function<void()>& body);

}  // namespace kajiyama::records
