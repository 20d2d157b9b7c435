// The ends of a run: the normal stop, the failure stops and the
// floating-point failure. Every end goes through Exit, which writes out and
// closes the units, and then unwinds to the entry with the exit status.
#pragma once

#include <string>
#include <string_view>

#include "arithmetic/store_single.h"
#include "records/failures.h"

namespace kajiyama::records {

inline constexpr int EXIT_NORMAL = 0;
inline constexpr int EXIT_FAILURE_STOP = 1;
inline constexpr int EXIT_INVALID_OPERATION = 129;
inline constexpr int EXIT_DIVIDE_BY_ZERO = 131;
inline constexpr int EXIT_OVERFLOW = 132;

// Thrown by every end of the run once Exit is done; the entry catches it
// and ends the process with `status`. Nothing else may catch it.
struct RunEnded {
  int status;
};

// The operation a failure stop names: ": OPEN(", ": WRITE(" or ": READ(".
enum class Statement { kOpen, kWrite, kRead };

// The normal stop: "Stop - Program terminated." on standard output, exit
// status 0. A run cut short by its input data file stops the same way with
// `status` 1, its reason already on standard error (reportInputError).
[[noreturn]] void stopRun(int status = EXIT_NORMAL);

// A failure of an open or of a statement on the file `fileName`:
//   CR LF "run-time error F6416: OPEN(A.DAT)" CR LF "- file not found" CR LF
// on standard error, exit status 1.
[[noreturn]] void failureStop(Failure failure, Statement statement,
                              std::string_view fileName);

// A floating-point fault raised at a store (FloatingPointFault):
//   CR LF "run-time error M6103: MATH" CR LF "- floating-point error: divide
//   by 0" CR LF
// on standard error, exit status 129, 131 or 132.
[[noreturn]] void floatingPointFailure(FloatingFault fault);

// Input the program can't use although every field of it could be read:
//   CR LF "input error: READ(A.DAT) line 7" CR LF "- <what>" CR LF
// on standard error, exit status 1. `line` is the 1-based line of the file
// on `unit`.
[[noreturn]] void inputError(int unit, long line, std::string_view what);

// The same message without ending the run, for a run that still ends
// through its normal stop.
void reportInputError(int unit, long line, std::string_view what);

// The bytes of a failure stop's message on standard error.
std::string failureStopText(Failure failure, Statement statement,
                            std::string_view fileName);

// Exit with `status`, then unwind to the entry.
[[noreturn]] void endRun(int status);

}  // namespace kajiyama::records
