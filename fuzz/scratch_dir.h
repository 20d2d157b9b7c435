// A directory for the files one fuzz target's inputs are run on: made once
// under $TMPDIR (or /tmp) when the target starts, removed with everything in
// it when the process ends normally.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace kajiyama::fuzzing {

inline const std::string& scratchDir() {
  // Never destroyed, so the removal at exit can still name it.
  static const std::string* const path = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "kajiyama-fuzz-XXXXXX")
            .string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    return new std::string(pattern);
  }();
  static const bool removedAtExit = [] {
    return std::atexit([] {
             std::error_code ignored;
             std::filesystem::remove_all(*path, ignored);
           }) == 0;
  }();
  (void)removedAtExit;
  return *path;
}

inline void writeBytes(const std::string& path, const uint8_t* data,
                       std::size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
}

}  // namespace kajiyama::fuzzing
