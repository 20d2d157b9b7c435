#include "support/program_run.h"

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "records/units.h"
#include "run/run_watershed.h"

namespace kajiyama::testing {

// On Windows runProgram is in program_run_windows.cpp.
#ifndef _WIN32
ProgramResult runProgram(const TempDir& dir, std::string_view input,
                         const std::vector<std::string>& arguments) {
  int in[2], out[2], err[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) {
    throw std::runtime_error("pipe failed");
  }
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
    if (::chdir(dir.path().c_str()) != 0) ::_exit(127);
    std::vector<char*> argv;
#ifdef KAJIYAMA_EMULATOR
    // A cross-built program starts through the emulator the tests run in.
    argv.push_back(const_cast<char*>(KAJIYAMA_EMULATOR));
#endif
    argv.push_back(const_cast<char*>(KAJIYAMA_BINARY));
    for (const std::string& argument : arguments) {
      argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  ::fcntl(in[1], F_SETFL, O_NONBLOCK);

  ProgramResult result;
  std::size_t written = 0;
  bool inputOpen = true;
  if (input.empty()) {
    ::close(in[1]);
    inputOpen = false;
  }
  bool outputOpen = true, errorOpen = true;
  char buffer[65536];
  while (outputOpen || errorOpen) {
    pollfd fds[3];
    int n = 0;
    if (outputOpen) fds[n++] = {out[0], POLLIN, 0};
    if (errorOpen) fds[n++] = {err[0], POLLIN, 0};
    if (inputOpen) fds[n++] = {in[1], POLLOUT, 0};
    if (::poll(fds, static_cast<nfds_t>(n), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < n; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == in[1]) {
        const ssize_t put =
            ::write(in[1], input.data() + written, input.size() - written);
        if (put > 0) written += static_cast<std::size_t>(put);
        if (put < 0 || written == input.size()) {
          ::close(in[1]);
          inputOpen = false;
        }
        continue;
      }
      const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      if (got <= 0) {
        ::close(fds[i].fd);
        (fds[i].fd == out[0] ? outputOpen : errorOpen) = false;
        continue;
      }
      (fds[i].fd == out[0] ? result.output : result.error)
          .append(buffer, static_cast<std::size_t>(got));
    }
  }
  if (inputOpen) ::close(in[1]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  result.status =
      WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

#endif

ProgramResult runInProcess(const TempDir& dir, std::string_view input,
                           const std::vector<std::string>& arguments) {
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  records::CapturedStreams streams{std::string(input)};
  ProgramResult result;
  result.status = runWatershed(streams, arguments);
  std::filesystem::current_path(previous);
  result.output = streams.output;
  result.error = streams.error;
  return result;
}

}  // namespace kajiyama::testing
