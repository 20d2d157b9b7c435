// kajiyama-batch never writes over its own inputs, and every file it writes
// takes its name whole or not at all: an output that is an input, by any
// name, is a usage error before any work; a write that fails (a file size
// limit, a full device) leaves the old file as it was; a signal stops the
// batch between runs without a part of a file under any name. Each case
// compares every file of the directory before and after (links as links),
// the whole standard output and error and the exit status.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "batch/support/batch_process.h"
#include "batch/support/input_fixture.h"
#include "support/program_run.h"

namespace kajiyama::testing {
namespace {

namespace fs = std::filesystem;

using Entries = std::vector<std::pair<std::string, std::string>>;

const std::string EXAMPLE = readFile(KAJIYAMA_EXAMPLES "/hantan.dat");
const std::string EXAMPLE_REPORT = readFile(KAJIYAMA_EXAMPLES "/hantan.out");
const std::string OBSERVED =
    readFile(KAJIYAMA_EXAMPLES "/hantan_observed_synthetic.csv");

// Every entry under `dir` by its path relative to `dir`: a regular file
// with its bytes, a symbolic link as "-> " and where it points, a directory
// as "/", anything else as "?". Links are not followed, so a link that was
// written through shows in its target, and one replaced shows as a file.
Entries entriesUnder(const std::string& dir) {
  Entries entries;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(entry.path(), dir).string();
    if (entry.is_symlink()) {
      entries.emplace_back(name, "-> " + fs::read_symlink(entry).string());
    } else if (entry.is_directory()) {
      entries.emplace_back(name, "/");
    } else if (entry.is_regular_file()) {
      entries.emplace_back(name, readFile(entry.path().string()));
    } else {
      entries.emplace_back(name, "?");
    }
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

// The batch under /bin/sh: `script` ends by starting it with "$@".
ProgramResult runBatchUnder(const TempDir& dir, const std::string& script,
                            const std::vector<std::string>& arguments,
                            int timeLimitSeconds = 120) {
  StreamSetup setup;
  setup.command = {"/bin/sh", "-c", script, "sh"};
  setup.timeLimitSeconds = timeLimitSeconds;
  return runBatch(dir.path(), arguments, setup);
}

// What the batch itself writes into a directory while it works, and must
// never leave there.
bool isTemporary(const std::string& name) {
  return fs::path(name).filename().string().rfind(".kajiyama-", 0) == 0;
}

void link(const TempDir& dir, const std::string& target,
          const std::string& name) {
  ASSERT_EQ(::symlink(target.c_str(), dir.file(name).c_str()), 0) << name;
}

void hardLink(const TempDir& dir, const std::string& existing,
              const std::string& name) {
  ASSERT_EQ(::link(dir.file(existing).c_str(), dir.file(name).c_str()), 0)
      << name;
}

// Every way of naming an input as an output of the same call: refused
// before any work, naming both, with status 2; not one byte of the
// directory changes. Before, each of these replaced the input with status
// 0 (only the report had a same-file test).
TEST(WholeOutputs, AnOutputThatIsAnInputIsAUsageError) {
  struct Case {
    const char* name;
    std::function<void(const TempDir&)> prepare;
    std::vector<std::string> arguments;
    std::string error;
  };
  const auto nothing = [](const TempDir&) {};
  const Case cases[] = {
      {"run --json of an input named like its JSON",
       nothing,
       {"run", "--json", "y.json"},
       "the output y.json is the input y.json"},
      {"run --csv with a second input named like a CSV of the first",
       nothing,
       {"run", "--csv", "s.dat", "s.stations.csv"},
       "the output s.stations.csv is the input s.stations.csv"},
      {"an input named like a CSV nothing has yet",
       nothing,
       {"run", "--csv", "s.dat", "s.summary.csv"},
       "the output s.summary.csv is the input s.summary.csv"},
      {"an output through another path to the directory",
       [](const TempDir& dir) { fs::create_directory(dir.file("o")); },
       {"run", "--out-dir", "o/..", "--json", "y.json"},
       "the output o/../y.json is the input y.json"},
      {"a symbolic link in the output directory to an input",
       [](const TempDir& dir) {
         fs::create_directory(dir.file("o"));
         link(dir, "../h.dat", "o/h.svg");
       },
       {"run", "--out-dir", "o", "--svg", "h.dat"},
       "the output o/h.svg is the input h.dat"},
      {"a dangling link to where an input would be",
       [](const TempDir& dir) {
         fs::create_directory(dir.file("o"));
         link(dir, "../later.dat", "o/h.json");
       },
       {"run", "--out-dir", "o", "--json", "h.dat", "later.dat"},
       "the output o/h.json is the input later.dat"},
      {"a hard link of the input named like its JSON",
       [](const TempDir& dir) { hardLink(dir, "h.dat", "h.json"); },
       {"run", "--json", "h.dat"},
       "the output h.json is the input h.dat"},
      {"evaluate --svg of the observed flows",
       nothing,
       {"evaluate", "h.dat", "--observed", "obs.csv", "--svg", "obs.csv"},
       "the output obs.csv is the input obs.csv"},
      {"evaluate --svg of the input by another name",
       nothing,
       {"evaluate", "h.dat", "--observed", "obs.csv", "--svg", "./h.dat"},
       "the output ./h.dat is the input h.dat"},
      {"calibrate --write of the observed flows",
       nothing,
       {"calibrate", "h.dat", "--observed", "obs.csv", "--write", "obs.csv"},
       "the output obs.csv is the input obs.csv"},
      {"calibrate --write of a hard link of the observed flows",
       [](const TempDir& dir) { hardLink(dir, "obs.csv", "fit.dat"); },
       {"calibrate", "h.dat", "--observed", "obs.csv", "--write", "fit.dat"},
       "the output fit.dat is the input obs.csv"},
      {"convert into its own source",
       nothing,
       {"convert", "--from-utf8", "h.dat", "h.dat"},
       "the output h.dat is the input h.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("h.dat", EXAMPLE);
    dir.write("obs.csv", OBSERVED);
    dir.write("y.json", EXAMPLE);
    dir.write("s.dat", EXAMPLE);
    dir.write("s.stations.csv", EXAMPLE);
    c.prepare(dir);
    const Entries before = entriesUnder(dir.path());
    const ProgramResult run = runBatch(dir.path(), c.arguments);
    EXPECT_EQ(run.error, "kajiyama-batch: error: " + c.error + "\n");
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(entriesUnder(dir.path()), before);
  }
}

// The input data file that calibrate --write FILE leaves, with the
// example's input and observed flows.
std::string calibratedExample() {
  TempDir dir;
  dir.write("h.dat", EXAMPLE);
  dir.write("obs.csv", OBSERVED);
  const ProgramResult run =
      runBatch(dir.path(), {"calibrate", "h.dat", "--observed", "obs.csv",
                            "--write", "fit.dat", "--json"});
  EXPECT_EQ(run.status, 0) << run.error;
  return dir.read("fit.dat");
}

// Rewriting the input itself is asked for, and allowed: the file is
// replaced whole, keeps its permissions, and nothing else is left.
TEST(WholeOutputs, CalibrateMayRewriteItsOwnInput) {
  const std::string calibrated = calibratedExample();
  ASSERT_NE(calibrated, EXAMPLE);
  TempDir dir;
  dir.write("h.dat", EXAMPLE);
  dir.write("obs.csv", OBSERVED);
  ASSERT_EQ(::chmod(dir.file("h.dat").c_str(), 0604), 0);
  const ProgramResult run =
      runBatch(dir.path(), {"calibrate", "h.dat", "--observed", "obs.csv",
                            "--write", "h.dat", "--json"});
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(entriesUnder(dir.path()),
            (Entries{{"h.dat", calibrated}, {"obs.csv", OBSERVED}}));
  struct stat status {};
  ASSERT_EQ(::stat(dir.file("h.dat").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0604u);
}

// An output's name held by a symbolic link to a file: the link itself is
// replaced by the new file and its target left alone; before, the output
// was written through it. A file replaced keeps its permissions; a new one
// has those of any new file.
TEST(WholeOutputs, ALinkIsReplacedNotWrittenThrough) {
  TempDir dir;
  dir.write("h.dat", EXAMPLE);
  dir.write("keep.txt", "kept\n");
  fs::create_directory(dir.file("o"));
  link(dir, "../keep.txt", "o/h.out");
  dir.write("o/h.json", "old\n");
  ASSERT_EQ(::chmod(dir.file("o/h.json").c_str(), 0640), 0);
  const ProgramResult run =
      runBatch(dir.path(), {"run", "--out-dir", "o", "--json", "h.dat"});
  EXPECT_EQ(run.error, "ok      h.dat -> o/h.out\n");
  EXPECT_EQ(run.status, 0);
  const Entries after = entriesUnder(dir.path());
  ASSERT_EQ(after.size(), 5u);
  EXPECT_EQ(after[0], (std::pair<std::string, std::string>{"h.dat", EXAMPLE}));
  EXPECT_EQ(after[1],
            (std::pair<std::string, std::string>{"keep.txt", "kept\n"}));
  EXPECT_EQ(after[2], (std::pair<std::string, std::string>{"o", "/"}));
  EXPECT_EQ(after[3].first, "o/h.json");
  EXPECT_EQ(nlohmann::json::parse(after[3].second)["status"], 0);
  EXPECT_EQ(after[4],
            (std::pair<std::string, std::string>{"o/h.out", EXAMPLE_REPORT}));
  struct stat status {};
  ASSERT_EQ(::stat(dir.file("o/h.json").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ASSERT_EQ(::stat(dir.file("o/h.out").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0666u & ~mask);
}

// A write beyond the file size limit fails with its message and leaves the
// old file as it was, and no new one: before, calibrate h.dat --write h.dat
// left h.dat cut to the limit, and a run's report was cut under its name.
TEST(WholeOutputs, AFileSizeLimitLeavesTheOldFilesWhole) {
  // 8 blocks of 512 bytes (POSIX sh counts -f in 512-byte blocks): the
  // input (5,803 bytes) and its report (24,713) are larger, a failed run's
  // JSON is not.
  const std::string limited = "ulimit -f 8 && exec \"$KAJIYAMA_BATCH\" \"$@\"";
  {
    SCOPED_TRACE("calibrate rewriting its input");
    TempDir dir;
    dir.write("h.dat", EXAMPLE);
    dir.write("obs.csv", OBSERVED);
    const Entries before = entriesUnder(dir.path());
    const ProgramResult run = runBatchUnder(
        dir, limited,
        {"calibrate", "h.dat", "--observed", "obs.csv", "--write", "h.dat"});
    EXPECT_EQ(run.error,
              "kajiyama-batch: error: cannot write h.dat: File too large\n");
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(entriesUnder(dir.path()), before);
  }
  {
    SCOPED_TRACE("run over the outputs of an earlier run");
    TempDir dir;
    dir.write("h.dat", EXAMPLE);
    ASSERT_EQ(runBatch(dir.path(), {"run", "--csv", "--json", "h.dat"}).status,
              0);
    const ProgramResult run =
        runBatchUnder(dir, limited, {"run", "--csv", "--json", "h.dat"});
    EXPECT_EQ(run.error,
              "h.out: error: F6422 no space left on device\n"
              "failed  h.dat (exit status 1)\n");
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.status, 1);
    // The old report stays; the failed run's JSON says why; the CSV files
    // of the earlier run go, as after any failed run.
    const Entries after = entriesUnder(dir.path());
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0],
              (std::pair<std::string, std::string>{"h.dat", EXAMPLE}));
    EXPECT_EQ(after[1].first, "h.json");
    const nlohmann::json record = nlohmann::json::parse(after[1].second);
    EXPECT_EQ(record["status"], 1);
    EXPECT_EQ(record["messages"][0]["text"], "F6422 no space left on device");
    EXPECT_EQ(after[2],
              (std::pair<std::string, std::string>{"h.out", EXAMPLE_REPORT}));
  }
}

// A stale output of an earlier run that can't be removed fails the run
// with the reason: before, it was left and the failure ignored.
TEST(WholeOutputs, AStaleOutputThatCantBeRemovedFailsItsRun) {
  TempDir dir;
  dir.write("X.DAT", fixtureWith({{2, "    1     0.000"}}));
  fs::create_directories(dir.file("X.stations.csv/kept"));
  const ProgramResult run = runBatch(dir.path(), {"run", "--csv", "X.DAT"});
  EXPECT_EQ(run.error,
            "X.DAT: error: M6103 floating-point error: divide by 0\n"
            "kajiyama-batch: error: cannot remove X.stations.csv: Is a "
            "directory\n"
            "failed  X.DAT (exit status 131)\n");
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(fs::is_directory(dir.file("X.stations.csv/kept")));
}

std::vector<std::string> withArguments(std::vector<std::string> head,
                                       const std::vector<std::string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

std::string replacedAll(std::string text, const std::string& from,
                        const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The results run --out-dir out --csv --json leaves for one copy of the
// example, by suffix, with its paths those of in/h1.dat.
std::vector<std::pair<std::string, std::string>> resultsOfOneCopy() {
  TempDir dir;
  copiesOfTheExample(dir, 1);
  const ProgramResult run = runBatch(
      dir.path(), {"run", "--out-dir", "out", "--csv", "--json", "in/h1.dat"});
  EXPECT_EQ(run.status, 0);
  std::vector<std::pair<std::string, std::string>> results;
  for (const auto& [name, bytes] : entriesUnder(dir.file("out"))) {
    results.emplace_back(name.substr(std::string("h1").size()), bytes);
  }
  return results;
}

// Under out/, exactly the whole results of the copies named in `ran`, and
// nothing else: no temporary file, no part of a file.
void expectWholeResultsOf(const TempDir& dir,
                          const std::vector<std::string>& ran) {
  static const auto one = resultsOfOneCopy();
  Entries expected;
  for (const std::string& input : ran) {
    const std::string stem = fs::path(input).stem().string();
    for (const auto& [suffix, bytes] : one) {
      expected.emplace_back("out/" + stem + suffix,
                            replacedAll(replacedAll(bytes, "in/h1.dat", input),
                                        "out/h1.out", "out/" + stem + ".out"));
    }
  }
  expected.emplace_back("out", "/");
  std::sort(expected.begin(), expected.end());
  Entries found;
  for (auto& entry : entriesUnder(dir.path())) {
    EXPECT_FALSE(isTemporary(entry.first)) << entry.first;
    if (entry.first.rfind("in", 0) == 0) {
      if (entry.first != "in") {
        EXPECT_EQ(entry.second, EXAMPLE) << entry.first;
      }
      continue;
    }
    found.push_back(std::move(entry));
  }
  ASSERT_EQ(found.size(), expected.size());
  for (std::size_t i = 0; i < found.size(); ++i) {
    EXPECT_EQ(found[i].first, expected[i].first);
    EXPECT_TRUE(found[i].second == expected[i].second) << found[i].first;
  }
}

// The lines of `text`, sorted.
std::vector<std::string> sortedLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

// SIGINT or SIGTERM in the middle of a batch: the runs in progress are
// finished, no other input is run, the summary says how many were not,
// and the status is 128 and the signal's number. What the directory holds
// then is the whole results of the inputs that ran and nothing else.
// Before, the signal ended the process with cut files under their names.
TEST(WholeOutputs, ASignalStopsTheBatchBetweenRuns) {
  struct Case {
    const char* signal;
    int status;
  };
  const Case cases[] = {{"INT", 130}, {"TERM", 143}};
  constexpr int COUNT = 1000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signal);
    TempDir dir;
    const std::vector<std::string> inputs = copiesOfTheExample(dir, COUNT);
    // The signal goes to the batch once ten reports are there; the shell
    // that sends it is the batch's sibling, so the batch has the signal's
    // usual action to begin with.
    const std::string script =
        std::string(
            "( while kill -0 $$ 2>/dev/null && "
            "[ \"$(ls out 2>/dev/null | grep -c '[.]out$')\" -lt 10 "
            "]; do sleep 0.01; done; kill -") +
        c.signal + " $$ ) & exec \"$KAJIYAMA_BATCH\" \"$@\"";
    const ProgramResult run = runBatchUnder(
        dir, script,
        withArguments(
            {"run", "--out-dir", "out", "--jobs", "4", "--csv", "--json"},
            inputs));
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.output, "");
    // One ok line for each input that ran, the first ones in order, then
    // the summary.
    std::size_t ran = 0;
    std::string expected;
    while (ran < inputs.size() &&
           run.error.find(" " + inputs[ran] + " ") != std::string::npos) {
      expected += "ok      " + inputs[ran] + " -> out/h" +
                  std::to_string(ran + 1) + ".out\n";
      ++ran;
    }
    EXPECT_GE(ran, 10u);
    EXPECT_LT(ran, inputs.size());
    expected += "kajiyama-batch: 1000 inputs, " + std::to_string(ran) +
                " succeeded, 0 failed, " + std::to_string(COUNT - ran) +
                " not run: stopped by SIG" + c.signal + "\n";
    EXPECT_EQ(run.error, expected);
    expectWholeResultsOf(
        dir,
        std::vector<std::string>(
            inputs.begin(), inputs.begin() + static_cast<std::ptrdiff_t>(ran)));
  }
}

// Two batches writing the same files in one directory at once: each file
// is whole, the one or the other's, and no temporary file is left.
TEST(WholeOutputs, TwoBatchesInOneDirectoryLeaveEachFileWhole) {
  constexpr int COUNT = 200;
  TempDir dir;
  const std::vector<std::string> inputs = copiesOfTheExample(dir, COUNT);
  const ProgramResult run = runBatchUnder(
      dir,
      "\"$KAJIYAMA_BATCH\" \"$@\" & other=$!; \"$KAJIYAMA_BATCH\" \"$@\"; "
      "one=$?; wait $other; exit $((one + $?))",
      withArguments(
          {"run", "--out-dir", "out", "--jobs", "4", "--csv", "--json"},
          inputs));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "");
  std::string expected;
  for (int twice = 0; twice < 2; ++twice) {
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      expected += "ok      " + inputs[i] + " -> out/h" + std::to_string(i + 1) +
                  ".out\n";
    }
    expected += "kajiyama-batch: 200 inputs, 200 succeeded, 0 failed\n";
  }
  EXPECT_EQ(sortedLines(run.error), sortedLines(expected));
  expectWholeResultsOf(dir, inputs);
}

// A device that fills up under the batch, from a small file system the
// test mounts in a namespace of its own: each output under its name is
// whole, or the earlier file is still there, and no temporary file is
// left. Skipped where no such file system can be made.
TEST(WholeOutputs, AFullDeviceLeavesEachFileWholeOrAsItWas) {
  constexpr int COUNT = 40;
  TempDir dir;
  const std::vector<std::string> inputs = copiesOfTheExample(dir, COUNT);
  fs::create_directories(dir.file("out"));
  fs::create_directories(dir.file("seen"));
  // Inside the namespace: a file system of 512 KiB on out/, an old report
  // for every input on it, the batch, then a copy of what out/ holds.
  std::string script =
      "mount -t tmpfs -o size=512k tmpfs out || exit 77; "
      "for input in \"$@\"; do case \"$input\" in in/*) "
      "stem=${input#in/}; echo old > out/${stem%.dat}.out;; esac; done; "
      "\"$KAJIYAMA_BATCH\" \"$@\"; status=$?; cp -a out/. seen/; "
      "exit $status";
  StreamSetup setup;
  // unshare(1) of util-linux; run by its path, as the test runs commands.
  std::string unshare;
  for (const char* candidate : {"/usr/bin/unshare", "/bin/unshare"}) {
    if (::access(candidate, X_OK) == 0) unshare = candidate;
  }
  if (unshare.empty()) GTEST_SKIP() << "no unshare(1) to make a namespace";
  setup.command = {unshare, "-rm", "/bin/sh", "-c", script, "sh"};
  const ProgramResult run = runBatch(
      dir.path(),
      withArguments({"run", "--out-dir", "out", "--jobs", "4", "--json"},
                    inputs),
      setup);
  if (run.status == 77 || run.error.find("unshare") != std::string::npos) {
    GTEST_SKIP() << "no small file system can be made here: " << run.error;
  }
  EXPECT_EQ(run.status, 1);
  int whole = 0, old = 0;
  for (const auto& [name, bytes] : entriesUnder(dir.file("seen"))) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(isTemporary(name));
    const fs::path path(name);
    if (path.extension() == ".out") {
      EXPECT_TRUE(bytes == EXAMPLE_REPORT || bytes == "old\n");
      (bytes == "old\n" ? old : whole) += 1;
    } else {
      ASSERT_EQ(path.extension(), ".json");
      EXPECT_TRUE(nlohmann::json::accept(bytes));
    }
  }
  // Some reports fitted, and some found the device full.
  EXPECT_GT(whole, 0);
  EXPECT_GT(old, 0);
  EXPECT_NE(run.error.find("F6422 no space left on device"), std::string::npos);
  for (const std::string& input : inputs) EXPECT_EQ(dir.read(input), EXAMPLE);
}

}  // namespace
}  // namespace kajiyama::testing
