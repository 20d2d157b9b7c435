// One watershed run from two paths, without the console dialogue: the same
// report and standard error as the console program for the same files, and
// where the record layer places the failure that ended the run.
#include "run/run_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "records/units.h"
#include "support/expected_console.h"
#include "support/printers.h"
#include "support/program_run.h"
#include "support/test_data.h"

namespace kajiyama {
namespace {

using records::RunFailure;
using records::Statement;
using testing::dataFile;
using testing::ProgramResult;
using testing::TempDir;

TEST(RunFiles, CompleteRunWritesTheConsoleProgramsReport) {
  TempDir dir;
  dir.write("THREE.DAT", dataFile("three_stations.dat"));
  auto run = std::make_unique<WatershedRun>();

  const FilesRunResult result =
      runFiles(dir.file("THREE.DAT"), dir.file("THREE.OUT"), *run);

  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(result.failures.empty());
  EXPECT_EQ(result.error, "");
  // No banner and no prompts: the progress lines, the closing banner and the
  // stop. 북 BA CF, 남 B3 B2.
  EXPECT_EQ(result.output, testing::progressLines(
                               {testing::padded("NORTH RIDGE \xBA\xCF", 40),
                                testing::padded("VALLEY FLOOR", 40),
                                testing::padded("SOUTH SLOPE \xB3\xB2", 40)}) +
                               testing::closingAndStop());
  EXPECT_EQ(dir.read("THREE.OUT"), dataFile("three_stations.out"));
  // The final state stays with the caller.
  EXPECT_EQ(run->yearCount, 3);
  EXPECT_EQ(run->watershedArea, 250.0f);
  EXPECT_EQ(run->lastStationFlag, 1);
  EXPECT_EQ(run->units, nullptr);
}

// A path of any length: the answers of the dialogue hold 80 bytes, a path
// here does not have to fit them.
TEST(RunFiles, PathsLongerThanAnAnswer) {
  TempDir dir;
  const std::string sub = dir.file(std::string(100, 'd'));
  ASSERT_TRUE(std::filesystem::create_directory(sub));
  const std::string input = sub + "/THREE.DAT";
  const std::string report = sub + "/THREE.OUT";
  testing::writeFile(input, dataFile("three_stations.dat"));
  auto run = std::make_unique<WatershedRun>();

  const FilesRunResult result = runFiles(input, report, *run);

  EXPECT_EQ(result.status, 0) << result.error;
  EXPECT_EQ(testing::readFile(report), dataFile("three_stations.out"));
}

const std::string YEAR_ROW =
    "          1990   12.5  30.0  45.5  80.0 120.0 250.0 400.0 300.0"
    " 150.0  60.0  35.0  20.0\n";

// A one-station, one-year file whose watershed area field reads `area`,
// without its closing record unless `closed`.
std::string oneStation(std::string_view area, bool closed = true) {
  return "HAN RIVER\n    1" + std::string(area) +
         "\nSTATION ONE\n    1\nSEOUL\n    1  100.000\n" + YEAR_ROW + "1\n" +
         (closed ? "    1  0.50000\n" : "");
}

struct FailureCase {
  const char* shows;
  std::string input;  // the input data file; none when empty
  int status;
  RunFailure::Kind kind;
  std::string code;
  Statement statement;
  bool reportUnit;  // whether the failure names the report file
  int unit;
  long line;
  int column;
  std::string message;
};

// Each failure as the record layer reports it, and the same report and
// standard error as the console program given the same two paths.
TEST(RunFiles, FailuresCarryWhereTheyHappened) {
  const FailureCase cases[] = {
      {"no input data file", "", 1, RunFailure::Kind::kRecord, "F6416",
       Statement::kOpen, false, 5, 0, 0, "file not found"},
      {"a letter in the watershed area: line 2, the F10.3 field at column 6",
       oneStation("  1x0.000"), 1, RunFailure::Kind::kRecord, "F6103",
       Statement::kRead, false, 5, 2, 6, "invalid REAL"},
      {"the same letter after a first record of 1100 bytes: the column "
       "counts from the start of the record, in the file's second block",
       std::string(1100, 'N') + oneStation("  1x0.000").substr(9), 1,
       RunFailure::Kind::kRecord, "F6103", Statement::kRead, false, 5, 2, 6,
       "invalid REAL"},
      {"the closing record is missing: line 9 was due",
       oneStation("  100.000", false), 1, RunFailure::Kind::kRecord, "F6501",
       Statement::kRead, false, 5, 9, 0, "end of file encountered"},
      {"a zero watershed area divides by zero", oneStation("    0.000"), 131,
       RunFailure::Kind::kFloatingPoint, "M6103", Statement::kRead, false, 0, 0,
       0, "floating-point error: divide by 0"},
      {"the file ends inside the year rows: year row 2 was due on line 8",
       "HAN RIVER\n    1  100.000\nSTATION ONE\n    1\nSEOUL\n"
       "    2  100.000\n" +
           YEAR_ROW,
       1, RunFailure::Kind::kInput, "", Statement::kRead, false, 5, 8, 0,
       "the file ends before year row 2 of 2"},
      {"a station number outside 1 to 10",
       "HAN RIVER\n    1  100.000\nSTATION ONE\n   11\n", 1,
       RunFailure::Kind::kInput, "", Statement::kRead, false, 5, 4, 0,
       "station number 11 is outside 1 to 10"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.shows);
    TempDir dir;
    const std::string input = dir.file("IN.DAT");
    if (!c.input.empty()) dir.write("IN.DAT", c.input);
    ASSERT_LT(dir.file("P.OUT").size(), 80u);
    const ProgramResult program =
        testing::runProgram(dir, input + "\n" + dir.file("P.OUT") + "\n");
    auto run = std::make_unique<WatershedRun>();

    const FilesRunResult result = runFiles(input, dir.file("P.OUT"), *run);

    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.status, program.status);
    EXPECT_EQ(result.error, program.error);
    ASSERT_EQ(result.failures.size(), 1u);
    const RunFailure& failure = result.failures[0];
    EXPECT_EQ(failure.kind, c.kind);
    EXPECT_EQ(failure.code, c.code);
    EXPECT_EQ(failure.message, c.message);
    EXPECT_EQ(failure.status, c.status);
    if (c.kind != RunFailure::Kind::kFloatingPoint) {
      EXPECT_EQ(failure.statement, c.statement);
      EXPECT_EQ(failure.fileName, c.reportUnit ? dir.file("P.OUT") : input);
    }
    EXPECT_EQ(failure.unit, c.unit);
    EXPECT_EQ(failure.line, c.line);
    EXPECT_EQ(failure.column, c.column);
    EXPECT_EQ(records::failureText(failure), result.error);
  }
}

// The console program's report and runFiles' report of the same input are
// the same bytes, also when the run fails half-way.
TEST(RunFiles, ReportEqualsTheConsoleProgramsAlsoWhenARunFails) {
  for (const std::string& input :
       {dataFile("largest.dat"), oneStation("    0.000"),
        oneStation("  100.000", false)}) {
    TempDir dir;
    dir.write("IN.DAT", input);
    const ProgramResult program = testing::runProgram(dir, "IN.DAT\nP.OUT\n");
    auto run = std::make_unique<WatershedRun>();
    const FilesRunResult result =
        runFiles(dir.file("IN.DAT"), dir.file("F.OUT"), *run);
    EXPECT_EQ(result.status, program.status);
    EXPECT_EQ(dir.read("F.OUT"), dir.read("P.OUT"));
  }
}

// A report written in the place of its name takes the name with the bytes
// the report opened in place gets, whole, whatever has the name by then;
// a run that writes no record leaves an existing file as it was and makes
// a missing one empty, as the console program's open does. Nothing else is
// left in the directory.
TEST(RunFiles, AReportInThePlaceOfItsNameTakesItWhole) {
  struct Case {
    const char* name;
    std::string input;
    bool nameTaken;  // what the look before the run found
    bool oldFile;    // what has the name when the run starts
  };
  const Case cases[] = {
      {"a new name", dataFile("three_stations.dat"), false, false},
      {"a name taken", dataFile("three_stations.dat"), true, true},
      {"a name taken since the look", dataFile("three_stations.dat"), false,
       true},
      {"a run that fails half-way", oneStation("    0.000"), true, true},
      // An empty input ends the run before the report's first record.
      {"no record written, a name taken", "", true, true},
      {"no record written, a new name", "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("IN.DAT", c.input);
    auto inPlace = std::make_unique<WatershedRun>();
    const FilesRunResult expected =
        runFiles(dir.file("IN.DAT"), dir.file("IN_PLACE.OUT"), *inPlace);
    const std::string expectedReport = dir.read("IN_PLACE.OUT");
    std::filesystem::remove(dir.file("IN_PLACE.OUT"));
    if (c.oldFile) dir.write("R.OUT", "old\r\n");

    records::WriteTarget target;
    target.replaced = true;
    target.nameTaken = c.nameTaken;
    auto run = std::make_unique<WatershedRun>();
    const FilesRunResult result =
        runFiles(dir.file("IN.DAT"), dir.file("R.OUT"), *run, nullptr,
                 records::FILE_BLOCK_BYTES, target);
    EXPECT_EQ(result.status, expected.status);
    EXPECT_EQ(result.error, expected.error);
    EXPECT_EQ(dir.read("R.OUT"),
              c.oldFile && expectedReport.empty() ? "old\r\n" : expectedReport);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"IN.DAT", "R.OUT"}));
  }
}

// The block size sets how many reads and writes pass the files, nothing
// else: a block of 1 byte sends every field through the bytes one by one,
// one of 7 splits fields and line ends between blocks, and one of 64 KiB
// holds the whole input. The report, the console bytes, the status and
// where the failure was met stay those of the 1024-byte blocks.
TEST(RunFiles, BlockSizeChangesNoByteOfTheRun) {
  const std::string inputs[] = {
      dataFile("largest.dat"),
      dataFile("three_stations.dat"),
      dataFile("precision_ties.dat"),
      dataFile("hostile/garbage.bin"),
      oneStation("  1x0.000"),
      std::string(1100, 'N') + oneStation("  1x0.000").substr(9),
      oneStation("  100.000", false),
      oneStation("    0.000"),
      "HAN RIVER\n    1  100.000\nSTATION ONE\n    1\nSEOUL\n"
      "    2  100.000\n" +
          YEAR_ROW,
  };
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input.substr(0, 40));
    TempDir dir;
    dir.write("IN.DAT", input);
    // Each run writes a new R.OUT, so that the messages name the same file.
    auto expectedRun = std::make_unique<WatershedRun>();
    const FilesRunResult expected = runFiles(
        dir.file("IN.DAT"), dir.file("R.OUT"), *expectedRun, nullptr, 1024);
    const std::string expectedReport = dir.read("R.OUT");
    for (const int blockBytes : {1, 7, records::LARGE_FILE_BLOCK_BYTES}) {
      SCOPED_TRACE(blockBytes);
      std::filesystem::remove(dir.file("R.OUT"));
      auto run = std::make_unique<WatershedRun>();
      const FilesRunResult result = runFiles(
          dir.file("IN.DAT"), dir.file("R.OUT"), *run, nullptr, blockBytes);
      EXPECT_EQ(result.status, expected.status);
      EXPECT_EQ(result.output, expected.output);
      EXPECT_EQ(result.error, expected.error);
      ASSERT_EQ(result.failures.size(), expected.failures.size());
      for (std::size_t i = 0; i < result.failures.size(); ++i) {
        EXPECT_EQ(result.failures[i].code, expected.failures[i].code);
        EXPECT_EQ(result.failures[i].line, expected.failures[i].line);
        EXPECT_EQ(result.failures[i].column, expected.failures[i].column);
      }
      EXPECT_EQ(dir.read("R.OUT"), expectedReport);
    }
  }
}

// A blank path is a blank answer: no argument and no console input to fall
// back on.
TEST(RunFiles, BlankPathEndsAtTheConsole) {
  auto run = std::make_unique<WatershedRun>();
  const FilesRunResult result = runFiles("   ", "R.OUT", *run);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.output, testing::fallbackPrompt(5));
  EXPECT_EQ(result.error, testing::END_OF_CONSOLE_INPUT);
  ASSERT_EQ(result.failures.size(), 1u);
  EXPECT_EQ(result.failures[0].code, "F6501");
  EXPECT_EQ(result.failures[0].fileName, "CON");
  EXPECT_EQ(result.failures[0].unit, records::CONSOLE_UNIT);
}

// Every failure of a run, in the order met: a report on a full device
// fails when it is written out at the end, after the failure that ended the
// run (if any). Each is kept as the record layer met it, and standard error
// and the exit status are the console program's.
TEST(RunFiles, EveryFailureOfTheRunInTheOrderMet) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no /dev/full";
#endif
  struct Expected {
    RunFailure::Kind kind;
    std::string code;
    Statement statement;
    bool reportUnit;  // the report file, else the input data file
    long line;
    int column;
    std::string message;
    int status;
  };
  const Expected fullDevice = {
      RunFailure::Kind::kRecord, "F6422", Statement::kWrite, true, 0, 0,
      "no space left on device", 1};
  struct Case {
    const char* shows;
    std::string input;
    int status;
    std::vector<Expected> failures;
  };
  const Case cases[] = {
      {"a complete run", oneStation("  100.000"), 1, {fullDevice}},
      {"an input data file that ends inside the year rows",
       "HAN RIVER\n    1  100.000\nSTATION ONE\n    1\nSEOUL\n    2  "
       "100.000\n" +
           YEAR_ROW,
       1,
       {{RunFailure::Kind::kInput, "", Statement::kRead, false, 8, 0,
         "the file ends before year row 2 of 2", 1},
        fullDevice}},
      {"a letter in a year row",
       "HAN RIVER\n    1  100.000\nSTATION ONE\n    1\nSEOUL\n    1  "
       "100.000\n          1990   1x.5\n",
       1,
       {{RunFailure::Kind::kRecord, "F6103", Statement::kRead, false, 7, 16,
         "invalid REAL", 1},
        fullDevice}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    TempDir dir;
    const std::string input = dir.file("IN.DAT");
    const std::string report = dir.file("P.OUT");
    dir.write("IN.DAT", c.input);
    std::filesystem::create_symlink("/dev/full", report);
    ASSERT_LT(report.size(), 80u);
    const ProgramResult program =
        testing::runProgram(dir, input + "\n" + report + "\n");
    auto run = std::make_unique<WatershedRun>();

    const FilesRunResult result = runFiles(input, report, *run);

    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(program.status, c.status);
    EXPECT_EQ(result.error, program.error);
    std::string error;
    ASSERT_EQ(result.failures.size(), c.failures.size());
    for (std::size_t i = 0; i < c.failures.size(); ++i) {
      SCOPED_TRACE(i);
      const Expected& expected = c.failures[i];
      const RunFailure& failure = result.failures[i];
      EXPECT_EQ(failure.kind, expected.kind);
      EXPECT_EQ(failure.code, expected.code);
      EXPECT_EQ(failure.message, expected.message);
      EXPECT_EQ(failure.status, expected.status);
      EXPECT_EQ(failure.line, expected.line);
      EXPECT_EQ(failure.column, expected.column);
      if (expected.kind != RunFailure::Kind::kFloatingPoint) {
        EXPECT_EQ(failure.statement, expected.statement);
        EXPECT_EQ(failure.fileName, expected.reportUnit ? report : input);
        EXPECT_EQ(failure.unit, expected.reportUnit ? 6 : 5);
      }
      error += records::failureText(failure);
    }
    EXPECT_EQ(result.error, error);
  }
}

#if (defined(__x86_64__) || defined(__i386__)) && \
    (defined(__GNUC__) || defined(__clang__))
// A thread whose x87 precision control starts at 53 bits, as threads do on
// some systems: the run sets 64 bits itself, so precision_ties.dat, whose
// report tells the two precisions apart, still gives its report.
TEST(RunFiles, RunOnAThreadThatStartsAt53BitsGivesTheReport) {
  TempDir dir;
  dir.write("TIES.DAT", dataFile("precision_ties.dat"));
  auto run = std::make_unique<WatershedRun>();
  FilesRunResult result;
  std::thread thread([&] {
    // Precision control 10 (53 bits), round to nearest, all masked.
    const std::uint16_t control = 0x027f;
    __asm__ __volatile__("fldcw %0" : : "m"(control));
    result = runFiles(dir.file("TIES.DAT"), dir.file("TIES.OUT"), *run);
  });
  thread.join();

  EXPECT_EQ(result.status, 0) << result.error;
  EXPECT_EQ(dir.read("TIES.OUT"), dataFile("precision_ties.out"));
}
#endif

}  // namespace
}  // namespace kajiyama
