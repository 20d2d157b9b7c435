#include "records/units.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "records/file_unit.h"
#include "records/run_end.h"

namespace kajiyama::records {

namespace {

RecordUnits* activeUnits = nullptr;

RecordUnits& active() {
  if (activeUnits == nullptr) std::abort();  // no run under way
  return *activeUnits;
}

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

constexpr std::size_t LONGEST_ARGUMENT_NAME = 80;
constexpr std::size_t LONGEST_TYPED_NAME = 79;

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
                         std::vector<std::string> arguments)
    : console_(streams), arguments_(std::move(arguments)) {
  previous_ = activeUnits;
  activeUnits = this;
}

RecordUnits::~RecordUnits() { activeUnits = previous_; }

int RecordUnits::exitRun(int status) {
  if (exited_) return status;
  exited_ = true;
  for (const std::unique_ptr<Unit>& file : files_) {
    const Failure failure = file->close();
    if (failure != Failure::kNone) {
      console_.flush();
      console_.streams().writeError(
          failureStopText(failure, Statement::kWrite, file->name()));
      status = EXIT_FAILURE_STOP;
    }
  }
  console_.close();
  return status;
}

int activeExit(int status) { return active().exitRun(status); }

ConsoleUnit& console() { return active().console_; }

long recordsRead(int unit) { return unitFor(unit).recordsBegun(); }

Unit& unitFor(int number) {
  RecordUnits& units = active();
  if (number == CONSOLE_UNIT) return units.console_;
  for (const std::unique_ptr<Unit>& file : units.files_) {
    if (file->number() == number) return *file;
  }
  std::abort();  // the program never uses a unit it did not open
}

void openUnit(int unit, std::string_view nameItem, OpenStatus status) {
  RecordUnits& units = active();
  std::string name = trimBlanks(nameItem);

  // The file-name fallback: the next command-line argument not yet taken,
  // else the console.
  if (name.empty() && units.argumentsTaken_ < units.arguments_.size()) {
    const std::string& argument = units.arguments_[units.argumentsTaken_++];
    name = trimBlanks(std::string_view(argument).substr(
        0, std::min(argument.size(), LONGEST_ARGUMENT_NAME)));
  }
  if (name.empty()) {
    ConsoleUnit& con = units.console_;
    con.endPendingLine();
    while (name.empty()) {
      con.writeRaw("File name missing or blank - please enter file name\r\n");
      con.writeRaw("UNIT " + std::to_string(unit) + "? ");
      std::string line;
      if (!con.readRawLine(line, LONGEST_TYPED_NAME)) {
        failureStop(Failure::kEndOfFile, Statement::kRead, con.name());
      }
      name = trimBlanks(line);
    }
  }

  if (units.files_.size() >= MAX_FILE_UNITS) {
    failureStop(Failure::kTooManyUnits, Statement::kOpen, name);
  }
  // No file can have a name with a NUL byte in it.
  if (name.find('\0') != std::string::npos) {
    failureStop(Failure::kFileNotFound, Statement::kOpen, name);
  }

  struct stat existing {};
  const bool exists = ::stat(name.c_str(), &existing) == 0;
  if (exists) {
    for (const std::unique_ptr<Unit>& file : units.files_) {
      const auto& connected = static_cast<const FileUnit&>(*file);
      if (connected.device() == existing.st_dev &&
          connected.inode() == existing.st_ino) {
        failureStop(Failure::kAlreadyConnected, Statement::kOpen, name);
      }
    }
  }

  int fd = -1;
  FileAccess access = FileAccess::kReadWrite;
  if (status == OpenStatus::kUnknown && !exists) {
    fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) failureStop(openFailureFor(errno), Statement::kOpen, name);
  } else {
    // Read and write; if the system refuses, read only; then write only.
    constexpr struct {
      int flags;
      FileAccess access;
    } ATTEMPTS[] = {{O_RDWR, FileAccess::kReadWrite},
                    {O_RDONLY, FileAccess::kReadOnly},
                    {O_WRONLY, FileAccess::kWriteOnly}};
    int firstError = 0;
    for (const auto& attempt : ATTEMPTS) {
      fd = ::open(name.c_str(), attempt.flags | O_CLOEXEC);
      if (fd >= 0) {
        access = attempt.access;
        break;
      }
      if (firstError == 0) firstError = errno;
    }
    if (fd < 0) failureStop(openFailureFor(firstError), Statement::kOpen, name);
  }

  struct stat opened {};
  if (::fstat(fd, &opened) == 0 && S_ISDIR(opened.st_mode)) {
    ::close(fd);
    failureStop(Failure::kAccessDenied, Statement::kOpen, name);
  }
  units.files_.push_back(
      std::make_unique<FileUnit>(unit, std::move(name), fd, access));
}

}  // namespace kajiyama::records
