// The file units' system calls on POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "records/system_files.h"

namespace kajiyama::records {

namespace {

FileIdentity identityOf(const struct stat& status) {
  FileIdentity identity;
  identity.volume = static_cast<std::uint64_t>(status.st_dev);
  identity.index = static_cast<std::uint64_t>(status.st_ino);
  identity.known = true;
  return identity;
}

}  // namespace

FileIdentity identityOfOpenFile(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return {};
  return identityOf(status);
}

FileIdentity identityOfFile(const std::string& name) {
  struct stat status {};
  if (::stat(name.c_str(), &status) != 0) return {};
  return identityOf(status);
}

int cutFile(int fd, std::int64_t length) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return errno;
  if (status.st_size > length &&
      ::ftruncate(fd, static_cast<off_t>(length)) != 0) {
    return errno;
  }
  if (::lseek(fd, static_cast<off_t>(length), SEEK_SET) < 0) return errno;
  return 0;
}

bool isDeviceFull(int error) {
  return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

int createFileBeside(const std::string& name, std::string& temporary) {
  // Names told apart by the process and a count of its own; a name that a
  // process of the same number left (or another machine's, on a shared
  // directory) is passed over for the next.
  static std::atomic<unsigned long> made{0};
  const std::size_t slash = name.rfind('/');
  const std::string directory =
      slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
  const std::string process = std::to_string(::getpid());
  for (int attempt = 0; attempt < 1000; ++attempt) {
    temporary = directory + ".kajiyama-" + process + "-" +
                std::to_string(made.fetch_add(1)) + ".tmp";
    const int fd = ::open(temporary.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

int setPermissions(int fd, unsigned mode) {
  return ::fchmod(fd, static_cast<mode_t>(mode & 07777)) == 0 ? 0 : errno;
}

int closeFile(int fd) {
  // Interrupted, the descriptor is closed all the same, and what was
  // written has been handed over.
  return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
}

int renameOver(const std::string& temporary, const std::string& name) {
  return std::rename(temporary.c_str(), name.c_str()) == 0 ? 0 : errno;
}

int removeFile(const std::string& name) {
  return ::unlink(name.c_str()) == 0 ? 0 : errno;
}

void useBinaryStandardStreams() {}

}  // namespace kajiyama::records
