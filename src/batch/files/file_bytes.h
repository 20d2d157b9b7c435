// Whole files read for the subcommands that take an input data file or a
// table at once, and the failures of the batch's own files (those written
// are in replace_file.h).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "batch/diagnostics/diagnostics.h"

namespace kajiyama::batch {

// The most bytes a file read whole may have: far above any real input (an
// input data file of ten stations of thirty years has about 30 KB), so that
// a device without an end (/dev/zero) or a runaway file is refused instead
// of filling the memory.
inline constexpr std::size_t LARGEST_WHOLE_FILE_BYTES = std::size_t{64} << 20;

// A file that the system would not let kajiyama-batch open, read, write or
// remove, or that it refuses itself, with the reason.
struct FileFailure {
  enum class Step { kOpen, kRead, kWrite, kRemove };
  Step step = Step::kOpen;
  std::string path;     // as the user gave it
  int systemError = 0;  // errno; 0 for a reason of the batch's own
  std::string reason;   // the system's words for it, or the batch's own
};

// The failure as a message about no place in the file:
//   kajiyama-batch: error: cannot open obs.csv: No such file or directory
//   kajiyama-batch: error: cannot read obs.csv: Is a directory
//   kajiyama-batch: error: cannot write h.svg: No space left on device
//   kajiyama-batch: error: cannot remove h.csv: Permission denied
Diagnostic fileFailureDiagnostic(const FileFailure& failure);

// The failure as the run words it for an input data file it can't open or
// read: "F6416 file not found" when the file or its path does not exist,
// "F6414 access not allowed" when the system refuses it or it is a
// directory, "F6500 file not open for reading or file locked" when reading
// fails; otherwise the batch's own reason.
std::string runFailureText(const FileFailure& failure);

// Reads the whole file into `bytes`; the failure, if any (bytes then
// empty). A file larger than LARGEST_WHOLE_FILE_BYTES is refused with the
// reason "larger than the 64 MiB an input may have".
std::optional<FileFailure> readWholeFile(const std::string& path,
                                         std::string& bytes);

}  // namespace kajiyama::batch
