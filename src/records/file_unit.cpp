#include "records/file_unit.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "records/run_end.h"
#include "records/system_files.h"

namespace kajiyama::records {

namespace {

[[noreturn]] void writeFailure(Failure failure, const Unit& unit) {
  failureStop(
      recordFailure(failure, Statement::kWrite, unit.name(), unit.number()));
}

Failure writeFailureFor(int error) {
  return isDeviceFull(error) ? Failure::kDeviceFull : Failure::kReadOnly;
}

// The new file could not be given its name (or written out at its close).
Failure putInPlaceFailureFor(int error) {
  if (isDeviceFull(error)) return Failure::kDeviceFull;
  if (error == ENOENT || error == ENOTDIR) return Failure::kFileNotFound;
  if (error == EIO) return Failure::kReadOnly;
  return Failure::kAccessDenied;
}

}  // namespace

FileUnit::FileUnit(int number, std::string name, const OpenedFile& file,
                   std::size_t blockBytes)
    : Unit(number, std::move(name)),
      fd_(file.fd),
      access_(file.access),
      regular_(file.regular),
      created_(file.created),
      replacing_(file.replacing),
      temporary_(file.temporary),
      nameTaken_(file.nameTaken),
      identity_(identityOfOpenFile(fd_)),
      blockBytes_(blockBytes) {}

FileUnit::~FileUnit() {
  if (fd_ < 0) return;
  // A unit let go of without its close (a run abandoned) leaves nothing of
  // a new file.
  if (replacing_) {
    discardNewFile(fd_, temporary_);  // nobody is left to be told
  } else {
    ::close(fd_);
  }
}

bool FileUnit::beginRecord() {
  if (pos_ == end_ && !refill()) return false;
  markRecordStart();
  ++recordsBegun_;
  return true;
}

bool FileUnit::refill() {
  if (atEnd_) return false;
  if (!readBlock_) readBlock_.reset(new char[blockBytes_]);
  for (;;) {
    const ssize_t got =
        ::read(fd_, readBlock_.get(), transferCount(blockBytes_));
    if (got > 0) {
      blockOffset_ = bytesFetched_;
      block_ = readBlock_.get();
      pos_ = block_;
      end_ = block_ + got;
      bytesFetched_ += got;
      return true;
    }
    if (got == 0) {
      atEnd_ = true;
      return false;
    }
    if (errno != EINTR) {
      failureStop(Failure::kCannotRead, Statement::kRead, *this);
    }
  }
}

void FileUnit::startWriting() {
  if (access_ == FileAccess::kReadOnly) {
    writeFailure(Failure::kReadOnly, *this);
  }
  // The file is cut at the point reached so far: its start, unless records
  // were read from it. A file no longer than that point is left as it is:
  // cutting a new or empty report would only make the file system flush it
  // when it is closed. A file this open created is empty and stands at its
  // start, whatever was tried of reading it.
  if (regular_ && !created_) {
    const std::int64_t reached = bytesFetched_ - (end_ - pos_);
    const int error = cutFile(fd_, reached);
    if (error != 0) writeFailure(writeFailureFor(error), *this);
  }
  writeBlock_.reset(new char[blockBytes_]);
  writing_ = true;
}

void FileUnit::writeRecord(std::string_view bytes, bool lineEnd) {
  if (!writing_) startWriting();
  // A record and its line end that fit in the block's room go in with one
  // copy; only a record that fills the block is passed on in pieces.
  const std::size_t room = blockBytes_ - writeFill_;
  if (bytes.size() + 2 < room) {
    char* const at = writeBlock_.get() + writeFill_;
    std::memcpy(at, bytes.data(), bytes.size());
    writeFill_ += bytes.size();
    if (lineEnd) {
      at[bytes.size()] = '\r';
      at[bytes.size() + 1] = '\n';
      writeFill_ += 2;
    }
    return;
  }
  append(bytes);
  if (lineEnd) append("\r\n");
}

void FileUnit::append(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t room = blockBytes_ - writeFill_;
    const std::size_t piece = bytes.size() < room ? bytes.size() : room;
    std::memcpy(writeBlock_.get() + writeFill_, bytes.data(), piece);
    writeFill_ += piece;
    bytes.remove_prefix(piece);
    if (writeFill_ == blockBytes_) {
      const Failure failure = writeOut();
      if (failure != Failure::kNone) {
        writeFailure(failure, *this);
      }
    }
  }
}

Failure FileUnit::writeOut() {
  std::size_t done = 0;
  while (done < writeFill_) {
    const ssize_t written = ::write(fd_, writeBlock_.get() + done,
                                    transferCount(writeFill_ - done));
    if (written < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      writeFill_ = 0;  // what could not be written is lost with the run
      writeFailed_ = true;
      return writeFailureFor(error);
    }
    done += static_cast<std::size_t>(written);
  }
  writeFill_ = 0;
  return Failure::kNone;
}

Failure FileUnit::close() {
  Failure failure = Failure::kNone;
  if (writing_) failure = writeOut();
  if (fd_ < 0) return failure;
  if (replacing_) return putInPlace(failure);
  ::close(fd_);
  fd_ = -1;
  return failure;
}

Failure FileUnit::putInPlace(Failure failure) {
  const int fd = fd_;
  fd_ = -1;
  // A write that failed leaves the file of the name as it was; so does a
  // unit that wrote nothing, as an open leaves an existing file it never
  // writes. One that wrote nothing to a name nobody had creates it empty.
  if (writeFailed_ || (!writing_ && nameTaken_)) {
    const int error = discardNewFile(fd, temporary_);
    if (error != 0 && failure == Failure::kNone) {
      failure = putInPlaceFailureFor(error);
    }
    return failure;
  }
  const int error = finishNewFile(fd, temporary_, name());
  if (error != 0 && failure == Failure::kNone) {
    failure = putInPlaceFailureFor(error);
  }
  return failure;
}

}  // namespace kajiyama::records
