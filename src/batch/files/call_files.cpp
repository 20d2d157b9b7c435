/*
 * Finds out which file each path reaches and compares these keys to detect outputs that collide
 * with inputs or with one another. Callers add all inputs and outputs first, then ask for clashes.
 * keyOfReached deals with what exists and with links; keyBelowDirectory deals with new names by
 * extending their directory's key. The two call each other until something exists or lexicalKey
 * ends the search. Keys are computed when a path is added, and directories_ keeps its entries, so
 * later changes on disk are not seen.
 */
#include "batch/files/call_files.h"

#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "batch/files/replace_file.h"
#include "records/system_files.h"

namespace kajiyama::batch {

namespace {

// More links than this in a row are a loop, as the system counts them.
constexpr int MOST_LINKS = 40;

#ifdef _WIN32
constexpr const char* SEPARATORS = "/\\";
#else
constexpr const char* SEPARATORS = "/";
#endif

// A path the system won't look into, known by its absolute path alone.
FileKey lexicalKey(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  // known stays false here, so this key can't equal one made from a device and inode, which has it
  // true.
  FileKey key;
  key.rest = (error ? std::filesystem::path(path) : absolute)
                 .lexically_normal()
                 .string();
  return key;
}

#ifndef _WIN32
// Where the dangling symbolic link `path` points, as a path from here;
// empty if it is no link.
std::string linkTarget(const std::string& path) {
  struct stat named {};
  // lstat looks at the link itself, where stat would follow it and fail on a missing target.
  if (::lstat(path.c_str(), &named) != 0 || !S_ISLNK(named.st_mode)) return {};
  std::string target(4096, '\0');
  const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) {
    return {};
  }
  target.resize(static_cast<std::size_t>(length));
  if (target.front() == '/') return target;
  const std::size_t slash = path.rfind('/');
  // A relative target counts from the link's own directory: "out/a" pointing to "../b" gives
  // "out/../b".
  return slash == std::string::npos ? target
                                    : path.substr(0, slash + 1) + target;
}
#endif

}  // namespace

FileKey CallFiles::keyOfReached(const std::string& path, int links) {
#ifdef _WIN32
  const records::FileIdentity identity = records::identityOfFile(path);
  if (identity.known) {
    FileKey key;
    key.volume = identity.volume;
    key.index = identity.index;
    key.known = true;
    return key;
  }
  std::error_code error;
  // Something that exists but gave no identity, or that can't be checked, falls back to its
  // absolute path; only a name that is free goes on to its directory.
  if (std::filesystem::exists(path, error) || error) return lexicalKey(path);
  return keyBelowDirectory(path, links);
#else
  struct stat reached {};
  if (::stat(path.c_str(), &reached) == 0) {
    FileKey key;
    key.volume = static_cast<std::uint64_t>(reached.st_dev);
    key.index = static_cast<std::uint64_t>(reached.st_ino);
    key.known = true;
    return key;
  }
  // Only ENOENT says that nothing is there. Other errors, such as a refused directory or a loop of
  // links, leave the question open.
  if (errno != ENOENT) return lexicalKey(path);
  // A link to nothing: a file written through it would land where it
  // points.
  if (links < MOST_LINKS) {
    const std::string target = linkTarget(path);
    // Following a link raises the count, and stepping up to a directory shortens the path, so the
    // recursion ends.
    if (!target.empty()) return keyOfReached(target, links + 1);
  }
  return keyBelowDirectory(path, links);
#endif
}

FileKey CallFiles::keyBelowDirectory(const std::string& path, int links) {
  std::size_t end = path.find_last_not_of(SEPARATORS);
  if (end == std::string::npos) return lexicalKey(path);  // "" or the root
  const std::string trimmed = path.substr(0, end + 1);
  const std::size_t slash = trimmed.find_last_of(SEPARATORS);
  const std::string name =
      slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
  // These names stand for a directory, not for a new entry in one, so they can't be appended to a
  // key.
  if (name == "." || name == "..") return lexicalKey(path);
  std::string directory = ".";
  if (slash != std::string::npos) {
    // Repeated separators are dropped: "a//b" gives the directory "a". With nothing before them,
    // as in "/b", the directory is the root itself.
    const std::size_t last = trimmed.find_last_not_of(SEPARATORS, slash);
    directory = last == std::string::npos ? trimmed.substr(0, 1)
                                          : trimmed.substr(0, last + 1);
  }
  auto at = directories_.find(directory);
  if (at == directories_.end()) {
    // The key is found before the insertion because this call may add directories further up to
    // the same map.
    FileKey found = keyOfReached(directory, links);
    at = directories_.emplace(directory, std::move(found)).first;
  }
  FileKey key = at->second;
  // If only "out" exists, "out/new/h.csv" gets the identity of "out" with the rest "new/h.csv":
  // the directory "out/new" contributes "new" first.
  key.rest = key.rest.empty() ? name : key.rest + "/" + name;
  return key;
}

void CallFiles::addInput(const std::string& path) {
  inputs_.push_back({path, keyOfReached(path, 0), {}});
}

void CallFiles::addOutput(const std::string& path,
                          const std::string* rewrites) {
  const records::WriteTarget target = lookAtOutput(path);
  targets_[path] = target;
  // Only a name that something has needs looking up again.
  FileKey key =
      target.nameTaken ? keyOfReached(path, 0) : keyBelowDirectory(path, 0);
  outputs_.push_back(
      {path, std::move(key), rewrites != nullptr ? *rewrites : std::string()});
}

std::vector<Diagnostic> CallFiles::clashes() const {
  // The maps point into inputs_ and outputs_, which don't change during this call. emplace keeps
  // the first entry, so of two inputs that are one file the first is named.
  std::map<FileKey, const Named*> inputs;
  std::map<std::string, const FileKey*> inputKeys;
  for (const Named& input : inputs_) {
    inputs.emplace(input.key, &input);
    inputKeys.emplace(input.path, &input.key);
  }
  std::vector<Diagnostic> clashes;
  std::map<FileKey, const Named*> outputs;
  // One clash an output: with an input if it has one, else with an
  // earlier output (one refused already is not told again).
  for (const Named& output : outputs_) {
    if (const auto input = inputs.find(output.key); input != inputs.end()) {
      const auto rewritten = inputKeys.find(output.rewrites);
      // The rewritten input must have been added under exactly this spelling and have the output's
      // key. Naming one input doesn't excuse an output that lands on a different one.
      const bool onPurpose = !output.rewrites.empty() &&
                             rewritten != inputKeys.end() &&
                             *rewritten->second == output.key;
      if (!onPurpose) {
        clashes.push_back(programError("the output " + output.path +
                                       " is the input " + input->second->path));
        continue;
      }
    }
    // A permitted rewrite is entered here too, so a second output to the same file is still
    // reported.
    const auto [earlier, added] = outputs.emplace(output.key, &output);
    if (!added) {
      clashes.push_back(programError("the outputs " + earlier->second->path +
                                     " and " + output.path + " are one file"));
    }
  }
  return clashes;
}

records::WriteTarget CallFiles::target(const std::string& path) const {
  // The look is stored under the path's exact spelling; another spelling of the same file gets a
  // fresh look.
  const auto at = targets_.find(path);
  return at != targets_.end() ? at->second : lookAtOutput(path);
}

}  // namespace kajiyama::batch
