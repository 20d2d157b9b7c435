// The process's standard streams on a POSIX system.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "records/process_streams.h"

namespace kajiyama::records {

namespace {

constexpr int STANDARD_INPUT = 0;
constexpr int STANDARD_OUTPUT = 1;
constexpr int STANDARD_ERROR = 2;

// Waits until `fd` is ready for `events` (POLLIN or POLLOUT), or has an
// error or hang-up that the next read or write reports. False if the wait
// itself fails.
bool waitUntilReady(int fd, short events) {
  pollfd ready{fd, events, 0};
  for (;;) {
    if (::poll(&ready, 1, -1) >= 0) return true;
    if (errno != EINTR) return false;
  }
}

bool wouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

// Writes the whole of `bytes` to `fd`, waiting while a non-blocking stream
// is full. False once the stream refuses bytes for good (EPIPE, EIO, ...).
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written == 0) {
      return false;  // takes nothing: as good as refused
    } else if (errno == EINTR) {
      continue;
    } else if (!wouldBlock(errno) || !waitUntilReady(fd, POLLOUT)) {
      return false;
    }
  }
  return true;
}

bool isRegularFile(int fd, struct stat& status) {
  return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

bool prepareProcessStreams() {
  for (int fd : {STANDARD_INPUT, STANDARD_OUTPUT, STANDARD_ERROR}) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // Every lower descriptor is open by now, so the null device gets `fd`.
    const int opened =
        ::open("/dev/null", fd == STANDARD_INPUT ? O_RDONLY : O_WRONLY);
    if (opened != fd) {
      if (opened >= 0) ::close(opened);
      return false;
    }
  }
  // A write to a pipe without a reader fails with EPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  return true;
}

ProcessStreams::ProcessStreams() {
  struct stat status {};
  inputSeekable_ = isRegularFile(STANDARD_INPUT, status);
}

std::size_t ProcessStreams::readInput(char* buffer, std::size_t size) {
  // What is read from a pipe or a terminal can't be given back: take no
  // byte beyond the line being read.
  if (!inputSeekable_ && size > 1) size = 1;
  for (;;) {
    const ssize_t got = ::read(STANDARD_INPUT, buffer, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno == EINTR) continue;
    if (wouldBlock(errno) && waitUntilReady(STANDARD_INPUT, POLLIN)) continue;
    return 0;
  }
}

void ProcessStreams::giveBackInput(std::size_t bytes) {
  if (!inputSeekable_ || bytes == 0) return;
  ::lseek(STANDARD_INPUT, -static_cast<off_t>(bytes), SEEK_CUR);
}

void ProcessStreams::writeOutput(std::string_view bytes) {
  if (!outputGivenUp_) outputGivenUp_ = !writeAll(STANDARD_OUTPUT, bytes);
}

void ProcessStreams::writeError(std::string_view bytes) {
  if (!errorGivenUp_) errorGivenUp_ = !writeAll(STANDARD_ERROR, bytes);
}

bool ProcessStreams::isStreamFile(const std::string& name) const {
  struct stat file {};
  if (::stat(name.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) return false;
  for (int fd : {STANDARD_INPUT, STANDARD_OUTPUT, STANDARD_ERROR}) {
    struct stat stream {};
    if (isRegularFile(fd, stream) && stream.st_dev == file.st_dev &&
        stream.st_ino == file.st_ino) {
      return true;
    }
  }
  return false;
}

}  // namespace kajiyama::records
