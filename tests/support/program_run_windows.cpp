// runProgram on Windows: the program started with CreateProcess, its
// standard streams files in a directory of their own.
#ifdef _WIN32

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <filesystem>
#include <stdexcept>

#include "support/program_run.h"
#include "support/temp_dir.h"

namespace kajiyama::testing {

// In temp_dir_windows.cpp.
std::string nativePath(const std::string& path);

namespace {

// One argument as the C run-time splits a command line: in quotes, each
// quote and the backslashes before it escaped.
std::string quoted(const std::string& argument) {
  // The result always gets quotes, so an argument that is empty or holds spaces still arrives as
  // one argument.
  std::string out = "\"";
  // Backslashes are held back and counted, since how many to write depends on the character that
  // ends their run.
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Before a quote the held backslashes are doubled and one more escapes the quote: a\"b has
    // one, so 1 * 2 + 1 = 3 go out ahead of the quote. Before other characters they stand for
    // themselves.
    if (c == '"')
      out.append(backslashes * 2 + 1, '\\');
    else
      out.append(backslashes, '\\');
    backslashes = 0;
    out.push_back(c);
  }
  // A run at the very end meets the closing quote, so it is doubled with none extra; otherwise its
  // last backslash would escape that quote.
  out.append(backslashes * 2, '\\');
  out.push_back('"');
  return out;
}

// The TRUE in the attributes lets a child process inherit the handle. The caller owns the handle
// and closes it.
HANDLE inheritable(const std::string& path, DWORD access, DWORD creation) {
  SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, TRUE};
  const HANDLE handle =
      CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  &attributes, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    throw std::runtime_error("cannot open " + path);
  }
  return handle;
}

// The longest a run may take before the harness ends it.
constexpr DWORD RUN_TIME_LIMIT_MS = 120000;

}  // namespace

ProgramResult runProgram(const std::string& workingDirectory,
                         std::string_view input,
                         const std::vector<std::string>& arguments,
                         const StreamSetup& setup) {
  // Only the plain setup: the others need POSIX descriptors and pipes.
  if (setup.closed[0] || setup.closed[1] || setup.closed[2] ||
      setup.inputLeftOpen || setup.outputUnread || setup.outputHungUpTerminal ||
      setup.outputNonBlockingAndFull || !setup.command.empty()) {
    throw std::runtime_error("stream setup not available on Windows");
  }
  // With files in place of pipes, a program that writes a lot can't block on a full pipe while
  // this process only waits.
  TempDir streams;
  streams.write("in", input);
  streams.write("out", "");
  streams.write("err", "");
  const HANDLE in =
      inheritable(streams.file("in"), GENERIC_READ, OPEN_EXISTING);
  const HANDLE out =
      inheritable(streams.file("out"), GENERIC_WRITE, CREATE_ALWAYS);
  const HANDLE err =
      inheritable(streams.file("err"), GENERIC_WRITE, CREATE_ALWAYS);

  const std::string binary = nativePath(KAJIYAMA_BINARY);
  // The program's own name comes first, because the C run-time takes the first item as argv[0].
  std::string commandLine = quoted(binary);
  for (const std::string& argument : arguments) {
    commandLine += ' ';
    commandLine += quoted(argument);
  }
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  // Without this flag the three handles below are ignored.
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  const BOOL started =
      CreateProcessA(binary.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                     0, nullptr, workingDirectory.c_str(), &startup, &process);
  // The child has its own inherited handles by now, so these are closed whether or not it started,
  // ahead of the throw.
  CloseHandle(in);
  CloseHandle(out);
  CloseHandle(err);
  if (!started) throw std::runtime_error("cannot start " + binary);

  ProgramResult result;
  if (WaitForSingleObject(process.hProcess, RUN_TIME_LIMIT_MS) !=
      WAIT_OBJECT_0) {
    // Termination is only requested here; the second wait makes sure the process has ended before
    // its exit code, then 255, and its files are read.
    TerminateProcess(process.hProcess, 255);
    WaitForSingleObject(process.hProcess, INFINITE);
  }
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  result.status = static_cast<int>(status);
  result.output = streams.read("out");
  result.error = streams.read("err");
  return result;
}

ProgramResult runProgram(const TempDir& dir, std::string_view input,
                         const std::vector<std::string>& arguments) {
  return runProgram(dir.path(), input, arguments, StreamSetup{});
}

ProgramResult runProgram(const TempDir& dir, std::string_view input,
                         const std::vector<std::string>& arguments,
                         const StreamSetup& setup) {
  return runProgram(dir.path(), input, arguments, setup);
}

}  // namespace kajiyama::testing

#endif
