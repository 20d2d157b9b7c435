// The process's standard streams on Windows (MinGW-w64): descriptors 0, 1
// and 2 of the C run-time, in binary mode so that bytes pass unchanged (no
// CR LF translation, no end of input at Ctrl-Z).
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// windows.h first
#include <fcntl.h>
#include <io.h>

#include <cerrno>

#include "records/process_streams.h"
#include "records/system_files.h"

namespace kajiyama::records {

namespace {

constexpr int STANDARD_INPUT = 0;
constexpr int STANDARD_OUTPUT = 1;
constexpr int STANDARD_ERROR = 2;

bool isOpen(int fd) {
  return _get_osfhandle(fd) != -1 && _get_osfhandle(fd) != -2;
}

// A file on a disk: a regular file, which can be set back and named.
bool isDiskFile(int fd) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  return handle != INVALID_HANDLE_VALUE &&
         GetFileType(handle) == FILE_TYPE_DISK;
}

// Writes the whole of `bytes` to `fd`. False once the stream refuses bytes
// (a pipe without a reader, a closed console).
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const int written = _write(fd, bytes.data(), transferCount(bytes.size()));
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

bool prepareProcessStreams() {
  for (int fd : {STANDARD_INPUT, STANDARD_OUTPUT, STANDARD_ERROR}) {
    if (isOpen(fd)) continue;
    // Every lower descriptor is open by now, so the null device gets `fd`.
    const int opened =
        _open("NUL", (fd == STANDARD_INPUT ? _O_RDONLY : _O_WRONLY) |
                         _O_BINARY | _O_NOINHERIT);
    if (opened != fd) {
      if (opened >= 0) _close(opened);
      return false;
    }
  }
  useBinaryStandardStreams();
  return true;
}

ProcessStreams::ProcessStreams() {
  inputSeekable_ = isDiskFile(STANDARD_INPUT);
}

std::size_t ProcessStreams::readInput(char* buffer, std::size_t size) {
  // What is read from a pipe or a console can't be given back: take no
  // byte beyond the line being read.
  if (!inputSeekable_ && size > 1) size = 1;
  for (;;) {
    const int got = _read(STANDARD_INPUT, buffer, transferCount(size));
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno == EINTR) continue;
    return 0;
  }
}

void ProcessStreams::giveBackInput(std::size_t bytes) {
  if (!inputSeekable_ || bytes == 0) return;
  _lseeki64(STANDARD_INPUT, -static_cast<long long>(bytes), SEEK_CUR);
}

void ProcessStreams::writeOutput(std::string_view bytes) {
  if (!outputGivenUp_) outputGivenUp_ = !writeAll(STANDARD_OUTPUT, bytes);
}

void ProcessStreams::writeError(std::string_view bytes) {
  if (!errorGivenUp_) errorGivenUp_ = !writeAll(STANDARD_ERROR, bytes);
}

bool ProcessStreams::isStreamFile(const std::string& name) const {
  const FileIdentity file = identityOfFile(name);
  if (!file.known) return false;
  for (int fd : {STANDARD_INPUT, STANDARD_OUTPUT, STANDARD_ERROR}) {
    if (isDiskFile(fd) && identityOfOpenFile(fd).sameFile(file)) return true;
  }
  return false;
}

}  // namespace kajiyama::records
