// Whole files in and out for the subcommands that read or write an input
// data file or a table at once.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kajiyama::batch {

// The most bytes a file read whole may have: far above any real input (an
// input data file of ten stations of thirty years has about 30 KB), so that
// a device without an end (/dev/zero) or a runaway file is refused instead
// of filling the memory.
inline constexpr std::size_t LARGEST_WHOLE_FILE_BYTES = std::size_t{64} << 20;

// Reads the whole file into `bytes`. Nothing when it was read; otherwise
// the reason, as a message states it: the run's own failures for the same
// causes ("F6416 file not found" when the file or its path does not exist,
// "F6414 access not allowed" when the system refuses it or it is a
// directory, "F6500 ..." when reading fails), or "larger than the 64 MiB an
// input may have".
std::optional<std::string> readWholeFile(const std::string& path,
                                         std::string& bytes);

// Writes `bytes` as the whole file, replacing it; false with the system's
// reason in `why` when that fails.
bool writeWholeFile(const std::string& path, std::string_view bytes,
                    std::string& why);

}  // namespace kajiyama::batch
