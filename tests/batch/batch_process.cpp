/*
 * Runs the batch program as a child process and hands back its exit status and both output
 * streams, and lists a directory's files with their contents. The child writes to files in a
 * temporary directory, which the parent reads only once the child has ended. Two listings taken
 * before and after a run can be compared with ==.
 */
#include "batch/batch_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace kajiyama::testing {

ProgramResult runBatch(const std::string& dir,
                       const std::vector<std::string>& arguments,
                       int timeoutSeconds) {
  TempDir streams;
  // Files, unlike pipes, have no small buffer that could fill and block the child while the parent
  // only polls.
  const std::string out = streams.file("out"), err = streams.file("err");
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    const int fdIn = ::open("/dev/null", O_RDONLY);
    const int fdOut = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int fdErr = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // _exit skips the exit handlers and stdio buffers copied from the parent by fork.
    if (fdIn < 0 || fdOut < 0 || fdErr < 0) ::_exit(126);
    ::dup2(fdIn, 0);
    ::dup2(fdOut, 1);
    ::dup2(fdErr, 2);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(KAJIYAMA_BATCH_BINARY));
    for (const std::string& argument : arguments) {
      argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    ::execv(KAJIYAMA_BATCH_BINARY, argv.data());
    ::_exit(127);
  }
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (done < 0 && errno != EINTR) throw std::runtime_error("waitpid failed");
    // Checked only after waitpid finds the child still running; the second waitpid reaps the
    // killed child.
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      throw std::runtime_error("kajiyama-batch did not end in time");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ProgramResult result;
  result.output = streams.read("out");
  result.error = streams.read("err");
  // Exit code 2 stays 2; death by signal 9 gives 128 + 9 = 137.
  result.status =
      WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

std::vector<std::pair<std::string, std::string>> filesUnder(
    const std::string& dir) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    files.emplace_back(std::filesystem::relative(entry.path(), dir).string(),
                       readFile(entry.path().string()));
  }
  // Directory iteration has no specified order.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace kajiyama::testing
