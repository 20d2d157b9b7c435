// Failure numbers of the record layer and the message text of each.
#pragma once

#include <string_view>

namespace kajiyama::records {

// A failure that ends the run through the failure stop. The number is the
// one printed after "run-time error F".
enum class Failure : int {
  kNone = 0,
  kIntegerOverflow = 6100,   // an I field's magnitude is above 2147483647
  kInvalidInteger = 6101,    // an I field is not an optionally signed integer
  kRealIndefinite = 6102,    // an F field holds ".." before any digit
  kInvalidReal = 6103,       // an F field is not a number
  kRealOverflow = 6104,      // an F field is beyond the single-precision range
  kExpectedAForText = 6205,  // a text item met a descriptor other than A
  kExpectedFForReal = 6206,  // a real item met a descriptor other than F
  kExpectedIForInteger = 6207,  // an integer item met a descriptor other than I
  kMultipleRadix = 6302,        // an I field holds two "#"
  kIllegalRadix = 6303,         // an I field's base is below 2 or above 36
  kTerminalOverflow = 6407,     // a console line of 131 bytes or more
  kAlreadyConnected = 6413,     // another unit is connected to the same file
  kAccessDenied = 6414,         // the system refuses access
  kFileNotFound = 6416,         // the file or its path does not exist
  kTooManyOpenFiles = 6417,     // the system has too many files open
  kTooManyUnits = 6418,         // 20 file units are connected already
  kReadOnly = 6421,             // the system refuses the write
  kDeviceFull = 6422,           // the device is full
  kCannotRead = 6500,           // the system can't read the file
  kEndOfFile = 6501,  // the end of a file met by a read that doesn't take it
  kLiteralInRead = 6509,  // a literal in a read layout
};

// The message text written after "- " on the second line of a failure stop.
constexpr std::string_view failureMessage(Failure failure) {
  switch (failure) {
    case Failure::kNone:
      return "";
    case Failure::kIntegerOverflow:
      return "INTEGER overflow on input";
    case Failure::kInvalidInteger:
      return "invalid INTEGER";
    case Failure::kRealIndefinite:
      return "REAL indefinite ( uninitialized or previous error )";
    case Failure::kInvalidReal:
      return "invalid REAL";
    case Failure::kRealOverflow:
      return "REAL math overflow";
    case Failure::kExpectedAForText:
      return "A edit descriptor expected for CHARACTER";
    case Failure::kExpectedFForReal:
      return "E, F, D or G edit descriptor expected for REAL";
    case Failure::kExpectedIForInteger:
      return "I edit descriptor expected for INTEGER";
    case Failure::kMultipleRadix:
      return "multiple radix specifiers";
    case Failure::kIllegalRadix:
      return "illegal radix specifier";
    case Failure::kTerminalOverflow:
      return "terminal buffer overflow";
    case Failure::kAlreadyConnected:
      return "file already connected to a different unit";
    case Failure::kAccessDenied:
      return "access not allowed";
    case Failure::kFileNotFound:
      return "file not found";
    case Failure::kTooManyOpenFiles:
      return "too many open files";
    case Failure::kTooManyUnits:
      return "too many units connected";
    case Failure::kReadOnly:
      return "file read-only or locked against writing";
    case Failure::kDeviceFull:
      return "no space left on device";
    case Failure::kCannotRead:
      return "file not open for reading or file locked";
    case Failure::kEndOfFile:
      return "end of file encountered";
    case Failure::kLiteralInRead:
      return "H or apostrophe edit descriptor illegal on input";
  }
  return "";
}

}  // namespace kajiyama::records
