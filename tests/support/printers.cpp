/*
 * Gives GoogleTest readable text for enumeration values in failed assertions. GoogleTest finds a
 * PrintTo by argument-dependent lookup, so each overload must stay in the namespace of its
 * enumeration. The switches have no default label, which lets a compiler warn about an enumerator
 * without a case, and a value outside the enumeration falls through to an "unknown" text.
 */
#include "support/printers.h"

#include <string_view>

namespace kajiyama {

void PrintTo(FloatingFault fault, std::ostream* os) {
  // Each case returns, since breaking out of the switch would add the fallback text to the name.
  switch (fault) {
    case FloatingFault::kInvalid:
      *os << "FloatingFault::kInvalid";
      return;
    case FloatingFault::kDivideByZero:
      *os << "FloatingFault::kDivideByZero";
      return;
    case FloatingFault::kOverflow:
      *os << "FloatingFault::kOverflow";
      return;
  }
  *os << "an unknown fault";
}

}  // namespace kajiyama

namespace kajiyama::records {

namespace {

// Returns views of string literals, which live as long as the program, so the caller may keep
// them.
std::string_view nameOf(Failure failure) {
  switch (failure) {
    case Failure::kNone:
      return "kNone";
    case Failure::kIntegerOverflow:
      return "kIntegerOverflow";
    case Failure::kInvalidInteger:
      return "kInvalidInteger";
    case Failure::kRealIndefinite:
      return "kRealIndefinite";
    case Failure::kInvalidReal:
      return "kInvalidReal";
    case Failure::kRealOverflow:
      return "kRealOverflow";
    case Failure::kExpectedAForText:
      return "kExpectedAForText";
    case Failure::kExpectedFForReal:
      return "kExpectedFForReal";
    case Failure::kExpectedIForInteger:
      return "kExpectedIForInteger";
    case Failure::kMultipleRadix:
      return "kMultipleRadix";
    case Failure::kIllegalRadix:
      return "kIllegalRadix";
    case Failure::kTerminalOverflow:
      return "kTerminalOverflow";
    case Failure::kAlreadyConnected:
      return "kAlreadyConnected";
    case Failure::kAccessDenied:
      return "kAccessDenied";
    case Failure::kFileNotFound:
      return "kFileNotFound";
    case Failure::kTooManyOpenFiles:
      return "kTooManyOpenFiles";
    case Failure::kTooManyUnits:
      return "kTooManyUnits";
    case Failure::kReadOnly:
      return "kReadOnly";
    case Failure::kDeviceFull:
      return "kDeviceFull";
    case Failure::kCannotRead:
      return "kCannotRead";
    case Failure::kEndOfFile:
      return "kEndOfFile";
    case Failure::kLiteralInRead:
      return "kLiteralInRead";
  }
  // Reached only by a value that matches no enumerator, such as one cast from an arbitrary
  // integer.
  return "an unknown failure";
}

}  // namespace

void PrintTo(Failure failure, std::ostream* os) {
  *os << "Failure::" << nameOf(failure);
  // kNone stands for no failure, so it prints its name alone. Any other value is followed by its
  // number after an F and its message in parentheses.
  if (failure != Failure::kNone) {
    *os << " (F" << static_cast<int>(failure) << " " << failureMessage(failure)
        << ")";
  }
}

void PrintTo(Statement statement, std::ostream* os) {
  switch (statement) {
    case Statement::kOpen:
      *os << "Statement::kOpen";
      return;
    case Statement::kWrite:
      *os << "Statement::kWrite";
      return;
    case Statement::kRead:
      *os << "Statement::kRead";
      return;
  }
  *os << "an unknown statement";
}

// Kind is nested in RunFailure, but lookup still searches the namespace around that class, so this
// overload is found here.
void PrintTo(RunFailure::Kind kind, std::ostream* os) {
  switch (kind) {
    case RunFailure::Kind::kRecord:
      *os << "RunFailure::Kind::kRecord";
      return;
    case RunFailure::Kind::kFloatingPoint:
      *os << "RunFailure::Kind::kFloatingPoint";
      return;
    case RunFailure::Kind::kInput:
      *os << "RunFailure::Kind::kInput";
      return;
  }
  *os << "an unknown kind";
}

}  // namespace kajiyama::records
