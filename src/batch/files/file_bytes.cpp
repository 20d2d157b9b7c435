/*
 * Reads whole files into memory up to a fixed limit and turns file failures into messages. A
 * failure carries the step, the path, the error number and the words for it. fileFailureDiagnostic
 * shows the step and the words, while runFailureText picks a record-layer failure from the step
 * and the number. The number 0 marks a refusal by the batch itself, which has only words.
 */
#include "batch/files/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "batch/diagnostics/diagnostics.h"
#include "records/failures.h"
#include "records/system_files.h"

namespace kajiyama::batch {

namespace {

constexpr const char* TOO_LARGE = "larger than the 64 MiB an input may have";

FileFailure systemFailure(FileFailure::Step step, const std::string& path,
                          int error) {
  return {step, path, error, std::strerror(error)};
}

}  // namespace

Diagnostic fileFailureDiagnostic(const FileFailure& failure) {
  const char* verb = failure.step == FileFailure::Step::kOpen    ? "open"
                     : failure.step == FileFailure::Step::kRead  ? "read"
                     : failure.step == FileFailure::Step::kWrite ? "write"
                                                                 : "remove";
  return programError(std::string("cannot ") + verb + " " + failure.path +
                      ": " + failure.reason);
}

std::string runFailureText(const FileFailure& failure) {
  if (failure.systemError == 0) return failure.reason;
  const int error = failure.systemError;
  if (failure.step == FileFailure::Step::kOpen) {
    // ENOTDIR arises when a part of the path before the last is a plain file, as in "a.dat/b", so
    // the file can't exist either.
    return failureSummary(error == ENOENT || error == ENOTDIR ||
                                  error == ENAMETOOLONG
                              ? records::Failure::kFileNotFound
                              : records::Failure::kAccessDenied);
  }
  return failureSummary(error == EISDIR ? records::Failure::kAccessDenied
                                        : records::Failure::kCannotRead);
}

std::optional<FileFailure> readWholeFile(const std::string& path,
                                         std::string& bytes) {
  using Step = FileFailure::Step;
  bytes.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | records::OPEN_FLAGS_ALWAYS);
  if (fd < 0) return systemFailure(Step::kOpen, path, errno);
  std::optional<FileFailure> failure;
  struct stat status {};
  // Asking the open descriptor, not the path, describes the very file that will be read. If this
  // fails, the read loop alone decides.
  const bool known = ::fstat(fd, &status) == 0;
  if (known && S_ISDIR(status.st_mode)) {
    // Opening a directory read-only can succeed, so it is refused here with the error a read would
    // give.
    failure = systemFailure(Step::kRead, path, EISDIR);
  } else if (known && S_ISREG(status.st_mode) &&
             static_cast<std::uintmax_t>(status.st_size) >
                 LARGEST_WHOLE_FILE_BYTES) {
    failure = FileFailure{Step::kRead, path, 0, TOO_LARGE};
  }
  // One byte beyond the limit tells a file (or a device or pipe, whose size
  // is not known beforehand) that is too large.
  char block[65536];
  while (!failure) {
    const ssize_t got = ::read(fd, block, sizeof block);
    if (got > 0) {
      // The limit is tested again before appending, since a file can grow after fstat. With
      // exactly 67108864 bytes held, one more byte is refused, while a read of 0 ends the loop
      // normally.
      if (bytes.size() + static_cast<std::size_t>(got) >
          LARGEST_WHOLE_FILE_BYTES) {
        failure = FileFailure{Step::kRead, path, 0, TOO_LARGE};
      } else {
        bytes.append(block, static_cast<std::size_t>(got));
      }
    } else if (got == 0) {
      break;
    } else if (errno != EINTR) {
      failure = systemFailure(Step::kRead, path, errno);
    }
  }
  ::close(fd);  // read only: nothing of the file is lost whatever it says
  // Drops the blocks read before a failure, so a caller never gets part of a file.
  if (failure) bytes.clear();
  return failure;
}

}  // namespace kajiyama::batch
