// kajiyama-batch against the ways a file or a stream of a user's call can
// be lost or overwritten: closed and lost standard streams, standard output
// that can't be written, inputs that are pipes or without an end. Each case
// compares the inputs' bytes before and after, every file written, the
// whole standard output and error and the exit status.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "batch/support/batch_process.h"
#include "batch/support/input_fixture.h"
#include "support/program_run.h"

namespace kajiyama::testing {
namespace {

namespace fs = std::filesystem;

using Files = std::vector<std::pair<std::string, std::string>>;

const std::string EXAMPLE = readFile(KAJIYAMA_EXAMPLES "/hantan.dat");
const std::string EXAMPLE_REPORT = readFile(KAJIYAMA_EXAMPLES "/hantan.out");
const std::string EXAMPLE_OBSERVED =
    readFile(KAJIYAMA_EXAMPLES "/hantan_observed_synthetic.csv");

// What `run --out-dir out` (with `json`, `--json`) leaves for one copy of
// the example in a directory where nothing else goes on: its JSON.
std::string jsonOfOneCopy() {
  TempDir dir;
  copiesOfTheExample(dir, 1);
  const ProgramResult run =
      runBatch(dir.path(), {"run", "--out-dir", "out", "--json", "in/h1.dat"});
  EXPECT_EQ(run.status, 0);
  return dir.read("out/h1.json");
}

std::string replacedAll(std::string text, const std::string& from,
                        const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The files `run --out-dir out` leaves for the copies: each input as it was,
// and a report (and with `json` a JSON file) for each, whole.
void expectCopiesRunWhole(const TempDir& dir, int count, bool json) {
  const std::string oneJson = json ? jsonOfOneCopy() : "";
  int inputs = 0, reports = 0, jsons = 0;
  for (const auto& [name, bytes] : filesUnder(dir.path())) {
    SCOPED_TRACE(name);
    const fs::path path(name);
    if (path.parent_path() == "in") {
      EXPECT_EQ(bytes, EXAMPLE);
      ++inputs;
    } else if (path.parent_path() == "out" && path.extension() == ".out") {
      EXPECT_EQ(bytes, EXAMPLE_REPORT);
      ++reports;
    } else if (path.parent_path() == "out" && path.extension() == ".json") {
      const std::string stem = path.stem().string();
      EXPECT_EQ(bytes, replacedAll(replacedAll(oneJson, "in/h1.dat",
                                               "in/" + stem + ".dat"),
                                   "out/h1.out", "out/" + stem + ".out"));
      ++jsons;
    } else {
      ADD_FAILURE() << "a file nobody asked for";
    }
  }
  EXPECT_EQ(inputs, count);
  EXPECT_EQ(reports, count);
  EXPECT_EQ(jsons, json ? count : 0);
}

// A shell's first lines that leave descriptor 4 the writing end of a FIFO
// whose reader has gone: a program that writes to it gets EPIPE at its
// first write, however soon that comes.
constexpr const char* WITHOUT_READER =
    "mkfifo unread && exec 3<> unread && exec 4> unread && exec 3<&- && ";

std::vector<std::string> withArguments(std::vector<std::string> head,
                                       const std::vector<std::string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// A standard stream that is not open when the batch starts takes no file of
// the runs: before, an input opened on descriptor 2 received the progress
// lines of other threads.
TEST(BatchStreams, ClosedStandardStreamsTakeNoFileOfTheRuns) {
  struct Case {
    const char* name;
    bool closed[3];
  };
  const Case cases[] = {
      {"standard input", {true, false, false}},
      {"standard output", {false, true, false}},
      {"standard error", {false, false, true}},
      {"all three", {true, true, true}},
  };
  constexpr int COUNT = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::vector<std::string> inputs = copiesOfTheExample(dir, COUNT);
    StreamSetup setup;
    std::copy(std::begin(c.closed), std::end(c.closed), setup.closed);
    const ProgramResult run = runBatch(
        dir.path(),
        withArguments({"run", "--out-dir", "out", "--json", "--jobs", "8"},
                      inputs),
        setup);
    std::string expectedError;
    if (!c.closed[2]) {
      for (const std::string& input : inputs) {
        expectedError += "ok      " + input + " -> out/" +
                         fs::path(input).stem().string() + ".out\n";
      }
      expectedError += "kajiyama-batch: 100 inputs, 100 succeeded, 0 failed\n";
    }
    EXPECT_EQ(run.error, expectedError);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.status, 0);
    expectCopiesRunWhole(dir, COUNT, true);
  }
}

// Standard error and output that nobody reads any more (a pager or head
// that has quit) neither end the batch nor stop a run: before, SIGPIPE
// ended it at its first message, with most inputs never run.
TEST(BatchStreams, StandardStreamsNobodyReadsStopNoRun) {
  constexpr int COUNT = 200;
  TempDir dir;
  const std::vector<std::string> inputs = copiesOfTheExample(dir, COUNT);
  StreamSetup setup;
  setup.command = {"/bin/sh", "-c",
                   std::string(WITHOUT_READER) +
                       "exec \"$KAJIYAMA_BATCH\" \"$@\" >&4 2>&4 4>&-",
                   "sh"};
  const ProgramResult run = runBatch(
      dir.path(), withArguments({"run", "--out-dir", "out"}, inputs), setup);
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(run.status, 0);
  expectCopiesRunWhole(dir, COUNT, false);
}

// Results that can't all be written to standard output are a failure with
// its reason; before, a full device took them with status 0.
TEST(BatchStreams, StandardOutputThatCantBeWrittenIsAFailure) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    bool unread;  // a pipe whose reader has gone, else the full device
  };
  const Case cases[] = {
      {"evaluate --json",
       {"evaluate", "in.dat", "--observed", "obs.csv", "--json"},
       false},
      {"evaluate", {"evaluate", "in.dat", "--observed", "obs.csv"}, false},
      {"calibrate --json",
       {"calibrate", "in.dat", "--observed", "obs.csv", "--json"},
       false},
      {"check with warnings", {"check", "warn.dat"}, false},
      {"--version", {"--version"}, false},
      {"check with warnings, nobody reading", {"check", "warn.dat"}, true},
      {"evaluate, nobody reading",
       {"evaluate", "in.dat", "--observed", "obs.csv"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("in.dat", EXAMPLE);
    dir.write("obs.csv", EXAMPLE_OBSERVED);
    dir.write("warn.dat", fixtureWith({{17, "    2   2.50000"}}));
    const Files before = filesUnder(dir.path());
    StreamSetup setup;
    setup.command = {"/bin/sh", "-c",
                     c.unread ? std::string(WITHOUT_READER) +
                                    "exec \"$KAJIYAMA_BATCH\" \"$@\" >&4 4>&-"
                              : "exec \"$KAJIYAMA_BATCH\" \"$@\" > /dev/full",
                     "sh"};
    const ProgramResult run = runBatch(dir.path(), c.arguments, setup);
    EXPECT_EQ(run.error,
              std::string("kajiyama-batch: error: cannot write standard "
                          "output: ") +
                  (c.unread ? "Broken pipe" : "No space left on device") +
                  "\n");
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(filesUnder(dir.path()), before);
  }
}

// The report the console program writes for the input data file `input`
// when it fails.
std::string failedConsoleReport(const std::string& input) {
  TempDir dir;
  dir.write("X.DAT", input);
  const ProgramResult run = runProgram(dir, "X.DAT\nX.OUT\n");
  EXPECT_EQ(run.status, 1);
  return dir.read("X.OUT");
}

// An input that is a pipe or a FIFO ends where its writer stops, as a file
// does: before, the input was connected for reading and writing, so the
// batch was a writer of its own input and waited for ever.
TEST(BatchStreams, PipeAndFifoInputsEndWhereTheirWriterStops) {
  const std::string cut = fixtureWith({{6, std::nullopt},
                                       {7, std::nullopt},
                                       {8, std::nullopt},
                                       {9, std::nullopt},
                                       {10, std::nullopt},
                                       {11, std::nullopt},
                                       {12, std::nullopt},
                                       {13, std::nullopt},
                                       {14, std::nullopt},
                                       {15, std::nullopt},
                                       {16, std::nullopt},
                                       {17, std::nullopt}});
  struct Case {
    const char* name;
    std::string script;
    std::vector<std::string> arguments;
    std::string input;   // as the messages name it
    std::string report;  // the report written
  };
  const Case cases[] = {
      {"a FIFO",
       "mkfifo f.dat && { cat part > f.dat & } && "
       "exec \"$KAJIYAMA_BATCH\" \"$@\"",
       {"run", "f.dat"},
       "f.dat",
       "f.out"},
      {"standard input, a pipe",
       "cat part | \"$KAJIYAMA_BATCH\" \"$@\"",
       {"run", "--out-dir", "out", "/dev/stdin"},
       "/dev/stdin",
       "out/stdin.out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("part", cut);
    StreamSetup setup;
    setup.command = {"/bin/sh", "-c", c.script, "sh"};
    setup.timeLimitSeconds = 30;
    const ProgramResult run = runBatch(dir.path(), c.arguments, setup);
    EXPECT_EQ(run.error, c.input +
                             ":6: error: F6501 end of file encountered where "
                             "the year count record of station 1 (A) is "
                             "due\nfailed  " +
                             c.input + " (exit status 1)\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(dir.read("part"), cut);
    EXPECT_EQ(dir.read(c.report), failedConsoleReport(cut));
  }
}

// Files read whole have a limit far above any real input: a device without
// an end is refused at once instead of filling the memory.
TEST(BatchStreams, FilesReadWholeHaveALimit) {
  const std::string limit = "larger than the 64 MiB an input may have";
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string output;
    std::string error;
  };
  const Case cases[] = {
      {"check of a device without an end",
       {"check", "/dev/zero"},
       "/dev/zero: error: " + limit + "\n",
       ""},
      {"check of a file one byte too large",
       {"check", "big.dat"},
       "big.dat: error: " + limit + "\n",
       ""},
      {"convert of a device without an end",
       {"convert", "--from-utf8", "/dev/zero", "out.dat"},
       "",
       "kajiyama-batch: error: cannot read /dev/zero: " + limit + "\n"},
      {"convert of a table without an end",
       {"convert", "--from-csv", "/dev/zero", "--watershed-name", "W",
        "--watershed-area", "10", "--k", "0.3", "out.dat"},
       "",
       "kajiyama-batch: error: cannot read /dev/zero: " + limit + "\n"},
      {"evaluate with observed flows without an end",
       {"evaluate", "in.dat", "--observed", "/dev/zero"},
       "",
       "kajiyama-batch: error: cannot read /dev/zero: " + limit + "\n"},
      {"calibrate with observed flows too large",
       {"calibrate", "in.dat", "--observed", "big.dat"},
       "",
       "kajiyama-batch: error: cannot read big.dat: " + limit + "\n"},
  };
  TempDir dir;
  dir.write("in.dat", EXAMPLE);
  dir.write("big.dat", "");
  fs::resize_file(dir.file("big.dat"), (std::uintmax_t{64} << 20) + 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramResult run = runBatch(dir.path(), c.arguments, 30);
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.error, c.error);
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(dir.exists("out.dat"));
  }
  // At the limit a file is read: what check says of it is about its bytes.
  fs::resize_file(dir.file("big.dat"), std::uintmax_t{64} << 20);
  const ProgramResult atLimit = runBatch(dir.path(), {"check", "big.dat"}, 60);
  EXPECT_EQ(atLimit.output.find(limit), std::string::npos) << atLimit.output;
  EXPECT_EQ(atLimit.status, 1);
}

}  // namespace
}  // namespace kajiyama::testing
