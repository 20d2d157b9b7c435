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

namespace {

// The directory part of `name` with its slash; empty for a name in the
// working directory.
std::string directoryOf(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// Makes a name of its own beside `name` for `make`, which creates a file
// under the name it is given or fails with errno set: names told apart by
// the process and a count of its own; one that a process of the same
// number left (or another machine's, on a shared directory) is passed over
// for the next. What `make` returned: -1 if every name was taken.
template <typename Make>
int underNameOfItsOwn(const std::string& name, std::string& temporary,
                      Make make) {
  static std::atomic<unsigned long> made{0};
  const std::string directory = directoryOf(name);
  const std::string process = std::to_string(::getpid());
  for (int attempt = 0; attempt < 1000; ++attempt) {
    temporary = directory + ".kajiyama-" + process + "-" +
                std::to_string(made.fetch_add(1)) + ".tmp";
    const int result = make(temporary);
    if (result >= 0 || errno != EEXIST) return result;
  }
  errno = EEXIST;
  return -1;
}

int renameOver(const std::string& temporary, const std::string& name) {
  return std::rename(temporary.c_str(), name.c_str()) == 0 ? 0 : errno;
}

#ifdef O_TMPFILE
// A file without a name is given one through its entry under /proc.
bool unnamedFilesCanBeNamed() {
  static const bool named = ::access("/proc/self/fd", X_OK) == 0;
  return named;
}

int linkUnnamed(int fd, const std::string& name) {
  const std::string reached = "/proc/self/fd/" + std::to_string(fd);
  return ::linkat(AT_FDCWD, reached.c_str(), AT_FDCWD, name.c_str(),
                  AT_SYMLINK_FOLLOW) == 0
             ? 0
             : errno;
}
#endif

}  // namespace

int createNewFile(const std::string& name, bool nameTaken,
                  std::string& temporary) {
  temporary.clear();
#ifdef O_TMPFILE
  // Without a name of its own, the file costs the directory one change,
  // its name at the end, instead of a create and a rename.
  if (!nameTaken && unnamedFilesCanBeNamed()) {
    const std::string directory = directoryOf(name);
    const int fd = ::open(directory.empty() ? "." : directory.c_str(),
                          O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    // A file system without them, or a directory that refuses files: the
    // named file below says why, if there is a reason.
  }
#else
  static_cast<void>(nameTaken);
#endif
  return underNameOfItsOwn(name, temporary, [](const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  });
}

int finishNewFile(int fd, const std::string& temporary,
                  const std::string& name) {
  std::string named = temporary;
  int error = 0;
#ifdef O_TMPFILE
  if (named.empty()) {
    error = linkUnnamed(fd, name);
    if (error != EEXIST) {
      const int closed = closeFile(fd);
      // Linked under a name nothing had: unlinked again, it is as it was.
      if (error == 0 && closed != 0) {
        ::unlink(name.c_str());
        error = closed;
      }
      return error;
    }
    // Something has taken the name since: the file is replaced through a
    // name of its own, as a named one is.
    error = 0;
    if (underNameOfItsOwn(name, named, [fd](const std::string& path) {
          return linkUnnamed(fd, path) == 0 ? 0 : -1;
        }) != 0) {
      error = errno;
      named.clear();
    }
  }
#endif
  const int closed = closeFile(fd);
  if (error == 0) error = closed;
  if (error == 0) error = renameOver(named, name);
  if (error != 0 && !named.empty()) ::unlink(named.c_str());
  return error;
}

int discardNewFile(int fd, const std::string& temporary) {
  closeFile(fd);  // what it held is not wanted
  if (temporary.empty() || ::unlink(temporary.c_str()) == 0) return 0;
  return errno;
}

int setPermissions(int fd, unsigned mode) {
  return ::fchmod(fd, static_cast<mode_t>(mode & 07777)) == 0 ? 0 : errno;
}

int closeFile(int fd) {
  // Interrupted, the descriptor is closed all the same, and what was
  // written has been handed over.
  return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
}

int removeFile(const std::string& name) {
  return ::unlink(name.c_str()) == 0 ? 0 : errno;
}

void useBinaryStandardStreams() {}

}  // namespace kajiyama::records
