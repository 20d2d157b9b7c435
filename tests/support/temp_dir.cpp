/*
 * Makes a uniquely named directory, reads and writes whole files in it by name, and removes the
 * tree with the object. The members build a path with file() and pass it to readFile or writeFile,
 * which take other paths too and convert them with nativePath before opening.
 */
#include "support/temp_dir.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kajiyama::testing {

#ifdef _WIN32
// In temp_dir_windows.cpp, with TempDir().
std::string nativePath(const std::string& path);
#else
const std::string& nativePath(const std::string& path) { return path; }

TempDir::TempDir() {
  // mkdtemp replaces the six X in place, so the buffer must be writable and afterwards holds the
  // real name.
  std::string pattern =
      (std::filesystem::temp_directory_path() / "kajiyama-test-XXXXXX")
          .string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("mkdtemp failed");
  }
  path_ = pattern;
}
#endif

TempDir::~TempDir() {
  // With an error code remove_all reports a failure without throwing, which a destructor must not
  // do.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::file(std::string_view name) const {
  return path_ + "/" + std::string(name);
}
void TempDir::write(std::string_view name, std::string_view bytes) const {
  writeFile(file(name), bytes);
}
std::string TempDir::read(std::string_view name) const {
  return readFile(file(name));
}
bool TempDir::exists(std::string_view name) const {
  return std::filesystem::exists(file(name));
}

std::string readFile(const std::string& path) {
  std::ifstream in(nativePath(path), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void writeFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(nativePath(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace kajiyama::testing
