// TempDir on Windows: a directory made under the system's temporary
// directory; and the paths of the build, which under Wine are the Unix
// machine's.
#ifdef _WIN32

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "support/temp_dir.h"

namespace kajiyama::testing {

// Under Wine the build's paths are the Unix machine's ("/work/..."), which
// Windows would take on the current drive; Wine shows the whole Unix tree
// as drive Z:.
std::string nativePath(const std::string& path) {
  if (!path.empty() && path[0] == '/' && (path.size() < 2 || path[1] != '/')) {
    std::string native = "Z:";
    native += path;
    return native;
  }
  return path;
}

namespace {

std::atomic<unsigned> dirCount{0};

}  // namespace

TempDir::TempDir() {
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (;;) {
    const std::string name = "kajiyama-test-" +
                             std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(dirCount++);
    std::error_code error;
    if (std::filesystem::create_directory(base / name, error)) {
      path_ = (base / name).string();
      for (char& c : path_) {
        if (c == '\\') c = '/';
      }
      return;
    }
    if (error) throw std::runtime_error("cannot make a temporary directory");
  }
}

}  // namespace kajiyama::testing

#endif
