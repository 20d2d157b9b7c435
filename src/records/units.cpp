#include "records/units.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

#include "records/file_unit.h"
#include "records/run_end.h"
#include "records/system_files.h"

namespace kajiyama::records {

namespace {

std::string trimBlanks(std::string_view name) {
  const std::size_t first = name.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = name.find_last_not_of(' ');
  return std::string(name.substr(first, last - first + 1));
}

Failure openFailureFor(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
      return Failure::kFileNotFound;
    case EMFILE:
    case ENFILE:
      return Failure::kTooManyOpenFiles;
    default:
      return Failure::kAccessDenied;
  }
}

}  // namespace

void Unit::skipRecord() {
  for (;;) {
    if (pos_ == end_ && !refill()) return;
    const void* lineEnd = std::memchr(pos_, '\n', end_ - pos_);
    if (lineEnd != nullptr) {
      pos_ = static_cast<const char*>(lineEnd) + 1;
      return;
    }
    pos_ = end_;
  }
}

RecordUnits::RecordUnits(ConsoleStreams& streams,
                         std::vector<std::string> arguments, int fileBlockBytes)
    : console_(streams),
      arguments_(std::move(arguments)),
      fileBlockBytes_(fileBlockBytes) {}

RecordUnits::~RecordUnits() = default;

int RecordUnits::exit(int status) {
  if (exited_) return status;
  exited_ = true;
  for (const std::unique_ptr<Unit>& file : files_) {
    const Failure failure = file->close();
    if (failure != Failure::kNone) {
      RunFailure written = recordFailure(failure, Statement::kWrite,
                                         file->name(), file->number());
      console_.flush();
      console_.streams().writeError(failureText(written));
      noteFailure(std::move(written));
      status = EXIT_FAILURE_STOP;
    }
  }
  console_.close();
  return status;
}

Unit& RecordUnits::unit(int number) {
  if (number == CONSOLE_UNIT) return console_;
  for (const std::unique_ptr<Unit>& file : files_) {
    if (file->number() == number) return *file;
  }
  std::abort();  // the program never uses a unit it did not open
}

namespace {

[[noreturn]] void openFailure(Failure failure, const std::string& name,
                              int unit) {
  failureStop(recordFailure(failure, Statement::kOpen, name, unit));
}

// The name a blank answer falls back on: the next command-line argument not
// yet taken, else names typed at the console until one is not blank. Each
// is used whole.
std::string fallbackName(ConsoleUnit& con,
                         const std::vector<std::string>& arguments,
                         std::size_t& argumentsTaken, int unit) {
  std::string name;
  if (argumentsTaken < arguments.size()) {
    name = trimBlanks(arguments[argumentsTaken++]);
  }
  if (!name.empty()) return name;
  con.endPendingLine();
  while (name.empty()) {
    con.writeRaw("File name missing or blank - please enter file name\r\n");
    con.writeRaw("UNIT " + std::to_string(unit) + "? ");
    std::string line;
    if (!con.readRawLine(line)) {
      failureStop(Failure::kEndOfFile, Statement::kRead, con);
    }
    name = trimBlanks(line);
  }
  return name;
}

// Opens an existing file for reading and writing; if the system refuses,
// for reading only; then for writing only. The first refusal decides the
// failure when all fail. A unit used in one direction starts at that
// direction alone: it is allowed wherever reading and writing is, and a pipe
// or FIFO opened both ways is its own writer (it never reaches its end) and
// its own reader (it never learns that its reader has gone). The other
// direction stays as the fallback, so a file that refuses the unit's own
// direction still fails at the unit's first read or write.
int openExisting(const std::string& name, int unit, UnitUse use,
                 FileAccess& access) {
  struct Attempt {
    int flags;
    FileAccess access;
  };
  static constexpr Attempt BOTH = {O_RDWR, FileAccess::kReadWrite};
  static constexpr Attempt READ = {O_RDONLY, FileAccess::kReadOnly};
  static constexpr Attempt WRITE = {O_WRONLY, FileAccess::kWriteOnly};
  static constexpr Attempt BOTH_FIRST[] = {BOTH, READ, WRITE};
  static constexpr Attempt READ_FIRST[] = {READ, WRITE};
  static constexpr Attempt WRITE_FIRST[] = {WRITE, READ};
  std::span<const Attempt> attempts = BOTH_FIRST;
  if (use == UnitUse::kReadOnly) attempts = READ_FIRST;
  if (use == UnitUse::kWriteOnly) attempts = WRITE_FIRST;
  int firstError = 0;
  for (const Attempt& attempt : attempts) {
    const int fd = ::open(name.c_str(), attempt.flags | OPEN_FLAGS_ALWAYS);
    if (fd >= 0) {
      access = attempt.access;
      return fd;
    }
    if (firstError == 0) firstError = errno;
  }
  openFailure(openFailureFor(firstError), name, unit);
}

#ifndef _WIN32
// A FIFO, or a pipe reached by its name (/dev/stdout, /dev/fd/N), that a
// unit only writes: opened for writing only, without waiting for a reader.
// A FIFO that nobody reads is refused (ENXIO): the run would wait for a
// reader that may never come, or, opened both ways, fill it with a report
// nobody gets. A pipe whose reader has gone opens, and refuses the first
// write (EPIPE).
int openPipeForWriting(const std::string& name, int unit, FileAccess& access) {
  const int fd = ::open(name.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) openFailure(openFailureFor(errno), name, unit);
  // The open alone was not to wait: the writes wait for the reader.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  access = FileAccess::kWriteOnly;
  return fd;
}
#endif

}  // namespace

namespace {

// The open fails when another unit is connected to the file `name` names.
void rejectSameFile(const std::vector<std::unique_ptr<Unit>>& files,
                    const std::string& name, int unit) {
  if (files.empty()) return;
  const FileIdentity identity = identityOfFile(name);
  for (const std::unique_ptr<Unit>& file : files) {
    const auto& connected = static_cast<const FileUnit&>(*file);
    if (connected.identity().sameFile(identity)) {
      openFailure(Failure::kAlreadyConnected, name, unit);
    }
  }
}

// Opens the file: status unknown creates a missing one; an existing one is
// opened as for status old, a FIFO that the unit only writes for writing
// alone. A directory is refused.
OpenedFile openFile(const std::string& name, OpenStatus status, UnitUse use,
                    const struct stat* existing, int unit) {
  OpenedFile file;
  if (status == OpenStatus::kUnknown && existing == nullptr) {
    file.fd = ::open(name.c_str(),
                     O_RDWR | O_CREAT | O_EXCL | OPEN_FLAGS_ALWAYS, 0666);
    if (file.fd < 0) openFailure(openFailureFor(errno), name, unit);
    file.created = true;
  } else {
#ifdef _WIN32
    // No FIFOs there: a named pipe is not opened through a path like this.
    file.fd = openExisting(name, unit, use, file.access);
#else
    file.fd = existing != nullptr && use == UnitUse::kWriteOnly &&
                      S_ISFIFO(existing->st_mode)
                  ? openPipeForWriting(name, unit, file.access)
                  : openExisting(name, unit, use, file.access);
#endif
  }
  struct stat opened {};
  if (::fstat(file.fd, &opened) == 0) {
    if (S_ISDIR(opened.st_mode)) {
      ::close(file.fd);
      openFailure(Failure::kAccessDenied, name, unit);
    }
    file.regular = S_ISREG(opened.st_mode);
  }
  return file;
}

}  // namespace

namespace {

// The name an open connects: the text item without its blanks, or the
// fallback for a blank one; refused when no more units can be connected or
// no file can have it.
std::string nameToOpen(std::string_view nameItem, ConsoleUnit& console,
                       const std::vector<std::string>& arguments,
                       std::size_t& argumentsTaken, std::size_t connected,
                       int unit) {
  std::string name = trimBlanks(nameItem);
  if (name.empty()) {
    name = fallbackName(console, arguments, argumentsTaken, unit);
  }
  if (connected >= MAX_FILE_UNITS) {
    openFailure(Failure::kTooManyUnits, name, unit);
  }
  // No file can have a name with a NUL byte in it.
  if (name.find('\0') != std::string::npos) {
    openFailure(Failure::kFileNotFound, name, unit);
  }
  return name;
}

}  // namespace

void openUnit(RecordUnits& units, int unit, std::string_view nameItem,
              OpenStatus status, UnitUse use) {
  std::string name =
      nameToOpen(nameItem, units.console_, units.arguments_,
                 units.argumentsTaken_, units.files_.size(), unit);
  struct stat existing {};
  const bool exists = ::stat(name.c_str(), &existing) == 0;
  if (exists) {
    rejectSameFile(units.files_, name, unit);
    // Nor the file that a standard stream reads or writes.
    if (units.console_.streams().isStreamFile(name)) {
      openFailure(Failure::kAlreadyConnected, name, unit);
    }
  }

  const OpenedFile file =
      openFile(name, status, use, exists ? &existing : nullptr, unit);
  units.files_.push_back(std::make_unique<FileUnit>(
      unit, std::move(name), file,
      static_cast<std::size_t>(units.fileBlockBytes_)));
}

void openReplacingUnit(RecordUnits& units, int unit, std::string_view nameItem,
                       const WriteTarget& target) {
  std::string name =
      nameToOpen(nameItem, units.console_, units.arguments_,
                 units.argumentsTaken_, units.files_.size(), unit);
  OpenedFile file;
  file.fd = createNewFile(name, target.nameTaken, file.temporary);
  // The directory refuses the new file as it would refuse the file itself.
  if (file.fd < 0) openFailure(openFailureFor(errno), name, unit);
  if (target.mode >= 0) {
    if (const int error =
            setPermissions(file.fd, static_cast<unsigned>(target.mode));
        error != 0) {
      discardNewFile(file.fd, file.temporary);  // the failure is the open's
      openFailure(openFailureFor(error), name, unit);
    }
  }
  file.replacing = true;
  file.access = FileAccess::kWriteOnly;
  file.regular = true;
  file.created = true;
  file.nameTaken = target.nameTaken;
  units.files_.push_back(std::make_unique<FileUnit>(
      unit, std::move(name), file,
      static_cast<std::size_t>(units.fileBlockBytes_)));
}

}  // namespace kajiyama::records
