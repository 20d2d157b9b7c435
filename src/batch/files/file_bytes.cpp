#include "batch/files/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "batch/diagnostics/diagnostics.h"
#include "records/failures.h"

namespace kajiyama::batch {

namespace {

constexpr const char* TOO_LARGE = "larger than the 64 MiB an input may have";

}  // namespace

std::optional<std::string> readWholeFile(const std::string& path,
                                         std::string& bytes) {
  bytes.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return failureSummary(errno == ENOENT || errno == ENOTDIR ||
                                  errno == ENAMETOOLONG
                              ? records::Failure::kFileNotFound
                              : records::Failure::kAccessDenied);
  }
  std::optional<std::string> failure;
  struct stat status {};
  const bool known = ::fstat(fd, &status) == 0;
  if (known && S_ISDIR(status.st_mode)) {
    failure = failureSummary(records::Failure::kAccessDenied);
  } else if (known && S_ISREG(status.st_mode) &&
             static_cast<std::uintmax_t>(status.st_size) >
                 LARGEST_WHOLE_FILE_BYTES) {
    failure = TOO_LARGE;
  }
  // One byte beyond the limit tells a file (or a device or pipe, whose size
  // is not known beforehand) that is too large.
  char block[65536];
  while (!failure) {
    const ssize_t got = ::read(fd, block, sizeof block);
    if (got > 0) {
      if (bytes.size() + static_cast<std::size_t>(got) >
          LARGEST_WHOLE_FILE_BYTES) {
        failure = TOO_LARGE;
      } else {
        bytes.append(block, static_cast<std::size_t>(got));
      }
    } else if (got == 0) {
      break;
    } else if (errno != EINTR) {
      failure = failureSummary(records::Failure::kCannotRead);
    }
  }
  ::close(fd);  // read only: nothing of the file is lost whatever it says
  if (failure) bytes.clear();
  return failure;
}

bool writeWholeFile(const std::string& path, std::string_view bytes,
                    std::string& why) {
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      why = std::strerror(errno);
      ::close(fd);
      return false;
    }
    done += static_cast<std::size_t>(put);
  }
  if (::close(fd) != 0) {
    why = std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace kajiyama::batch
