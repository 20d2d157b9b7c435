#include "batch/files/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kajiyama::batch {

records::Failure readWholeFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG
               ? records::Failure::kFileNotFound
               : records::Failure::kAccessDenied;
  }
  struct stat status {};
  if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    ::close(fd);
    return records::Failure::kAccessDenied;
  }
  char block[65536];
  for (;;) {
    const ssize_t got = ::read(fd, block, sizeof block);
    if (got > 0) {
      bytes.append(block, static_cast<std::size_t>(got));
    } else if (got == 0) {
      break;
    } else if (errno != EINTR) {
      ::close(fd);
      return records::Failure::kCannotRead;
    }
  }
  ::close(fd);
  return records::Failure::kNone;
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
