/*
 * Puts a byte string on disk with plain POSIX calls, replacing what the path held, and turns the
 * errno of a failing call into text for the caller.
 */
#include "batch/output_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace kajiyama::batch {

namespace {

std::string reason() {
  return std::error_code(errno, std::generic_category()).message();
}

}  // namespace

std::string writeWholeFile(const std::string& path, std::string_view bytes) {
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return reason();
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Taken before close, which may overwrite errno.
      const std::string why = reason();
      ::close(fd);
      return why;
    }
    done += static_cast<std::size_t>(n);
  }
  // close can report an error the writes did not, so its result counts too.
  if (::close(fd) != 0) return reason();
  return {};
}

}  // namespace kajiyama::batch
