// Every file kajiyama-batch writes, written whole and at once: into a new
// file in the same directory, renamed over the name only when complete, so
// that a reader of the name finds the old file or the new one, never a
// part, and a write that fails (a full device, the file size limit) leaves
// the old file as it was. The rename replaces a symbolic link itself
// instead of writing through it. A device or a FIFO (/dev/null, a pipe
// named /dev/stdout) has no bytes to keep, and is written through.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "batch/files/file_bytes.h"
#include "records/units.h"

namespace kajiyama::batch {

// How the file `path` names is to be written, from one look at the name
// (it is not looked up again when it is written):
//   - nothing there, a regular file, or a symbolic link to one or to
//     nothing: replaced, keeping a regular file's permissions;
//   - a regular file the user may not write: opened in place, so that the
//     system refuses it as it refuses the console program;
//   - a directory, a device, a FIFO, or a link to one: opened in place.
records::WriteTarget lookAtOutput(const std::string& path);

// Whether the new file is forced to the disk before it takes the name:
// for an input data file rewritten, which a crash must not leave empty.
enum class Durability { kWritten, kOnDisk };

// Writes `bytes` as the whole file `path`, as `target` says; the failure,
// if any. Replaced, the new file is removed when any write, the close or
// the rename fails, and the file of the name is as it was. SIGINT and
// SIGTERM wait while the new file exists, so that they never leave it
// behind. In place, the file is cut and written as an open with truncation
// does.
std::optional<FileFailure> writeWholeFile(
    const std::string& path, std::string_view bytes,
    const records::WriteTarget& target,
    Durability durability = Durability::kWritten);

// The same, looking at `path` first.
std::optional<FileFailure> writeWholeFile(
    const std::string& path, std::string_view bytes,
    Durability durability = Durability::kWritten);

// Removes the output `path` left by an earlier run, if there is one; the
// failure, if the system refuses (a directory, a directory without the
// right to change it).
std::optional<FileFailure> removeOutput(const std::string& path);

// Whether thiessen refuses to write `path` as it stands now (a symbolic
// link, which it never replaces, a directory, a device), with the reason in
// `why`; checked before any file is written.
bool refusedForReplacing(const std::string& path, std::string& why);

}  // namespace kajiyama::batch
