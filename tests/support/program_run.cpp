/*
 * Runs the program for a test and collects its exit status, standard output and standard error.
 * Outside Windows, runProgram forks a child in its own process group, feeds its input and drains
 * both outputs in one poll loop, then reaps it, all under one deadline. The StreamSetup fields
 * select unusual conditions, such as closed descriptors, unread output or a full pipe.
 * runInProcess calls runWatershed directly over captured streams instead.
 */
#include "support/program_run.h"

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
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
namespace {

using Clock = std::chrono::steady_clock;

// How long poll may wait before `deadline`, in milliseconds, at most `most`.
int millisUntil(Clock::time_point deadline, int most) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - Clock::now())
                        .count();
  // A deadline already past must give 0, because poll takes a negative timeout as no limit.
  return static_cast<int>(std::clamp<long long>(left, 0, most));
}

// The exit status of `child`; the child and its process group are killed if
// it has not ended by `deadline`.
int waitForChild(pid_t child, Clock::time_point deadline, bool& timedOut) {
  int status = 0;
  for (;;) {
    // Before the kill this only looks, so that the deadline can be checked every 5 ms. After it
    // the wait may block, as SIGKILL can't be caught.
    const pid_t done = ::waitpid(child, &status, timedOut ? 0 : WNOHANG);
    if (done == child) break;
    if (done < 0 && errno != EINTR) return -1;
    if (!timedOut && Clock::now() >= deadline) {
      ::kill(-child, SIGKILL);
      timedOut = true;
      continue;
    }
    ::poll(nullptr, 0, 5);
  }
  // A child ended by a signal gives 128 plus its number, as in a shell: SIGKILL, 9, gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A pipe of this many bytes is full when less than one console write of the
// program fits into it.
constexpr int SMALL_PIPE_BYTES = 4096;
constexpr int FULL_PIPE_BYTES = SMALL_PIPE_BYTES - 64;

}  // namespace

ProgramResult runProgram(const TempDir& dir, std::string_view input,
                         const std::vector<std::string>& arguments) {
  return runProgram(dir, input, arguments, StreamSetup{});
}

ProgramResult runProgram(const TempDir& dir, std::string_view input,
                         const std::vector<std::string>& arguments,
                         const StreamSetup& setup) {
  return runProgram(dir.path(), input, arguments, setup);
}

ProgramResult runProgram(const std::string& workingDirectory,
                         std::string_view input,
                         const std::vector<std::string>& arguments,
                         const StreamSetup& setup) {
  // A program that ends before it has read all its input must not end the
  // test with it.
  std::signal(SIGPIPE, SIG_IGN);
  int in[2], out[2], err[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) {
    throw std::runtime_error("pipe failed");
  }
  if (setup.outputNonBlockingAndFull) {
    // F_SETPIPE_SZ returns the capacity really set, which the kernel may round up, so anything but
    // 4096 stops the test. O_NONBLOCK belongs to the open pipe end, so the child's descriptor 1
    // shares it.
    if (::fcntl(out[1], F_SETPIPE_SZ, SMALL_PIPE_BYTES) != SMALL_PIPE_BYTES ||
        ::fcntl(out[1], F_SETFL, O_NONBLOCK) != 0) {
      throw std::runtime_error("can't make a small non-blocking pipe");
    }
  }
  // A command in the setup replaces the whole command line; `arguments` is then not used.
  std::vector<std::string> words = setup.command;
  if (words.empty()) {
#ifdef KAJIYAMA_EMULATOR
    // A cross-built program starts through the emulator the tests run in.
    words.push_back(KAJIYAMA_EMULATOR);
#endif
    words.push_back(KAJIYAMA_BINARY);
    words.insert(words.end(), arguments.begin(), arguments.end());
  }
  // The pointers refer into `words`, which must not change from here to execv.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  int terminal = -1;  // the terminal side of a pseudo-terminal
  int terminalMaster = -1;
  if (setup.outputHungUpTerminal) {
    // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
    terminalMaster = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (terminalMaster < 0 || ::grantpt(terminalMaster) != 0 ||
        ::unlockpt(terminalMaster) != 0) {
      throw std::runtime_error("no pseudo-terminal");
    }
    terminal = ::open(::ptsname(terminalMaster), O_RDWR | O_NOCTTY);
    if (terminal < 0) throw std::runtime_error("no pseudo-terminal");
  }

  // Parent and child both call setpgid, so the group exists for kill(-child) whichever of them
  // runs first.
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    ::setpgid(0, 0);
    // An ignored signal stays ignored across execv, so the default has to be restored for the
    // program.
    std::signal(SIGPIPE, SIG_DFL);
    ::dup2(in[0], 0);
    ::dup2(terminal >= 0 ? terminal : out[1], 1);
    ::dup2(err[1], 2);
    // The originals must go once they are duplicated: a child still holding in[1] would never see
    // its input end.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1], terminal,
                   terminalMaster}) {
      if (fd >= 0) ::close(fd);
    }
    for (int fd = 0; fd < 3; ++fd) {
      if (setup.closed[fd]) ::close(fd);
    }
    // _exit leaves the output buffers copied from the test process unflushed; 127 marks a failed
    // chdir or execv.
    if (::chdir(workingDirectory.c_str()) != 0) ::_exit(127);
    ::setenv("KAJIYAMA", KAJIYAMA_BINARY, 1);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::setpgid(child, child);
  const Clock::time_point start = Clock::now();
  const Clock::time_point deadline =
      start + std::chrono::seconds(setup.timeLimitSeconds);
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  ::fcntl(in[1], F_SETFL, O_NONBLOCK);

  ProgramResult result;
  std::size_t written = 0;
  bool inputOpen = true;
  // With inputLeftOpen the pipe stays open after the last byte, so the program waits for more
  // instead of reading end of file.
  auto endInput = [&] {
    if (!setup.inputLeftOpen) {
      ::close(in[1]);
      inputOpen = false;
    }
  };
  bool inputPending = !input.empty();
  if (!inputPending) endInput();
  // These fall at end of file, which can arrive only because the parent closed its own copies of
  // the write ends.
  bool outputOpen = true, errorOpen = true;
  if (terminal >= 0) {
    // Closing the other side hangs the terminal up.
    ::close(terminal);
    ::close(terminalMaster);
  }
  // With no reader left, the program's writes to the pipe fail. In the terminal case the child
  // does not use this pipe.
  if (setup.outputUnread || terminal >= 0) {
    ::close(out[0]);
    outputOpen = false;
  }
  bool holdOutput = setup.outputNonBlockingAndFull;
  char buffer[65536];
  while (outputOpen || errorOpen) {
    if (Clock::now() >= deadline) {
      ::kill(-child, SIGKILL);
      result.timedOut = true;
      break;
    }
    // Output stays unread until 4096 - 64 = 4032 bytes are queued, so that the program meets a
    // full pipe. After one second reading starts anyway, for a program that writes less.
    if (holdOutput) {
      int queued = 0;
      if ((::ioctl(out[0], FIONREAD, &queued) == 0 &&
           queued >= FULL_PIPE_BYTES) ||
          Clock::now() >= start + std::chrono::seconds(1)) {
        holdOutput = false;
      }
    }
    pollfd fds[3];
    int n = 0;
    if (outputOpen && !holdOutput) fds[n++] = {out[0], POLLIN, 0};
    if (errorOpen) fds[n++] = {err[0], POLLIN, 0};
    if (inputPending) fds[n++] = {in[1], POLLOUT, 0};
    // While output is held, poll does not watch that pipe, so a short 5 ms wait brings the loop
    // back to check its fill level.
    const int waited = ::poll(fds, static_cast<nfds_t>(n),
                              millisUntil(deadline, holdOutput ? 5 : 100));
    if (waited < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < n; ++i) {
      // A hang-up also sets revents, and the read below then returns 0 and closes that stream.
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == in[1]) {
        const ssize_t put =
            ::write(in[1], input.data() + written, input.size() - written);
        if (put > 0) written += static_cast<std::size_t>(put);
        // A partial write continues from `written` next time round. A failed one, as when the
        // program has closed its input, ends the feeding without failing the run.
        if (put < 0 || written == input.size()) {
          inputPending = false;
          endInput();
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
  // If the loop has already killed the group, timedOut is true and the wait blocks at once.
  result.status = waitForChild(child, deadline, result.timedOut);
  if (outputOpen) ::close(out[0]);
  if (errorOpen) ::close(err[0]);
  if (inputOpen) ::close(in[1]);
  return result;
}

#endif

ProgramResult runInProcess(const TempDir& dir, std::string_view input,
                           const std::vector<std::string>& arguments) {
  // The working directory belongs to the whole process, so no other thread may rely on relative
  // paths during the run.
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
