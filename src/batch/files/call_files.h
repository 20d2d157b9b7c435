// The files one call of kajiyama-batch reads and writes, each known by
// which file it is rather than by its name, so that no output is ever one
// of the inputs, however the paths name them (a link, a hard link, another
// path to the same directory), and each output looked at once, before any
// work, for how it is to be written.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "batch/diagnostics/diagnostics.h"
#include "records/units.h"

namespace kajiyama::batch {

// Which file a path reaches, or would reach once written: the device and
// inode of the file where it exists (a symbolic link followed); for a name
// nothing has yet, those of the nearest directory above it that exists,
// and the rest of the path below it. A path whose directories the system
// won't look into is known by its absolute path alone.
struct FileKey {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  std::string rest;  // below the file or directory of volume and index
  bool known = false;

  auto tied() const { return std::tie(known, volume, index, rest); }
  bool operator<(const FileKey& other) const { return tied() < other.tied(); }
  bool operator==(const FileKey& other) const { return tied() == other.tied(); }
};

class CallFiles {
 public:
  // A file the call reads.
  void addInput(const std::string& path);
  // A file the call writes, or removes as a stale output. `rewrites`, if
  // given, is the input that this output rewrites on purpose (calibrate
  // INPUT --write INPUT): the two may be one file.
  void addOutput(const std::string& path,
                 const std::string* rewrites = nullptr);

  // A usage error for each output that is one of the inputs (other than
  // the one it rewrites on purpose), naming both, or else is the file of an
  // earlier output; empty when every output is a file of its own:
  //   kajiyama-batch: error: the output o/h.svg is the input h.dat
  //   kajiyama-batch: error: the outputs a.csv and b/../a.csv are one file
  std::vector<Diagnostic> clashes() const;

  // How the output `path` is written, as the look at it found it (a path
  // that was not added is looked at now).
  records::WriteTarget target(const std::string& path) const;

 private:
  struct Named {
    std::string path;
    FileKey key;
    std::string rewrites;  // an output's input rewritten on purpose
  };

  // The key of a path that nothing has: that of its directory and its name.
  FileKey keyBelowDirectory(const std::string& path, int links);
  // The key of the file a path reaches, a symbolic link followed.
  FileKey keyOfReached(const std::string& path, int links);

  std::vector<Named> inputs_;
  std::vector<Named> outputs_;
  std::unordered_map<std::string, records::WriteTarget> targets_;
  // Each directory looked up once, however many outputs go into it.
  std::map<std::string, FileKey> directories_;
};

}  // namespace kajiyama::batch
