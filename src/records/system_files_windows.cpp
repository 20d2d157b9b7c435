// The file units' system calls on Windows (MinGW-w64): descriptors of the C
// run-time in binary mode, with the Windows calls where the C run-time's
// own answers don't serve. Its stat() fills st_ino with 0 and st_dev with
// the drive number, so the identity of a file comes from its handle.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// windows.h first
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdio>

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

void useBinaryStandardStreams() {
  _setmode(0, _O_BINARY);
  _setmode(1, _O_BINARY);
  _setmode(2, _O_BINARY);
}

}  // namespace kajiyama::records
