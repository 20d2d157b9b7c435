// The file units' system calls on Windows (MinGW-w64): descriptors of the C
// run-time in binary mode, with the Windows calls where the C run-time's
// own answers don't serve. Its stat() fills st_ino with 0 and st_dev with
// the drive number, so the identity of a file comes from its handle.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// windows.h first
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

#include "records/system_files.h"

namespace kajiyama::records {

namespace {

FileIdentity identityOfHandle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (handle == INVALID_HANDLE_VALUE ||
      !GetFileInformationByHandle(handle, &information)) {
    return {};
  }
  FileIdentity identity;
  identity.volume = information.dwVolumeSerialNumber;
  identity.index =
      (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) |
      information.nFileIndexLow;
  identity.known = true;
  return identity;
}

int errnoFor(DWORD error) {
  switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_ACCESS_DENIED:
    case ERROR_LOCK_VIOLATION:
    case ERROR_SHARING_VIOLATION:
      return EACCES;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    default:
      return EIO;
  }
}

}  // namespace

FileIdentity identityOfOpenFile(int fd) {
  return identityOfHandle(reinterpret_cast<HANDLE>(_get_osfhandle(fd)));
}

FileIdentity identityOfFile(const std::string& name) {
  // No access asked for beyond the attributes, every kind of sharing
  // allowed, directories included: only to learn which file it is.
  const HANDLE handle =
      CreateFileA(name.c_str(), FILE_READ_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {};
  const FileIdentity identity = identityOfHandle(handle);
  CloseHandle(handle);
  return identity;
}

int cutFile(int fd, std::int64_t length) {
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE) return EBADF;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(handle, &size)) return errnoFor(GetLastError());
  LARGE_INTEGER position{};
  position.QuadPart = length;
  if (size.QuadPart > length &&
      (!SetFilePointerEx(handle, position, nullptr, FILE_BEGIN) ||
       !SetEndOfFile(handle))) {
    return errnoFor(GetLastError());
  }
  // The C run-time's position of the descriptor follows the handle's.
  if (_lseeki64(fd, length, SEEK_SET) < 0) return errno;
  return 0;
}

bool isDeviceFull(int error) { return error == ENOSPC || error == EFBIG; }

int createNewFile(const std::string& name, bool /*nameTaken*/,
                  std::string& temporary) {
  static std::atomic<unsigned long> made{0};
  const std::size_t slash = name.find_last_of("/\\");
  const std::string directory =
      slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
  const std::string process = std::to_string(::_getpid());
  for (int attempt = 0; attempt < 1000; ++attempt) {
    temporary = directory + ".kajiyama-" + process + "-" +
                std::to_string(made.fetch_add(1)) + ".tmp";
    const int fd = ::_open(temporary.c_str(),
                           _O_WRONLY | _O_CREAT | _O_EXCL | OPEN_FLAGS_ALWAYS,
                           _S_IREAD | _S_IWRITE);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

int finishNewFile(int fd, const std::string& temporary,
                  const std::string& name) {
  int error = closeFile(fd);
  // The C run-time's rename refuses a name that exists.
  if (error == 0 && !MoveFileExA(temporary.c_str(), name.c_str(),
                                 MOVEFILE_REPLACE_EXISTING)) {
    error = errnoFor(GetLastError());
  }
  if (error != 0) ::_unlink(temporary.c_str());
  return error;
}

int discardNewFile(int fd, const std::string& temporary) {
  closeFile(fd);  // what it held is not wanted
  return ::_unlink(temporary.c_str()) == 0 ? 0 : errno;
}

int setPermissions(int /*fd*/, unsigned /*mode*/) { return 0; }

int closeFile(int fd) { return ::_close(fd) == 0 ? 0 : errno; }

int removeFile(const std::string& name) {
  return ::_unlink(name.c_str()) == 0 ? 0 : errno;
}

void useBinaryStandardStreams() {
  _setmode(0, _O_BINARY);
  _setmode(1, _O_BINARY);
  _setmode(2, _O_BINARY);
}

}  // namespace kajiyama::records
