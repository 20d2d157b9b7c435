// The file units' system calls on POSIX systems.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

void useBinaryStandardStreams() {}

}  // namespace kajiyama::records
