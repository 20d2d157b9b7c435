// Running kajiyama in a temporary directory, as a process or in-process,
// with its standard input and arguments, and capturing what it shows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kajiyama::testing {

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(std::string_view name) const;
  void write(std::string_view name, std::string_view bytes) const;
  std::string read(std::string_view name) const;
  bool exists(std::string_view name) const;

 private:
  std::string path_;
};

struct ProgramResult {
  std::string output;  // standard output
  std::string error;   // standard error
  int status = -1;     // exit status; 128 + n for a process killed by signal n
};

// Runs the built kajiyama binary with `dir` as its working directory.
ProgramResult runProgram(const TempDir& dir, std::string_view input,
                         const std::vector<std::string>& arguments = {});

// The same run inside this process (runWatershed with captured streams),
// with `dir` as the working directory for its duration.
ProgramResult runInProcess(const TempDir& dir, std::string_view input,
                           const std::vector<std::string>& arguments = {});

std::string readFile(const std::string& path);
void writeFile(const std::string& path, std::string_view bytes);

}  // namespace kajiyama::testing
