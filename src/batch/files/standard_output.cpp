/*
 * Gathers a stream's bytes in a string and passes them to a descriptor once 64 KiB have come
 * together, or on a flush. No put area is set, so single characters arrive through overflow and
 * runs through xsputn. Both lead to writeOut, which keeps the first errno and from then on drops
 * what it is given. finish also closes the descriptor, so it has to come last.
 */
#include "batch/files/standard_output.h"

#ifdef _WIN32
#include <io.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>

namespace kajiyama::batch {

namespace {

constexpr std::size_t BUFFER_BYTES = 64 * 1024;

// Writes all of `bytes` to `fd`, waiting while a non-blocking descriptor is
// full. 0, or the errno value of the write that failed.
int writeAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
#ifdef _WIN32
    // _write counts in 32 bits, so a call takes 1 GiB at most and the loop goes on with the rest.
    const int chunk = size > (1u << 30) ? (1 << 30) : static_cast<int>(size);
    const int written = ::_write(fd, bytes, static_cast<unsigned>(chunk));
#else
    const ssize_t written = ::write(fd, bytes, size);
#endif
    if (written > 0) {
      bytes += written;
      size -= static_cast<std::size_t>(written);
      continue;
    }
    if (written == 0) return EIO;  // takes nothing: as good as refused
    if (errno == EINTR) continue;
#ifndef _WIN32
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd ready{fd, POLLOUT, 0};
      if (::poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
    }
#endif
    return errno;
  }
  return 0;
}

}  // namespace

CheckedOutput::CheckedOutput(int fd) : fd_(fd) {
  buffered_.reserve(BUFFER_BYTES);
}

CheckedOutput::~CheckedOutput() {
  // After finish the descriptor's number may already belong to another file.
  if (!finished_) writeOut();
}

void CheckedOutput::writeOut() {
  if (error_ == 0 && !buffered_.empty()) {
    error_ = writeAll(fd_, buffered_.data(), buffered_.size());
  }
  // Emptied after a failure too, or the buffer would grow with bytes that can't go out.
  buffered_.clear();
}

CheckedOutput::int_type CheckedOutput::overflow(int_type byte) {
  if (traits_type::eq_int_type(byte, traits_type::eof())) {
    return traits_type::not_eof(byte);
  }
  buffered_.push_back(traits_type::to_char_type(byte));
  if (buffered_.size() >= BUFFER_BYTES) writeOut();
  return error_ == 0 ? byte : traits_type::eof();
}

std::streamsize CheckedOutput::xsputn(const char* bytes,
                                      std::streamsize count) {
  // A run isn't split: 65,000 bytes held and 1,000 more go out as 66,000.
  buffered_.append(bytes, static_cast<std::size_t>(count));
  if (buffered_.size() >= BUFFER_BYTES) writeOut();
  return error_ == 0 ? count : 0;
}

int CheckedOutput::sync() {
  writeOut();
  return error_ == 0 ? 0 : -1;
}

bool CheckedOutput::finish(std::string& why) {
  writeOut();
  finished_ = true;
#ifdef _WIN32
  const int closed = ::_close(fd_);
#else
  const int closed = ::close(fd_);
#endif
  // A file system that writes out only at the close reports its failure
  // there.
  if (closed != 0 && error_ == 0 && errno != EINTR) error_ = errno;
  if (error_ == 0) return true;
  why = std::strerror(error_);
  return false;
}

}  // namespace kajiyama::batch
