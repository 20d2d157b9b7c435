// kajiyama-batch run end to end: its reports are the console program's
// byte for byte, its messages name the file, line and record of each
// failure, its exit status tells whether every run succeeded, and parallel
// runs write the same files as runs one after another.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "batch/support/batch_process.h"
#include "support/program_run.h"

namespace kajiyama::testing {
namespace {

namespace fs = std::filesystem;

// A watershed of one station block of one year; the station's name is
// 서울 in EUC-KR (BC AD BF EF).
std::vector<std::string> basinLines() {
  // Nine records, which the tests address by number: 2 is the watershed area, 4 the station
  // number, 5 the station name, 6 the year count with the station area, 7 the one year row, 9 the
  // closing record with K. The year row is two adjacent literals that the compiler joins into one.
  // Adding or removing a record here shifts the line numbers in the expected messages.
  return {"TEST BASIN",
          "    1   50.000",
          "BLOCK ONE",
          "    3",
          "SEOUL \xBC\xAD\xBF\xEF",
          "    1   50.000",
          "          1990   10.0  20.0  30.0  40.0  50.0  60.0"
          "  70.0  80.0  90.0 100.0 110.0 120.0",
          "1",
          "    1  0.35000"};
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The basin with line `number` (1-based) replaced by `line`.
std::string basinWith(std::size_t number, const std::string& line) {
  // `number` must lie in 1 to 9, as the index is not checked. The replacement may have another
  // length; the other records keep their line numbers.
  std::vector<std::string> lines = basinLines();
  lines[number - 1] = line;
  return joined(lines);
}

// The basin cut after line `count`.
std::string basinCutAfter(std::size_t count) {
  std::vector<std::string> lines = basinLines();
  lines.resize(count);
  return joined(lines);
}

// What the console program leaves for `input` named X.DAT with the report
// X.out in a fresh directory prepared by `prepare`: its exit status and the
// report's bytes (or nothing when it wrote none).
struct ConsoleRun {
  int status = -1;
  bool reportExists = false;
  std::string report;
};

using Prepare = void (*)(const TempDir&);
void prepareNothing(const TempDir&) {}

ConsoleRun consoleRun(const std::string& input, Prepare prepare) {
  TempDir dir;
  // An empty input leaves X.DAT out altogether, which gives `prepare` room to make a directory of
  // that name. Writing comes first, so `prepare` finds the input already in place when there is
  // one.
  if (!input.empty()) dir.write("X.DAT", input);
  prepare(dir);
  const ProgramResult result = runProgram(dir, "X.DAT\nX.out\n");
  ConsoleRun run;
  run.status = result.status;
  struct stat info {};
  // lstat looks at the link itself, so an X.out that is a symbolic link to /dev/full does not
  // count as a report, and neither does a directory. Reading through such a link would never reach
  // an end, because /dev/full delivers zero bytes without limit.
  run.reportExists =
      ::lstat(dir.file("X.out").c_str(), &info) == 0 && S_ISREG(info.st_mode);
  if (run.reportExists) run.report = dir.read("X.out");
  return run;
}

TEST(BatchRun, ReportsAreTheConsoleProgramsOnTheExamplesAndTheTestData) {
  const std::vector<std::string> inputs = {
      KAJIYAMA_EXAMPLES "/hantan.dat", KAJIYAMA_TEST_DATA "/largest.dat",
      KAJIYAMA_TEST_DATA "/three_stations.dat"};
  TempDir batch;
  // Three jobs for three inputs let the runs overlap. The directory out does not exist yet, so the
  // command has to make it.
  std::vector<std::string> arguments = {"run", "--out-dir", "out", "--jobs",
                                        "3"};
  arguments.insert(arguments.end(), inputs.begin(), inputs.end());
  const ProgramResult run = runBatch(batch.path(), arguments);
  std::string expectedError;
  // The lines are expected in the order of the arguments, whichever run ends first. For an input
  // ending in /hantan.dat the stem is hantan and the line ends in `-> out/hantan.out`.
  for (const std::string& input : inputs) {
    expectedError += "ok      " + input + " -> out/" +
                     fs::path(input).stem().string() + ".out\n";
  }
  // The closing count is expected here with three inputs; the tests with a single input expect no
  // such line.
  expectedError += "kajiyama-batch: 3 inputs, 3 succeeded, 0 failed\n";
  EXPECT_EQ(run.error, expectedError);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.status, 0);
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input);
    const ConsoleRun console = consoleRun(readFile(input), prepareNothing);
    ASSERT_EQ(console.status, 0);
    EXPECT_EQ(batch.read("out/" + fs::path(input).stem().string() + ".out"),
              console.report);
  }
}

TEST(BatchRun, ReportGoesBesideTheInputByDefault) {
  TempDir dir;
  fs::create_directory(dir.file("data"));
  dir.write("data/basin.dat", joined(basinLines()));
  const ProgramResult run = runBatch(dir.path(), {"run", "data/basin.dat"});
  EXPECT_EQ(run.error, "ok      data/basin.dat -> data/basin.out\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.read("data/basin.out"),
            consoleRun(joined(basinLines()), prepareNothing).report);
}

// A station block whose year count is below 1 has no year rows: the run
// succeeds, and its results are written like any other's.
TEST(BatchRun, ABlockWithoutYearRowsHasItsResults) {
  const std::string input = joined(
      {"TEST BASIN", "    1   100.000", "BLOCK ONE", "    1", "DRY",
       "   -1   "
       "50.000",
       "0", "BLOCK TWO", "    2", "WET", "    1   50.000",
       "          1990   10.0  20.0  30.0  40.0  50.0  60.0  70.0  80.0  90.0"
       " 100.0 110.0 120.0",
       "1", "    1  0.35000"});
  TempDir dir;
  dir.write("X.DAT", input);
  const ProgramResult run =
      runBatch(dir.path(), {"run", "--csv", "--json", "X.DAT"});
  EXPECT_EQ(run.error,
            "X.DAT:14:1: warning: the closing record counts 1 year and "
            "station block 1 (line 6) -1 years: the area rainfall of the "
            "years above -1 lacks this station's share\n"
            "ok      X.DAT -> X.out\n");
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.read("X.out"), consoleRun(input, prepareNothing).report);
  std::vector<std::string> names;
  // The comparison takes the whole listing, so a leftover temporary file fails the test just as a
  // missing result does. Upper case sorts before lower case, which puts X.DAT first.
  for (const auto& [name, bytes] : filesUnder(dir.path())) {
    names.push_back(name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{
                       "X.DAT", "X.annual.csv", "X.json", "X.out",
                       "X.runoff.csv", "X.stations.csv", "X.summary.csv"}));
}

// What check warns of in an input comes on standard error with the run's
// messages, before the input's line, and in its JSON; --strict fails such a
// run, its report and results still written.
TEST(BatchRun, WarningsOfTheCheckAndStrict) {
  // Two values out of range. In the year row, month m begins at column 16 + 6 (m - 1), so month 1
  // with -5.0 is reported at 7:16. K begins at column 6 of the closing record, right after the
  // five columns of the year count, so 2.50000 is reported at 9:6.
  const std::string warned =
      joined({"TEST BASIN", "    1   50.000", "BLOCK ONE", "    3",
              "SEOUL \xBC\xAD\xBF\xEF", "    1   50.000",
              "          1990   -5.0  20.0  30.0  40.0  50.0  60.0"
              "  70.0  80.0  90.0 100.0 110.0 120.0",
              "1", "    1  2.50000"});
  const std::string warnings =
      "X.DAT:7:16: warning: the rainfall of month 1 of year row 1 of station "
      "block 1 is -5 mm, outside 0 to 1500 mm\n"
      "X.DAT:9:6: warning: the watershed coefficient K is 2.5, outside 0 to "
      "2\n";
  // The same two warnings as objects: the file, line and column that the text form packs into its
  // prefix stand in fields of their own, and the text is word for word the same.
  const nlohmann::json warningsJson = nlohmann::json::parse(R"([
    {"file": "X.DAT", "severity": "warning", "line": 7, "column": 16,
     "text": "the rainfall of month 1 of year row 1 of station block 1 is -5 mm, outside 0 to 1500 mm"},
    {"file": "X.DAT", "severity": "warning", "line": 9, "column": 6,
     "text": "the watershed coefficient K is 2.5, outside 0 to 2"}])");
  const std::string report = consoleRun(warned, prepareNothing).report;
  struct Case {
    std::vector<std::string> options;
    std::string error;
    int status;
  };
  // --quiet hides the warnings of a run that succeeds. With --strict the same run counts as
  // failed, so the warnings come back, while the `failed` line stays hidden.
  const Case cases[] = {
      {{}, warnings + "ok      X.DAT -> X.out\n", 0},
      {{"--strict"}, warnings + "failed  X.DAT (exit status 1)\n", 1},
      {{"--quiet"}, "", 0},
      {{"--quiet", "--strict"}, warnings, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.options));
    TempDir dir;
    dir.write("X.DAT", warned);
    std::vector<std::string> arguments = {"run", "--json", "--csv"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back("X.DAT");
    const ProgramResult run = runBatch(dir.path(), arguments);
    EXPECT_EQ(run.error, c.error);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.status, c.status);
    std::vector<std::string> names;
    for (const auto& [name, bytes] : filesUnder(dir.path())) {
      names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{
                         "X.DAT", "X.annual.csv", "X.json", "X.out",
                         "X.runoff.csv", "X.stations.csv", "X.summary.csv"}));
    EXPECT_EQ(dir.read("X.DAT"), warned);
    EXPECT_EQ(dir.read("X.out"), report);
    const nlohmann::json json = nlohmann::json::parse(dir.read("X.json"));
    // The JSON holds the warnings in each case, also where --quiet keeps them off standard error.
    // They stay under `warnings` even when --strict turns them into a failure, so `messages` is
    // empty and only `status` and `succeeded` change.
    EXPECT_EQ(json["warnings"], warningsJson);
    EXPECT_EQ(json["messages"], nlohmann::json::array());
    EXPECT_EQ(json["status"], c.status);
    EXPECT_EQ(json["succeeded"], c.status == 0);
  }

  // A clean input passes --strict.
  TempDir dir;
  dir.write("X.DAT", joined(basinLines()));
  const ProgramResult clean =
      runBatch(dir.path(), {"run", "--strict", "X.DAT"});
  EXPECT_EQ(clean.error, "ok      X.DAT -> X.out\n");
  EXPECT_EQ(clean.status, 0);
}

// Each way a run fails: the batch writes the report the console program
// writes, shows the failure in the compiler form and the run's exit status,
// and ends with 1.
TEST(BatchRun, FailedRunsKeepTheConsoleProgramsReportAndSayWhereAndWhy) {
  struct Case {
    const char* name;
    // The case with a NUL gives its length of 14 explicitly, since a plain literal would end at
    // the NUL. That literal is also split right after the NUL, because the digit 1 following it
    // would be read as part of the octal escape.
    std::string input;  // empty: no input data file
    Prepare prepare;    // the same in the console's directory and the batch's
    std::string message;
    // The console program's exit status, which the batch repeats in its `failed` line while its
    // own status stays 1. For the floating-point errors in the table it is 128 plus the last digit
    // of the code: M6101 gives 129, M6103 gives 131 and M6104 gives 132.
    int runStatus;
  };
  // A field that can't be read is reported at its first column, not at the bad character: 3x.0 is
  // month 3, whose field begins at 16 + 12 = 28, and the x in column 5 of the station number gives
  // column 1. A value outside its limits or an absent record has a line and no column, and a
  // calculation error has only the file. 1.0E39 already fails as it is read, whereas 3.0E+38 still
  // fits a single and overflows later in the calculation.
  const Case cases[] = {
      {"a letter in a month of the year row",
       basinWith(7, "          1990   10.0  20.0  3x.0"), prepareNothing,
       "X.DAT:7:28: error: F6103 invalid REAL in the year row of station 3 "
       "(SEOUL 서울)\n",
       1},
      {"a letter in the station number", basinWith(4, "    x"), prepareNothing,
       "X.DAT:4:1: error: F6101 invalid INTEGER in the station number record "
       "of "
       "block 1\n",
       1},
      {"two radix marks in the station number", basinWith(4, "2#1#1"),
       prepareNothing,
       "X.DAT:4:1: error: F6302 multiple radix specifiers in the station "
       "number "
       "record of block 1\n",
       1},
      {"a base above 36 in the closing record", basinWith(9, "37#11  0.35000"),
       prepareNothing,
       "X.DAT:9:1: error: F6303 illegal radix specifier in the closing "
       "record\n",
       1},
      {"a watershed area beyond the single range",
       basinWith(2, "    1    1.0E39"), prepareNothing,
       "X.DAT:2:6: error: F6104 REAL math overflow in the watershed area "
       "record\n",
       1},
      {"two points before a digit in the station area",
       basinWith(6, "    1      ..50"), prepareNothing,
       "X.DAT:6:6: error: F6102 REAL indefinite ( uninitialized or previous "
       "error ) in the year count record of station 3 (SEOUL 서울)\n",
       1},
      {"Ctrl-Z in the watershed area", basinWith(2, "    1   5\x1A.000"),
       prepareNothing,
       "X.DAT:2:6: error: F6103 invalid REAL in the watershed area record\n",
       1},
      {"NUL in the year count",
       basinWith(6, std::string("   \0"
                                "1   50.000",
                                14)),
       prepareNothing,
       "X.DAT:6:1: error: F6101 invalid INTEGER in the year count record of "
       "station 3 (SEOUL 서울)\n",
       1},
      {"the file ends before the closing record", basinCutAfter(8),
       prepareNothing,
       "X.DAT:9: error: F6501 end of file encountered where the closing "
       "record is due\n",
       1},
      {"the file ends inside the year rows", basinCutAfter(6), prepareNothing,
       "X.DAT:7: error: the file ends before year row 1 of 1\n", 1},
      {"a station number above 10", basinWith(4, "   11"), prepareNothing,
       "X.DAT:4: error: station number 11 is outside 1 to 10\n", 1},
      {"a year count above 30", basinWith(6, "   31   50.000"), prepareNothing,
       "X.DAT:6: error: year count 31 of a station block is above 30\n", 1},
      {"a closing year count of 0", basinWith(9, "    0  0.35000"),
       prepareNothing,
       "X.DAT:9: error: year count 0 of the closing record is outside 1 to "
       "30\n",
       1},
      {"a watershed area of zero", basinWith(2, "    1    0.000"),
       prepareNothing,
       "X.DAT: error: M6103 floating-point error: divide by 0\n", 131},
      {"a dry month over a watershed area of zero",
       joined({"TEST BASIN", "    1    0.000", "BLOCK ONE", "    3", "SEOUL",
               "    1   50.000", "          1990", "1", "    1  0.35000"}),
       prepareNothing, "X.DAT: error: M6101 floating-point error: invalid\n",
       129},
      {"a weighted rainfall beyond the single range",
       basinWith(6, "    1  3.0E+38"), prepareNothing,
       "X.DAT: error: M6104 floating-point error: overflow\n"
       // What check says of the input comes with the run's messages, in the
       // order of the lines.
       "X.DAT:2:6: warning: the station areas add up to 3e+38 km\xC2\xB2 "
       "and the watershed area is 50.000 km\xC2\xB2: the area rainfall comes "
       "out scaled by 6e+36\n",
       132},
      {"no input data file", "", prepareNothing,
       "X.DAT: error: F6416 file not found\n", 1},
      {"an input that is a directory", "",
       [](const TempDir& dir) { fs::create_directory(dir.file("X.DAT")); },
       "X.DAT: error: F6414 access not allowed\n", 1},
      {"a report that is a directory", joined(basinLines()),
       [](const TempDir& dir) { fs::create_directory(dir.file("X.out")); },
       "X.out: error: F6414 access not allowed\n", 1},
      {"a report on a full device", joined(basinLines()),
       [](const TempDir& dir) {
         // /dev/full can be opened like a normal file, but each write to it fails for lack of
         // space, so the failure comes while the report is written and not when it is opened.
         fs::create_symlink("/dev/full", dir.file("X.out"));
       },
       "X.out: error: F6422 no space left on device\n", 1},
      {"a full device and a file that ends inside the year rows",
       basinCutAfter(6),
       [](const TempDir& dir) {
         fs::create_symlink("/dev/full", dir.file("X.out"));
       },
       "X.DAT:7: error: the file ends before year row 1 of 1\n"
       "X.out: error: F6422 no space left on device\n",
       1},
      {"binary garbage", readFile(KAJIYAMA_TEST_DATA "/hostile/garbage.bin"),
       prepareNothing,
       "X.DAT:1:1: warning: the watershed name is not valid EUC-KR text\n"
       "X.DAT:2:1: error: F6101 invalid INTEGER in the watershed area record\n"
       "X.DAT:2:3: warning: byte 0xA6 in the watershed area record is neither "
       "ASCII nor EUC-KR text: columns count bytes, and a character of more "
       "bytes than it shows columns moves every field after it\n"
       "X.DAT:3:5: warning: the heading of station block 1 is not valid "
       "EUC-KR text\n"
       "X.DAT:4:4: warning: byte 0x8B in the station number record is neither "
       "ASCII nor EUC-KR text: columns count bytes, and a character of more "
       "bytes than it shows columns moves every field after it\n"
       "X.DAT:5:4: warning: the station name of station block 1 is not valid "
       "EUC-KR text\n"
       "X.DAT:6:3: warning: byte 0xEF in the year count and station area "
       "record is neither ASCII nor EUC-KR text: columns count bytes, and a "
       "character of more bytes than it shows columns moves every field "
       "after it\n",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ConsoleRun console = consoleRun(c.input, c.prepare);
    EXPECT_EQ(console.status, c.runStatus);

    TempDir dir;
    if (!c.input.empty()) dir.write("X.DAT", c.input);
    c.prepare(dir);
    const ProgramResult run = runBatch(dir.path(), {"run", "X.DAT"});
    EXPECT_EQ(run.error, c.message + "failed  X.DAT (exit status " +
                             std::to_string(c.runStatus) + ")\n");
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.status, 1);
    struct stat info {};
    const bool reportExists =
        ::lstat(dir.file("X.out").c_str(), &info) == 0 && S_ISREG(info.st_mode);
    // A run may fail with or without a report, and the batch has to agree on that too. The bytes
    // are compared only when there is a regular file, which keeps the test from reading a
    // directory or /dev/full.
    EXPECT_EQ(reportExists, console.reportExists);
    if (reportExists) {
      EXPECT_EQ(dir.read("X.out"), console.report);
    }
  }
}

// An input named like its own report: the report would be the input, a
// usage error before any run.
TEST(BatchRun, AnInputNamedLikeItsReportIsLeftAlone) {
  // Replacing the extension of X.out gives X.out again. The listing compared below includes the
  // bytes, so an input emptied by opening it for the report would show.
  TempDir dir;
  dir.write("X.out", joined(basinLines()));
  const ProgramResult run = runBatch(dir.path(), {"run", "X.out"});
  EXPECT_EQ(run.error,
            "kajiyama-batch: error: the output X.out is the input X.out\n");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(filesUnder(dir.path()),
            (std::vector<std::pair<std::string, std::string>>{
                {"X.out", joined(basinLines())}}));
}

// A result that can't be written makes the run of its input fail, after
// its report was written; the other results are still written.
TEST(BatchRun, AResultThatCantBeWrittenFailsItsRun) {
  TempDir dir;
  dir.write("X.DAT", joined(basinLines()));
  // Directories standing at the names of two results make opening them fail, while X.out is free.
  // Both messages are expected, so the first failure must not stop the second result from being
  // tried.
  fs::create_directory(dir.file("X.svg"));
  fs::create_directory(dir.file("X.json"));
  const ProgramResult run =
      runBatch(dir.path(), {"run", "--svg", "--json", "X.DAT"});
  EXPECT_EQ(run.error,
            "kajiyama-batch: error: cannot write X.svg: Is a directory\n"
            "kajiyama-batch: error: cannot write X.json: Is a directory\n"
            "failed  X.DAT (exit status 1)\n");
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(dir.exists("X.out"));
}

TEST(BatchRun, QuietShowsOnlyTheMessagesOfFailedRuns) {
  TempDir dir;
  dir.write("good.dat", joined(basinLines()));
  // Station number 11 is above the limit of 10, so this run fails and its message stays visible.
  // The `failed` line, the `ok` line of the other input and the closing count are all left out
  // under --quiet.
  dir.write("bad.dat", basinWith(4, "   11"));
  const ProgramResult run =
      runBatch(dir.path(), {"run", "--quiet", "good.dat", "bad.dat"});
  EXPECT_EQ(run.error,
            "bad.dat:4: error: station number 11 is outside 1 to 10\n");
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(dir.exists("good.out"));
  EXPECT_TRUE(dir.exists("bad.out"));
}

TEST(BatchRun, UsageErrorsEndWithStatus2AndWriteNothing) {
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  // The tail of the messages about the shape of the command line. Those that begin with
  // `kajiyama-batch: error:` come without it.
  const std::string more = "Run with --help for more information.\n";
  // X.DAT and sub/X.DAT are different inputs, but with --out-dir both would lose their directory
  // and end up as out/X.out. An unknown subcommand such as walk is reported as a missing one.
  const Case cases[] = {
      {{}, "A subcommand is required\n" + more},
      {{"run"}, "INPUT is required\n" + more},
      {{"run", "--jobs", "0", "X.DAT"},
       "--jobs: Value 0 not in range 1 to 1024\n" + more},
      {{"run", "--frob", "X.DAT"},
       "The following argument was not expected: --frob\n" + more},
      {{"walk", "X.DAT"}, "A subcommand is required\n" + more},
      {{"run", "X.DAT", "sub/X.DAT", "--out-dir", "out"},
       "kajiyama-batch: error: inputs X.DAT and sub/X.DAT would both write "
       "out/X.out\n"},
      {{"run", "X.DAT", "X.DAT"},
       "kajiyama-batch: error: input X.DAT is named twice\n"},
      {{"convert", "OUT.DAT"},
       "kajiyama-batch: error: give either --from-utf8 IN or --from-csv "
       "RAIN.csv\n"},
      {{"convert", "--from-utf8", "X.DAT", "--from-csv", "R.csv", "OUT.DAT"},
       "kajiyama-batch: error: give either --from-utf8 IN or --from-csv "
       "RAIN.csv\n"},
      {{"convert", "--from-csv", "R.csv", "--k", "0.3", "OUT.DAT"},
       "kajiyama-batch: error: --from-csv needs --watershed-name, "
       "--watershed-area and --k\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.empty() ? "" : c.arguments.front());
    TempDir dir;
    dir.write("X.DAT", joined(basinLines()));
    fs::create_directory(dir.file("sub"));
    // Both inputs exist, so a complaint about them comes from the arguments and not from a file
    // that is not there.
    dir.write("sub/X.DAT", joined(basinLines()));
    const ProgramResult run = runBatch(dir.path(), c.arguments);
    EXPECT_EQ(run.error, c.error);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.status, 2);
    // Two files went in and two must remain; the directory sub is not counted.
    EXPECT_EQ(filesUnder(dir.path()).size(), 2u);
  }
}

TEST(BatchRun, VersionAndHelpGoToStandardOutput) {
  TempDir dir;
  const ProgramResult version = runBatch(dir.path(), {"--version"});
  EXPECT_EQ(version.output, "kajiyama-batch " KAJIYAMA_TEST_VERSION "\n");
  EXPECT_EQ(version.error, "");
  EXPECT_EQ(version.status, 0);
  const ProgramResult help = runBatch(dir.path(), {"run", "--help"});
  // rfind with position 0 can match only at the start, so this tests how the help begins without
  // fixing the rest of its text.
  EXPECT_EQ(help.output.rfind("Run each input data file", 0), 0u);
  EXPECT_EQ(help.error, "");
  EXPECT_EQ(help.status, 0);
}

}  // namespace
}  // namespace kajiyama::testing
