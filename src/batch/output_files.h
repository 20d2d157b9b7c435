// Writing a whole output file at once.
#pragma once

#include <string>
#include <string_view>

namespace kajiyama::batch {

// Writes `bytes` as the whole file `path`; on failure returns the system's
// reason ("Permission denied"), else an empty text.
std::string writeWholeFile(const std::string& path, std::string_view bytes);

}  // namespace kajiyama::batch
