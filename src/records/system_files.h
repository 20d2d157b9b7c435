// What the file units need of the operating system beyond open, read,
// write, lseek and close on a descriptor: the flags every open carries, the
// identity of a file for the same-file test, the cut of a file, the errors
// that mean a full device, a file that takes another's place whole, and the
// standard streams as bytes. One implementation per system:
// system_files_posix.cpp, system_files_windows.cpp.
#pragma once

#include <fcntl.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace kajiyama::records {

// Added to the flags of every open: the descriptor is not inherited by
// programs the process might start, and (on Windows) the file's bytes pass
// unchanged, with no CR LF translation and no end at Ctrl-Z.
#ifdef _WIN32
inline constexpr int OPEN_FLAGS_ALWAYS = O_BINARY | O_NOINHERIT;
#else
inline constexpr int OPEN_FLAGS_ALWAYS = O_CLOEXEC;
#endif

// The byte count of one read or write on a descriptor, in the type the
// system takes (unsigned int on Windows); at most 1 GiB, the callers loop.
#ifdef _WIN32
using TransferCount = unsigned int;
#else
using TransferCount = std::size_t;
#endif
inline TransferCount transferCount(std::size_t bytes) {
  constexpr std::size_t LARGEST_TRANSFER = std::size_t{1} << 30;
  return static_cast<TransferCount>(
      bytes < LARGEST_TRANSFER ? bytes : LARGEST_TRANSFER);
}

// Which file a name or a descriptor reaches, whatever the path it was
// named by: device and inode on POSIX, the volume serial number and the
// file index on Windows.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  bool known = false;

  bool sameFile(const FileIdentity& other) const {
    return known && other.known && volume == other.volume &&
           index == other.index;
  }
};

// The identity of the open file `fd`; not known if the system can't tell.
FileIdentity identityOfOpenFile(int fd);
// The identity of the existing file `name`; not known if there is none.
FileIdentity identityOfFile(const std::string& name);

// Cuts the open file `fd` to `length` bytes if it is longer (a file no
// longer is left as it is: cutting a new or empty report would only make the
// file system flush it when it is closed), and sets its position there.
// 0, or the errno value of the failure.
int cutFile(int fd, std::int64_t length);

// Whether the errno value of a failed write means the device is full.
bool isDeviceFull(int error);

// A new file in the directory of the path `name`, written in its place and
// given the name only when complete (finishNewFile), so that a reader of
// the name finds the old file or the new, never a part. For a name that
// nothing has (`nameTaken` false), where the system can (O_TMPFILE on
// Linux), a file without any name, of which nothing is left if the process
// ends first; otherwise one created exclusively (never a file that exists,
// never through a symbolic link) under a name of its own,
// ".kajiyama-<process>-<n>.tmp". Both are opened for writing only, with the
// permissions any new file gets (0666 under the umask). The descriptor,
// with the temporary name in `temporary` (empty for a file without one);
// -1 with errno set if the system refuses the file.
int createNewFile(const std::string& name, bool nameTaken,
                  std::string& temporary);

// Gives the new file `fd` of createNewFile the name `name` and closes it:
// a file or a symbolic link that has the name is replaced, never written
// through. 0, or the errno value of the failure; nothing of the new file is
// then left, and the name is as it was.
int finishNewFile(int fd, const std::string& temporary,
                  const std::string& name);

// Closes the new file `fd` of createNewFile and leaves nothing of it: 0,
// or the errno value of a temporary name that could not be removed.
int discardNewFile(int fd, const std::string& temporary);

// Gives the open file `fd` the permission bits `mode` (07777 at most); 0,
// or the errno value of the failure. Nothing to do on Windows.
int setPermissions(int fd, unsigned mode);

// Closes `fd`; 0, or the errno value of a failure the close reports (a file
// system that writes out only at the close). The descriptor is gone either
// way.
int closeFile(int fd);

// Removes the name `name` (never a directory); 0, or the errno value of the
// failure.
int removeFile(const std::string& name);

// Standard input, output and error pass bytes unchanged (on Windows, binary
// mode instead of the C run-time's text mode). Called once at the start of
// the process.
void useBinaryStandardStreams();

}  // namespace kajiyama::records
