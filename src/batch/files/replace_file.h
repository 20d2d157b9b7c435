// A file replaced whole and at once: written to a temporary file in the
// same directory, then renamed over it, so that a reader sees the old
// bytes or the new, never a part.
#pragma once

#include <string>
#include <string_view>

namespace kajiyama::batch {

// Replaces (or creates) the file at `path` with `bytes`. The file keeps
// its permissions. A symbolic link at `path` is refused, not written
// through. False with the reason in `why`; the file is then as it was.
bool replaceFile(const std::string& path, std::string_view bytes,
                 std::string& why);

// Whether replaceFile would refuse `path` as it stands now (a symbolic
// link, a directory, ...), with the reason in `why`; checked before any
// file is written.
bool refusedForReplacing(const std::string& path, std::string& why);

}  // namespace kajiyama::batch
