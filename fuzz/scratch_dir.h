// A directory for the files one fuzz target's inputs are run on: made once
// under $TMPDIR (or /tmp) when the target starts, removed with everything in
// it when the process ends normally.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/temp_dir.h"

namespace kajiyama::fuzzing {

inline const std::string& scratchDir() {
  // Removed with everything in it when the process ends normally.
  static const testing::TempDir dir;
  return dir.path();
}

inline void writeBytes(const std::string& path, const uint8_t* data,
                       std::size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
}

}  // namespace kajiyama::fuzzing
