#include "batch/files/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "records/system_files.h"

namespace kajiyama::batch {

namespace {

FileFailure writeFailure(const std::string& path, int error) {
  return {FileFailure::Step::kWrite, path, error, std::strerror(error)};
}

// Writes all of `bytes` to `fd`; 0, or the errno value of the failure.
int writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const auto put =
        ::write(fd, bytes.data(), records::transferCount(bytes.size()));
    if (put < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (put == 0) return EIO;  // takes nothing: as good as refused
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return 0;
}

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
// SIGINT and SIGTERM held back on this thread while it lives: one that
// comes meanwhile ends the process (or reaches its handler) afterwards, once
// the new file has its name or is gone.
class SignalsHeldBack {
 public:
  SignalsHeldBack() {
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGINT);
    sigaddset(&held, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &held, &previous_);
  }
  ~SignalsHeldBack() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeldBack(const SignalsHeldBack&) = delete;
  SignalsHeldBack& operator=(const SignalsHeldBack&) = delete;

 private:
  sigset_t previous_;
};
#else
// Nothing to hold back where a process has no signal mask.
class SignalsHeldBack {
 public:
  SignalsHeldBack() {}
  ~SignalsHeldBack() {}
  SignalsHeldBack(const SignalsHeldBack&) = delete;
  SignalsHeldBack& operator=(const SignalsHeldBack&) = delete;
};
#endif

#ifndef _WIN32
int forceToDisk(int fd) { return ::fsync(fd) == 0 ? 0 : errno; }
#else
int forceToDisk(int fd) { return ::_commit(fd) == 0 ? 0 : errno; }
#endif

std::optional<FileFailure> replaceWhole(const std::string& path,
                                        std::string_view bytes,
                                        const records::WriteTarget& target,
                                        Durability durability) {
  const SignalsHeldBack held;
  std::string temporary;
  const int fd = records::createNewFile(path, target.nameTaken, temporary);
  if (fd < 0) return writeFailure(path, errno);
  int error = 0;
  if (target.mode >= 0) {
    error = records::setPermissions(fd, static_cast<unsigned>(target.mode));
  }
  if (error == 0) error = writeAll(fd, bytes);
  if (error == 0 && durability == Durability::kOnDisk) error = forceToDisk(fd);
  // The new file goes on a failure, and what the name had stays; the
  // failure to tell is the one that stopped the write.
  if (error != 0) {
    records::discardNewFile(fd, temporary);  // the failure told is `error`
  } else {
    error = records::finishNewFile(fd, temporary, path);
  }
  if (error != 0) return writeFailure(path, error);
  return std::nullopt;
}

std::optional<FileFailure> writeInPlace(const std::string& path,
                                        std::string_view bytes) {
  const int fd =
      ::open(path.c_str(),
             O_WRONLY | O_CREAT | O_TRUNC | records::OPEN_FLAGS_ALWAYS, 0666);
  if (fd < 0) return writeFailure(path, errno);
  int error = writeAll(fd, bytes);
  const int closed = records::closeFile(fd);
  if (error == 0) error = closed;
  if (error != 0) return writeFailure(path, error);
  return std::nullopt;
}

}  // namespace

records::WriteTarget lookAtOutput(const std::string& path) {
  records::WriteTarget target;
#ifdef _WIN32
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::file_status named = fs::symlink_status(path, error);
  if (error || !fs::exists(named)) {
    target.replaced = true;
    return target;
  }
  target.nameTaken = true;
  const fs::file_status reached =
      fs::is_symlink(named) ? fs::status(path, error) : named;
  target.replaced = error || fs::is_regular_file(reached);
#else
  struct stat named {};
  if (::lstat(path.c_str(), &named) != 0) {
    // Nothing there; or a path the system won't look into, which refuses
    // the new file with its reason.
    target.replaced = true;
    return target;
  }
  target.nameTaken = true;
  if (S_ISLNK(named.st_mode)) {
    // The link itself is replaced, unless it reaches a file without bytes
    // to keep.
    struct stat reached {};
    target.replaced =
        ::stat(path.c_str(), &reached) != 0 || S_ISREG(reached.st_mode);
  } else if (S_ISREG(named.st_mode) && ::access(path.c_str(), W_OK) == 0) {
    target.replaced = true;
    target.mode = static_cast<int>(named.st_mode & 07777);
  }
#endif
  return target;
}

std::optional<FileFailure> writeWholeFile(const std::string& path,
                                          std::string_view bytes,
                                          const records::WriteTarget& target,
                                          Durability durability) {
  if (target.replaced) return replaceWhole(path, bytes, target, durability);
  return writeInPlace(path, bytes);
}

std::optional<FileFailure> writeWholeFile(const std::string& path,
                                          std::string_view bytes,
                                          Durability durability) {
  return writeWholeFile(path, bytes, lookAtOutput(path), durability);
}

std::optional<FileFailure> removeOutput(const std::string& path) {
  const int error = records::removeFile(path);
  if (error == 0 || error == ENOENT) return std::nullopt;
  return FileFailure{FileFailure::Step::kRemove, path, error,
                     std::strerror(error)};
}

bool refusedForReplacing(const std::string& path, std::string& why) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::file_status named = fs::symlink_status(path, error);
  if (error || !fs::exists(named)) return false;
  if (fs::is_symlink(named)) {
    why = "a symbolic link: not written through it";
    return true;
  }
  if (!fs::is_regular_file(named)) {
    why = "not a regular file";
    return true;
  }
  return false;
}

}  // namespace kajiyama::batch
