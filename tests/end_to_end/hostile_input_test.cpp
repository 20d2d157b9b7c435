// The built kajiyama binary against hostile files, names, devices and
// faults: every run ends with its exact bytes on standard output and
// standard error, its exit status and a report that ends exactly where the
// run stopped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#endif
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "support/expected_console.h"
#include "support/expected_report.h"
#include "support/program_run.h"

#if defined(__SANITIZE_ADDRESS__)
#define KAJIYAMA_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KAJIYAMA_TEST_SANITIZED 1
#endif
#endif

namespace kajiyama::testing {
namespace {

using namespace std::string_literals;

// A row of twelve months and a total that are all zero.
const std::vector<std::string> ZEROS(13, ".00");

// ---------------------------------------------------------------------------
// A dry watershed: one station block of one year without rain, watershed
// coefficient 0, 50 km². Every value of it follows from the rules by hand:
//   - rain, weighted rain (0 × 50 ÷ 50) and area rain are 0;
//   - E is 5 in April, 6 in September, 7 in October and 0 elsewhere
//     (January, February and June are not assigned below 3 mm), total 18;
//   - the height is E + √(single(10.2f × 10.2f)) − 0: 10.2 (printed 10.20)
//     where E is 0, 15.20, 16.20 and 17.20 in April, September and October;
//     the total of the twelve is 9 × 10.2 + 48.6 = 140.40;
//   - the discharge is h × 50 × 1000 ÷ (days × 86400): 10.2 mm gives
//     .1904 m³/s in a month of 31 days, .2108 in February, .1968 in one of
//     30; 15.2 mm in April .2932, 16.2 mm in September .3125 and 17.2 mm
//     in October .3211; the total is 2.6736;
//   - one year, so the TOTAL and MEAN rows repeat the discharge row; the
//     MONTH row is discharge × days × 86400 ÷ 10^6, that is h × 0.05:
//     .51 for 10.2 mm, .76, .81 and .86 for April, September and October,
//     total 7.02.
// No printed value lies near a rounding boundary.
const std::string DRY_AREA = "  50.00";

std::string dryWatershedFile(std::string_view watershedName,
                             std::string_view heading,
                             std::string_view stationName,
                             std::string_view label) {
  return std::string(watershedName) + "\n    1   50.000\n" +
         std::string(heading) + "\n    1\n" + std::string(stationName) +
         "\n    1   50.000\n" + blanks(10) + std::string(label) +
         "\n1\n    1  0.00000\n";
}

const std::vector<std::string> DRY_MODIFIED = {
    ".00", ".00",  ".00",  "5.00", ".00", ".00",  ".00",
    ".00", "6.00", "7.00", ".00",  ".00", "18.00"};
const std::vector<std::string> DRY_HEIGHT = {
    "10.20", "10.20", "10.20", "15.20", "10.20", "10.20", "10.20",
    "10.20", "16.20", "17.20", "10.20", "10.20", "140.40"};
const std::vector<std::string> DRY_DISCHARGE = {
    ".19", ".21", ".19", ".29", ".19", ".20", ".19",
    ".19", ".31", ".32", ".20", ".19", "2.67"};
const std::vector<std::string> DRY_VOLUME = {".51", ".51", ".51", ".76", ".51",
                                             ".51", ".51", ".51", ".81", ".86",
                                             ".51", ".51", "7.02"};

// The whole report of the dry watershed, the names as read.
std::string dryWatershedReport(std::string_view watershedName,
                               std::string_view heading,
                               std::string_view stationName,
                               std::string_view label5) {
  const std::string zeroRow = dataRow(label5, ZEROS);
  return stationPage(heading, stationName, DRY_AREA, zeroRow) +
         areaRainPage(watershedName, DRY_AREA, zeroRow) +
         modifiedRainPage(watershedName, DRY_AREA,
                          dataRow(label5, DRY_MODIFIED)) +
         inletDischargeHeading(watershedName, DRY_AREA) +
         dataRow(label5, DRY_HEIGHT) + DOUBLE_RULE +
         runoffDischargeHeading(watershedName, DRY_AREA) +
         dataRow(label5, DRY_DISCHARGE) + DOUBLE_RULE +
         dataRow("TOTAL", DRY_DISCHARGE) + SINGLE_RULE +
         dataRow("MEAN ", DRY_DISCHARGE) + SINGLE_RULE +
         dataRow("MONTH", DRY_VOLUME) + DOUBLE_RULE;
}

const std::string DRY_NAME = "DRY BASIN";
const std::string DRY_HEADING = "DRY BLOCK";
const std::string DRY_STATION = "DRY STATION";
const std::string DRY_LABEL = "1990 ";

std::string dryFile() {
  return dryWatershedFile(DRY_NAME, DRY_HEADING, DRY_STATION, DRY_LABEL);
}
std::string dryReport() {
  return dryWatershedReport(DRY_NAME, DRY_HEADING, DRY_STATION, DRY_LABEL);
}
// Standard output of a complete run of the dry watershed.
std::string dryOutput() { return completeRunOutput({padded(DRY_STATION, 40)}); }

// ---------------------------------------------------------------------------
// Runs with the standard streams in files, for a run through a command in
// front of the program (another user) and for its peak memory.

#ifndef _WIN32
struct MeasuredRun {
  ProgramResult result;
  long peakKilobytes = -1;  // largest resident set of the program
};

// Runs `command` followed by the program's path, in `dir`, with `input` as
// standard input. A middle process waits for the program, so the peak
// resident set of its children is the program's (or the command's) alone.
MeasuredRun runWithCommand(const TempDir& dir, std::string_view input,
                           const std::vector<std::string>& command) {
  TempDir streams;
  streams.write("in", input);
  const std::string in = streams.file("in"), out = streams.file("out"),
                    err = streams.file("err");
  std::vector<std::string> words = command;
  words.push_back(KAJIYAMA_BINARY);
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  streams.write("out", "");
  streams.write("err", "");
  int report[2];  // the middle process's answer
  if (::pipe(report) != 0) throw std::runtime_error("pipe failed");
  const pid_t middle = ::fork();
  if (middle < 0) throw std::runtime_error("fork failed");
  if (middle == 0) {
    ::close(report[0]);
    const pid_t program = ::fork();
    if (program == 0) {
      const int fdIn = ::open(in.c_str(), O_RDONLY);
      const int fdOut = ::open(out.c_str(), O_WRONLY | O_TRUNC);
      const int fdErr = ::open(err.c_str(), O_WRONLY | O_TRUNC);
      if (fdIn < 0 || fdOut < 0 || fdErr < 0) ::_exit(126);
      ::dup2(fdIn, 0);
      ::dup2(fdOut, 1);
      ::dup2(fdErr, 2);
      if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    long values[2] = {-1, -1};  // exit status, peak resident set in kB
    if (program > 0) {
      int status = 0;
      while (::waitpid(program, &status, 0) < 0 && errno == EINTR) {
      }
      rusage usage{};
      ::getrusage(RUSAGE_CHILDREN, &usage);
      values[0] =
          WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      values[1] = usage.ru_maxrss;
    }
    const ssize_t ignored = ::write(report[1], values, sizeof values);
    (void)ignored;
    ::_exit(0);
  }
  ::close(report[1]);
  long values[2] = {-1, -1};
  std::size_t got = 0;
  while (got < sizeof values) {
    const ssize_t n = ::read(report[0], reinterpret_cast<char*>(values) + got,
                             sizeof values - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(report[0]);
  int ignored = 0;
  while (::waitpid(middle, &ignored, 0) < 0 && errno == EINTR) {
  }
  MeasuredRun run;
  run.result.status = static_cast<int>(values[0]);
  run.peakKilobytes = values[1];
  run.result.output = streams.read("out");
  run.result.error = streams.read("err");
  return run;
}
#endif

// The names of the files in `dir`.
std::set<std::string> filesIn(const TempDir& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// ---------------------------------------------------------------------------
// The report file on a device or a file that refuses the write.

TEST(HostileReport, FullDeviceFailsWhenTheFirstBlockIsWrittenOut) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no /dev/full";
#else
  struct Case {
    const char* name;
    std::string inputFile;
    std::string output;
    std::string error;
  };
  const std::string deviceFull =
      runTimeError("F6422", "WRITE", "/dev/full", "no space left on device");
  const Case cases[] = {
      // The 1024-byte buffer fills inside the first data row of the first
      // block: heading box 116 bytes, input-data section 462, column header
      // 392, and the row's 130 reach 1100. So the run stops before the
      // block's progress line.
      {"block written out at its first data row", dryFile(), consoleStart(),
       deviceFull},
      // A file that ends before the first year row leaves only the heading
      // box (116 bytes) in the buffer: it is written out at Exit, after the
      // stop line (no console line was pending before it), and the run
      // fails there.
      {"heading box written out at Exit",
       "DRY BASIN\n    1   50.000\nDRY BLOCK\n    1\nDRY STATION\n"
       "    1   50.000\n",
       consoleStart() + STOP_LINE,
       inputError("W.DAT", 7, "the file ends before year row 1 of 1") +
           deviceFull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("W.DAT", c.inputFile);
    const ProgramResult run = runProgram(dir, "W.DAT\n/dev/full\n");
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.error, c.error);
    EXPECT_EQ(run.status, 1);
  }
#endif
}

TEST(HostileReport, ReadOnlyReportFailsAtTheFirstWriteAndKeepsItsBytes) {
#ifdef _WIN32
  GTEST_SKIP() << "needs fork and another user to run the program as";
#else
  TempDir dir;
  dir.write("W.DAT", dryFile());
  const std::string oldReport = "OLD REPORT" + CRLF + "\f" + CRLF;
  dir.write("R.OUT", oldReport);
  ASSERT_EQ(::chmod(dir.file("R.OUT").c_str(), 0444), 0);

  // Root may write any file, so the program runs as the unprivileged user
  // 65534; it reads the input data file and the directory through their
  // modes.
  std::vector<std::string> command;
  if (::geteuid() == 0) {
    if (::access("/usr/bin/setpriv", X_OK) != 0) {
      GTEST_SKIP() << "running as root without /usr/bin/setpriv: can't run "
                      "the program as an unprivileged user";
    }
    command = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
               "--clear-groups"};
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(dir.file("W.DAT").c_str(), 0644), 0);
    // The unprivileged user must reach the program and open its input.
    const MeasuredRun probe = runWithCommand(dir, "W.DAT\n", command);
    if (probe.result.status != 1 ||
        probe.result.error != END_OF_CONSOLE_INPUT) {
      GTEST_SKIP() << "the program can't run as user 65534 here (status "
                   << probe.result.status << "): " << probe.result.error;
    }
  }

  const MeasuredRun run = runWithCommand(dir, "W.DAT\nR.OUT\n", command);
  // The first write is the station heading box, after the first three
  // records are read.
  EXPECT_EQ(run.result.output, consoleStart());
  EXPECT_EQ(run.result.error,
            runTimeError("F6421", "WRITE", "R.OUT",
                         "file read-only or locked against writing"));
  EXPECT_EQ(run.result.status, 1);
  EXPECT_EQ(dir.read("R.OUT"), oldReport);
#endif
}

// ---------------------------------------------------------------------------
// File names.

TEST(HostileNames, DirectoryIsRefusedAtItsOpen) {
  struct Case {
    const char* input;
    std::string output;
    std::string error;
  };
  const Case cases[] = {
      {"SUB\n", startAndFirstPrompt(),
       runTimeError("F6414", "OPEN", "SUB", "access not allowed")},
      {"W.DAT\nSUB\n", consoleStart(),
       runTimeError("F6414", "OPEN", "SUB", "access not allowed")},
      {"W.DAT\n.\n", consoleStart(),
       runTimeError("F6414", "OPEN", ".", "access not allowed")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    TempDir dir;
    dir.write("W.DAT", dryFile());
    std::filesystem::create_directory(dir.file("SUB"));
    const ProgramResult run = runProgram(dir, c.input);
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.error, c.error);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(filesIn(dir), (std::set<std::string>{"SUB", "W.DAT"}));
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("SUB")));
  }
}

TEST(HostileNames, BlanksInsideANameAreKeptAndAroundItDropped) {
  TempDir dir;
  dir.write("my data.dat", dryFile());
  const ProgramResult run =
      runProgram(dir, "  my data.dat\nmy report.out   \n");
  EXPECT_EQ(run.output, dryOutput());
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(filesIn(dir),
            (std::set<std::string>{"my data.dat", "my report.out"}));
  EXPECT_EQ(dir.read("my report.out"), dryReport());
}

// Names longer than the 80 bytes of the run's name fields open the file they
// name, whole. Beside each stands the file that the name's first 80 bytes
// (79 at the fallback prompt) name, holding bytes of its own: only a name
// of exactly those bytes may open it. A console line longer than the 130
// bytes the console takes stops the run before anything is opened.
TEST(HostileNames, LongNamesOpenTheFileTheyNameWhole) {
  // Where the name comes from: typed at the report's or the input data
  // file's prompt, a command-line argument for a blank answer, or typed at
  // UNIT 6? after a blank answer without arguments. The other name is
  // W.DAT or W.OUT, typed.
  enum How {
    kTypedReport,
    kTypedInput,
    kArgumentReport,
    kArgumentInput,
    kFallbackReport
  };
  enum Outcome { kRuns, kLineTooLong, kNotFound };
  struct Case {
    const char* shows;
    How how;
    std::string answer;   // the bytes of the answer or argument
    std::string oldFile;  // holds OLD_BYTES before the run; "" for none
    Outcome outcome;
    std::string opened;  // the file the answer names
  };
  const std::string OLD_BYTES = "OLD BYTES\r\n";
  // A name of `bytes` bytes: `fill` and an extension.
  const auto nameOf = [](std::size_t bytes, char fill, const char* extension) {
    return std::string(bytes - 4, fill) + extension;
  };
  const std::string r80 = nameOf(80, 'r', ".OUT"),
                    r81 = nameOf(81, 'r', ".OUT"),
                    r100 = nameOf(100, 'r', ".OUT"),
                    r130 = nameOf(130, 'r', ".OUT"),
                    r131 = nameOf(131, 'r', ".OUT"),
                    r200 = nameOf(200, 'r', ".OUT");
  const std::string i100 = nameOf(100, 'i', ".DAT");
  // A blank as the 80th byte: the first 80 bytes, trimmed, are 79.
  const std::string b81 = std::string(79, 'b') + " Z";
  const std::string l78 = nameOf(78, 'l', ".OUT");
  const Case cases[] = {
      {"typed 80 bytes", kTypedReport, r80, r80, kRuns, r80},
      {"typed 81 bytes", kTypedReport, r81, r81.substr(0, 80), kRuns, r81},
      {"typed 100 bytes", kTypedReport, r100, r100.substr(0, 80), kRuns, r100},
      {"typed 130 bytes", kTypedReport, r130, r130.substr(0, 80), kRuns, r130},
      {"typed 131 bytes", kTypedReport, r131, r131.substr(0, 80), kLineTooLong,
       ""},
      {"typed 200 bytes", kTypedReport, r200, r200.substr(0, 80), kLineTooLong,
       ""},
      {"typed 81 bytes, a blank the 80th", kTypedReport, b81, b81.substr(0, 79),
       kRuns, b81},
      {"typed 3 blanks and 78 bytes", kTypedReport, "   " + l78,
       l78.substr(0, 77), kRuns, l78},
      {"typed 5 bytes and 125 blanks", kTypedReport,
       "W.OUT" + std::string(125, ' '), "", kRuns, "W.OUT"},
      {"typed input name of 100 bytes", kTypedInput, i100, i100.substr(0, 80),
       kRuns, i100},
      {"typed input name of 100 bytes, no such file", kTypedInput, i100,
       i100.substr(0, 80), kNotFound, i100},
      {"argument of 81 bytes", kArgumentReport, r81, r81.substr(0, 80), kRuns,
       r81},
      {"argument of 200 bytes", kArgumentReport, r200, r200.substr(0, 80),
       kRuns, r200},
      {"argument of 81 bytes, a blank the 80th", kArgumentReport, b81,
       b81.substr(0, 79), kRuns, b81},
      {"input argument of 100 bytes", kArgumentInput, i100, i100.substr(0, 80),
       kRuns, i100},
      {"fallback 80 bytes", kFallbackReport, r80, r80.substr(0, 79), kRuns,
       r80},
      {"fallback 130 bytes", kFallbackReport, r130, r130.substr(0, 79), kRuns,
       r130},
      {"fallback 131 bytes", kFallbackReport, r131, r131.substr(0, 79),
       kLineTooLong, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    const bool namesInput = c.how == kTypedInput || c.how == kArgumentInput;
    const std::string dataFile =
        namesInput && c.outcome == kRuns ? c.opened : "W.DAT";
    const std::string report = namesInput ? "W.OUT" : c.opened;
    std::string input;
    std::vector<std::string> arguments;
    switch (c.how) {
      case kTypedReport:
        input = "W.DAT\n" + c.answer + "\n";
        break;
      case kTypedInput:
        input = c.answer + "\nW.OUT\n";
        break;
      case kArgumentReport:
        input = "W.DAT\n\n";
        arguments = {c.answer};
        break;
      case kArgumentInput:
        input = "\nW.OUT\n";
        arguments = {c.answer};
        break;
      case kFallbackReport:
        input = "W.DAT\n\n" + c.answer + "\n";
        break;
    }
    const std::string fallback =
        c.how == kFallbackReport ? fallbackPrompt(6) : "";
    std::string output, error;
    int status = 1;
    switch (c.outcome) {
      case kRuns:
        output = consoleStart() + fallback +
                 progressLine(padded(DRY_STATION, 40)) + closingAndStop();
        status = 0;
        break;
      case kLineTooLong:
        output = consoleStart() + fallback;
        error =
            runTimeError("F6407", "READ", "CON", "terminal buffer overflow");
        break;
      case kNotFound:
        output = startAndFirstPrompt();
        error = runTimeError("F6416", "OPEN", c.opened, "file not found");
        break;
    }

    TempDir dir;
    dir.write(dataFile, dryFile());
    std::set<std::string> files = {dataFile};
    if (!c.oldFile.empty()) {
      dir.write(c.oldFile, OLD_BYTES);
      files.insert(c.oldFile);
    }
    if (c.outcome == kRuns) files.insert(report);
    const ProgramResult run = runProgram(dir, input, arguments);
    EXPECT_EQ(run.output, output);
    EXPECT_EQ(run.error, error);
    EXPECT_EQ(run.status, status);
    EXPECT_EQ(filesIn(dir), files);
    // (A missing report shows in the files above.)
    if (c.outcome == kRuns && dir.exists(report)) {
      EXPECT_EQ(dir.read(report), dryReport());
    }
    if (!c.oldFile.empty() && c.oldFile != report) {
      EXPECT_EQ(dir.read(c.oldFile), OLD_BYTES);
    }
    EXPECT_EQ(dir.read(dataFile), dryFile());
  }
}

// ---------------------------------------------------------------------------
// Input data files that are not what the program expects.

TEST(HostileInputFile, BinaryGarbageStopsAtTheSecondRecord) {
  // The fixture is 2048 fixed pseudo-random bytes. Its first LF is byte 537,
  // so the first record (A80) takes what it can; the second record begins
  // with the bytes 68 59 A6 92 38, none a blank, comma or line end, and the
  // I5 field "hY\xA6\x92" "8" is no integer.
  TempDir dir;
  dir.write("G.DAT", readFile(KAJIYAMA_TEST_DATA "/hostile/garbage.bin"));
  const ProgramResult run = runProgram(dir, "G.DAT\nG.OUT\n");
  EXPECT_EQ(run.output, consoleStart());
  EXPECT_EQ(run.error,
            runTimeError("F6101", "READ", "G.DAT", "invalid INTEGER"));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(dir.read("G.OUT"), "");
}

TEST(HostileInputFile, HundredMegabyteLineIsStreamedInBoundedMemory) {
#ifdef _WIN32
  GTEST_SKIP()
      << "measures the peak memory of a child through fork and getrusage";
#else
#ifdef KAJIYAMA_EMULATOR
  GTEST_SKIP() << "under an emulator the peak resident set is the emulator's";
#endif
  constexpr std::size_t LINE_BYTES = 100'000'000;
  // The same run on a first line of 100 bytes shows the program's own
  // footprint (larger under the sanitizers).
  auto runOnFirstLine = [](std::size_t bytes) {
    TempDir dir;
    {
      std::ofstream out(dir.file("BIG.DAT"), std::ios::binary);
      const std::string name = "BIG BASIN ";
      out << name;
      const std::string chunk(1 << 20, 'x');
      std::size_t left = bytes - name.size();
      while (left > 0) {
        const std::size_t piece = std::min(left, chunk.size());
        out.write(chunk.data(), static_cast<std::streamsize>(piece));
        left -= piece;
      }
      if (!out) throw std::runtime_error("cannot write BIG.DAT");
    }
    MeasuredRun run = runWithCommand(dir, "BIG.DAT\nBIG.OUT\n", {});
    // The one line without a line end is record 1; record 2 is the end of
    // the file.
    EXPECT_EQ(run.result.output, consoleStart());
    EXPECT_EQ(run.result.error, runTimeError("F6501", "READ", "BIG.DAT",
                                             "end of file encountered"));
    EXPECT_EQ(run.result.status, 1);
    EXPECT_EQ(dir.read("BIG.OUT"), "");
    return run.peakKilobytes;
  };
  const long small = runOnFirstLine(100);
  const long big = runOnFirstLine(LINE_BYTES);
  ASSERT_GT(small, 0);
  EXPECT_LT(big - small, 4 * 1024)
      << "peak resident set " << big << " kB against " << small << " kB";
#ifndef KAJIYAMA_TEST_SANITIZED
  EXPECT_LT(big, 16 * 1024) << "peak resident set " << big << " kB";
#endif
#endif
}

TEST(HostileInputFile, NulCtrlZAndCrBytesInTextsAreOrdinaryBytes) {
  // NUL and Ctrl-Z are kept in every text and printed as they stand; a CR
  // ends the A80 field of the heading (the rest of its record is skipped);
  // the Ctrl-Z after the closing record, an old end-of-file mark, is never
  // read.
  const std::string watershed = "NUL\0BASIN\x1A"s;
  const std::string heading = "HEAD\0\x1A\rTAIL"s;
  const std::string station = "ST\0TION\x1A"s;
  const std::string label =
      "\x1A\0"
      "990"s;
  TempDir dir;
  dir.write("Z.DAT",
            dryWatershedFile(watershed, heading, station, label) + "\x1A");
  const ProgramResult run = runProgram(dir, "Z.DAT\nZ.OUT\n");
  EXPECT_EQ(run.output, consoleStart() + progressLine(padded(station, 40)) +
                            closingAndStop());
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.read("Z.OUT"),
            dryWatershedReport(watershed, "HEAD\0\x1A"s, station, label));
}

TEST(HostileInputFile, NulAndCtrlZInNumberFieldsAreReadFailures) {
  struct Case {
    const char* name;
    std::string file;
    std::string error;
    std::string report;
  };
  const std::string start = "CTRL BASIN\n    1   50.000\nCTRL BLOCK\n";
  const std::string box = stationHeadingBox("CTRL BLOCK");
  const std::string invalidReal =
      runTimeError("F6103", "READ", "Z.DAT", "invalid REAL");
  const std::string invalidInteger =
      runTimeError("F6101", "READ", "Z.DAT", "invalid INTEGER");
  const Case cases[] = {
      {"Ctrl-Z in the watershed area (F10.3)",
       "CTRL BASIN\n    1   5\x1A.000\n", invalidReal, ""},
      {"Ctrl-Z in the station number (I5)", start + "  \x1A 1\n",
       invalidInteger, box},
      {"NUL in the year count (I5)",
       start + "    1\nCTRL STATION\n  \0 1   50.000\n"s, invalidInteger, box},
      {"Ctrl-Z in the third month of a year row (F6.1)",
       start + "    1\nCTRL STATION\n    1   50.000\n" + blanks(10) +
           "1990   1.0   2.0  \x1A.5\n1\n    1  0.00000\n",
       invalidReal, box},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("Z.DAT", c.file);
    const ProgramResult run = runProgram(dir, "Z.DAT\nZ.OUT\n");
    EXPECT_EQ(run.output, consoleStart());
    EXPECT_EQ(run.error, c.error);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(dir.read("Z.OUT"), c.report);
  }
}

// ---------------------------------------------------------------------------
// Floating-point faults, each at its store.

TEST(HostileFloatingPoint, ZeroWatershedAreaStopsAtTheFirstWeighting) {
  // A first block without year rows is weighted by nothing and shows its
  // progress line; the second block's first weighting, January of its
  // first year, divides by the zero area.
  auto zeroAreaFile = [](std::string_view months) {
    return "ZERO BASIN\n    1    0.000\nFIRST BLOCK\n    2\nEMPTY STATION\n"
           "    0   25.000\n0\nSECOND BLOCK\n    3\nRAIN STATION\n"
           "    1   25.000\n" +
           blanks(10) + "1990 " + std::string(months) + "\n1\n    1  0.50000\n";
  };
  struct Case {
    const char* name;
    std::string months;
    std::vector<std::string> row;
    std::string error;
    int status;
  };
  const Case cases[] = {
      {"12.5 × 25 ÷ 0 in January",
       "  12.5",
       {"12.50", ".00", ".00", ".00", ".00", ".00", ".00", ".00", ".00", ".00",
        ".00", ".00", "12.50"},
       mathError("M6103", "divide by 0"),
       131},
      // January decides, though February has rain.
      {"0 × 25 ÷ 0 in January",
       "   0.0  30.0",
       {".00", "30.00", ".00", ".00", ".00", ".00", ".00", ".00", ".00", ".00",
        ".00", ".00", "30.00"},
       mathError("M6101", "invalid"),
       129},
      {"a dry year", "", ZEROS, mathError("M6101", "invalid"), 129},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("Z.DAT", zeroAreaFile(c.months));
    const ProgramResult run = runProgram(dir, "Z.DAT\nZ.OUT\n");
    EXPECT_EQ(run.output, consoleStart() +
                              progressLine(padded("EMPTY STATION", 40)) + CRLF);
    EXPECT_EQ(run.error, c.error);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(dir.read("Z.OUT"),
              stationPage("FIRST BLOCK", "EMPTY STATION", "  25.00", "") +
                  stationPage("SECOND BLOCK", "RAIN STATION", "  25.00",
                              dataRow("1990 ", c.row)));
  }
}

TEST(HostileFloatingPoint, OverflowStopsTheRunAtItsStore) {
  const std::string overflow = mathError("M6104", "overflow");
  const std::string stars = "*********";
  const std::vector<std::string> hugeJanuary = {
      stars, ".00", ".00", ".00", ".00", ".00", ".00",
      ".00", ".00", ".00", ".00", ".00", stars};
  const std::vector<std::string> tenThousandInJanuary = {
      "10000.00", ".00", ".00", ".00", ".00", ".00",     ".00",
      ".00",      ".00", ".00", ".00", ".00", "10000.00"};
  struct Case {
    const char* name;
    std::string file;
    std::string output;
    std::string report;
  };
  const Case cases[] = {
      // 3.E38 + 3.E38 in the running sum of February, year 3: the rows of
      // years 1 and 2 are written, that of year 3 and the closing rule are
      // not.
      {"station row sum",
       "SUM BASIN\n    1  100.000\nSUM BLOCK\n    1\nSUM STATION\n"
       "    3  100.000\n" +
           blanks(10) + "1990   10.0  20.0\n" + blanks(10) + "1991    1.5\n" +
           blanks(10) + "1992  3.E38 3.E38\n1\n    1  0.50000\n",
       consoleStart(),
       stationHeadingBox("SUM BLOCK") +
           inputDataSection("SUM STATION", " 100.00") +
           dataRow("1990 ",
                   {"10.00", "20.00", ".00", ".00", ".00", ".00", ".00", ".00",
                    ".00", ".00", ".00", ".00", "30.00"}) +
           dataRow("1991 ", {"1.50", ".00", ".00", ".00", ".00", ".00", ".00",
                             ".00", ".00", ".00", ".00", ".00", "1.50"})},
      // 1.E38 × 10 ÷ 1: the station table is complete, its progress line
      // never shown.
      {"weighting",
       "TINY BASIN\n    1    1.000\nWIDE BLOCK\n    1\nWIDE STATION\n"
       "    1   10.000\n" +
           blanks(10) + "1990  1.E38\n1\n    1  0.50000\n",
       consoleStart(),
       stationPage("WIDE BLOCK", "WIDE STATION", "  10.00",
                   dataRow("1990 ", hugeJanuary))},
      // The area rain of January is 1.E20, so P × P (stored as single) is
      // 1.E40: the modified-rainfall table is the last one written.
      {"runoff height",
       "HIGH BASIN\n    1    1.000\nHIGH BLOCK\n    1\nHIGH STATION\n"
       "    1    1.000\n" +
           blanks(10) + "1990  1.E20\n1\n    1  0.50000\n",
       consoleStart() + progressLine(padded("HIGH STATION", 40)) + CRLF,
       stationPage("HIGH BLOCK", "HIGH STATION", "   1.00",
                   dataRow("1990 ", hugeJanuary)) +
           areaRainPage("HIGH BASIN", "   1.00",
                        dataRow("1990 ", hugeJanuary)) +
           modifiedRainPage("HIGH BASIN", "   1.00",
                            dataRow("1990 ", DRY_MODIFIED))},
      // A watershed of 3.E38 km² with 10000 mm in January (weighted by
      // 3.E38 ÷ 3.E38): the height is about 10000 mm and its discharge
      // 10000 × 3.E38 × 1000 ÷ (31 × 86400), about 1.1E39 m³/s.
      {"discharge",
       "VAST BASIN\n    1     3.E38\nVAST BLOCK\n    1\nVAST STATION\n"
       "    1     3.E38\n" +
           blanks(10) + "1990 10000.\n1\n    1  0.00000\n",
       consoleStart() + progressLine(padded("VAST STATION", 40)) + CRLF,
       stationPage("VAST BLOCK", "VAST STATION", "*******",
                   dataRow("1990 ", tenThousandInJanuary)) +
           areaRainPage("VAST BASIN", "*******",
                        dataRow("1990 ", tenThousandInJanuary)) +
           modifiedRainPage("VAST BASIN", "*******",
                            dataRow("1990 ", DRY_MODIFIED))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("O.DAT", c.file);
    const ProgramResult run = runProgram(dir, "O.DAT\nO.OUT\n");
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.error, overflow);
    EXPECT_EQ(run.status, 132);
    EXPECT_EQ(dir.read("O.OUT"), c.report);
  }
}

// ---------------------------------------------------------------------------
// Standard input that ends too soon.

TEST(HostileConsole, InputThatEndsBeforeAnAnswerIsEndOfFileOnTheConsole) {
  struct Case {
    const char* name;
    std::string input;
    std::string output;
  };
  const Case cases[] = {
      // The prompt's line is still pending at Exit: it gets its line end.
      {"before the first answer", "", startAndFirstPrompt() + CRLF},
      {"before the second answer", "W.DAT\n", consoleStart() + CRLF},
      // The fallback writes outside the records: nothing is pending at Exit.
      {"inside the fallback for the input file", "\n",
       startAndFirstPrompt() + fallbackPrompt(5)},
      {"inside the fallback after a blank line", "\n  \n",
       startAndFirstPrompt() + fallbackPrompt(5) + fallbackPrompt(5)},
      {"inside the fallback for the report file", "W.DAT\n\n",
       consoleStart() + fallbackPrompt(6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("W.DAT", dryFile());
    const ProgramResult run = runProgram(dir, c.input);
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.error, END_OF_CONSOLE_INPUT);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(filesIn(dir), std::set<std::string>{"W.DAT"});
  }
}

}  // namespace
}  // namespace kajiyama::testing
