// Whole files in and out for the subcommands that read or write an input
// data file or a table at once.
#pragma once

#include <string>
#include <string_view>

#include "records/failures.h"

namespace kajiyama::batch {

// Reads the whole file into `bytes`. The failures are the run's own for the
// same causes: F6416 when the file or its path does not exist, F6414 when
// the system refuses it or it is a directory, F6500 when reading fails.
records::Failure readWholeFile(const std::string& path, std::string& bytes);

// Writes `bytes` as the whole file, replacing it; false with the system's
// reason in `why` when that fails.
bool writeWholeFile(const std::string& path, std::string_view bytes,
                    std::string& why);

}  // namespace kajiyama::batch
