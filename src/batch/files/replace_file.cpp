#include "batch/thiessen/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace kajiyama::batch {

bool refusedForReplacing(const std::string& path, std::string& why) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return false;
  if (S_ISLNK(status.st_mode)) {
    why = "a symbolic link: not written through it";
    return true;
  }
  if (!S_ISREG(status.st_mode)) {
    why = "not a regular file";
    return true;
  }
  return false;
}

bool replaceFile(const std::string& path, std::string_view bytes,
                 std::string& why) {
  if (refusedForReplacing(path, why)) return false;
  struct stat status {};
  mode_t mode = 0666;
  bool exists = false;
  if (::lstat(path.c_str(), &status) == 0) {
    mode = status.st_mode & 07777;
    exists = true;
  }
  const std::size_t slash = path.rfind('/');
  const std::string directory =
      slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  std::string temporary = directory + ".kajiyama-XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  const auto fail = [&](int error) {
    why = std::strerror(error);
    ::close(fd);
    ::unlink(temporary.c_str());
    return false;
  };
  if (!exists) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(fd, mode) != 0) return fail(errno);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    done += static_cast<std::size_t>(put);
  }
  if (::fsync(fd) != 0) return fail(errno);
  if (::close(fd) != 0) {
    why = std::strerror(errno);
    ::unlink(temporary.c_str());
    return false;
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    why = std::strerror(errno);
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace kajiyama::batch
