// The built kajiyama binary with standard streams that are closed, full,
// without a reader, files of their own or shared with a second run, and
// with input data files that are pipes: the run keeps the input data file
// as it was, writes the report it would write with ordinary streams, and
// takes from standard input only the lines it uses.
#ifdef _WIN32
#include <gtest/gtest.h>

TEST(StandardStreams, NeedsPosix) {
  GTEST_SKIP()
      << "Not on Windows: these runs set up their streams with POSIX calls "
         "(closed descriptors, FIFOs, /bin/sh, non-blocking pipes).";
}
#else
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/expected_console.h"
#include "support/expected_report.h"
#include "support/program_run.h"

namespace kajiyama::testing {
namespace {

// three_stations.dat and its report (see the golden report test): three
// station blocks of three years each.
std::string threeStations() {
  return readFile(KAJIYAMA_TEST_DATA "/three_stations.dat");
}
std::string threeStationsReport() {
  return readFile(KAJIYAMA_TEST_DATA "/three_stations.out");
}
// 북 BA CF, 남 B3 B2
const std::vector<std::string> STATIONS = {padded("NORTH RIDGE \xBA\xCF", 40),
                                           padded("VALLEY FLOOR", 40),
                                           padded("SOUTH SLOPE \xB3\xB2", 40)};
std::string completeRun() { return completeRunOutput(STATIONS); }

// The first `count` lines of three_stations.dat.
std::string firstLines(int count) {
  const std::string file = threeStations();
  std::size_t end = 0;
  for (int line = 0; line < count; ++line) end = file.find('\n', end) + 1;
  return file.substr(0, end);
}

// The report of a run of the first 26 lines, which end before the closing
// record: the report up to the modified-rainfall section, its fifth page.
std::string reportBeforeModifiedRain() {
  const std::string report = threeStationsReport();
  std::size_t fifthPage = 0;
  for (int page = 0; page < 5; ++page) {
    fifthPage = report.find('\f', fifthPage + (page == 0 ? 0 : 1));
  }
  return report.substr(0, fifthPage);
}

// A run under /bin/sh: `script` finds the program in $KAJIYAMA.
StreamSetup shell(std::string script, int timeLimitSeconds = 60) {
  StreamSetup setup;
  setup.command = {"/bin/sh", "-c", std::move(script)};
  setup.timeLimitSeconds = timeLimitSeconds;
  return setup;
}

const std::string ALREADY_CONNECTED =
    "file already connected to a different unit";

// ---------------------------------------------------------------------------
// Standard streams that are not open when the program starts are opened on
// the null device: no file of the run takes their descriptor.

TEST(ClosedStandardStreams, RunAsIfTheStreamWereDiscarded) {
  struct Case {
    const char* name;
    bool closed[3];
    std::string input;
    std::string output;
    std::string error;
    int status;
    bool reportWritten;
  };
  const Case cases[] = {
      // The input data file once took descriptor 1, and the second prompt
      // was written over its first line.
      {"standard output",
       {false, true, false},
       "THREE.DAT\nTHREE.OUT\n",
       "",
       "",
       0,
       true},
      // The input data file once took descriptor 2, and the message went
      // into it.
      {"standard error, with a failure to report",
       {false, false, true},
       "THREE.DAT\nNODIR/THREE.OUT\n",
       consoleStart(),
       "",
       1,
       false},
      {"standard input",
       {true, false, false},
       "",
       startAndFirstPrompt() + CRLF,
       END_OF_CONSOLE_INPUT,
       1,
       false},
      {"all three", {true, true, true}, "", "", "", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("THREE.DAT", threeStations());
    StreamSetup setup;
    for (int fd = 0; fd < 3; ++fd) setup.closed[fd] = c.closed[fd];
    const ProgramResult run = runProgram(dir, c.input, {}, setup);
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.error, c.error);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(dir.read("THREE.DAT"), threeStations());
    if (c.reportWritten) {
      EXPECT_EQ(dir.read("THREE.OUT"), threeStationsReport());
    } else {
      EXPECT_FALSE(dir.exists("THREE.OUT"));
    }
  }
}

// ---------------------------------------------------------------------------
// An input data file that is a FIFO or a pipe reaches its end as a regular
// file does: it is opened for reading only, so the program is no writer of
// it. Each data file is run from a regular file, a FIFO and a pipe passed
// as descriptor 7.

TEST(NonRegularInputFile, EndsAsARegularFileDoes) {
  const std::string report = threeStationsReport();
  struct Data {
    const char* name;
    std::string file;
    // What the run shows, for an input data file named `name`.
    std::string (*output)();
    std::string (*error)(std::string_view name);
    int status;
    std::string report;
  };
  const Data datas[] = {
      {"whole file", threeStations(), completeRun,
       [](std::string_view) { return std::string(); }, 0, report},
      {"end inside the year rows of the first block", firstLines(7),
       [] { return consoleStart() + STOP_LINE; },
       [](std::string_view name) {
         return inputError(name, 8, "the file ends before year row 2 of 3");
       },
       1, stationHeadingBox("GAUGE A : NORTH RIDGE (\xBA\xCF)")},
      {"end before the closing record", firstLines(26),
       [] { return consoleStart() + progressLines(STATIONS) + CRLF; },
       [](std::string_view name) {
         return runTimeError("F6501", "READ", name, "end of file encountered");
       },
       1, reportBeforeModifiedRain()},
  };
  struct Kind {
    const char* name;
    std::string inputName;
    std::string script;
  };
  const Kind kinds[] = {
      {"regular file", "SOURCE.DAT", "exec \"$KAJIYAMA\""},
      // cat opens the FIFO for writing and waits for the program, its
      // reader.
      {"FIFO", "FIFO.DAT", "cat SOURCE.DAT > FIFO.DAT & exec \"$KAJIYAMA\""},
      // The answers move to descriptor 3; the pipe from cat becomes
      // descriptor 7.
      {"pipe on /dev/fd/7", "/dev/fd/7",
       "exec 3<&0; cat SOURCE.DAT | \"$KAJIYAMA\" 7<&0 0<&3 3<&-"},
  };
  for (const Data& data : datas) {
    for (const Kind& kind : kinds) {
      SCOPED_TRACE(std::string(data.name) + " from a " + kind.name);
      TempDir dir;
      dir.write("SOURCE.DAT", data.file);
      ASSERT_EQ(::mkfifo(dir.file("FIFO.DAT").c_str(), 0600), 0);
      const ProgramResult run =
          runProgram(dir, kind.inputName + "\nTHE.OUT\n", {},
                     shell(kind.script, /*timeLimitSeconds=*/5));
      EXPECT_FALSE(run.timedOut);
      EXPECT_EQ(run.output, data.output());
      EXPECT_EQ(run.error, data.error(kind.inputName));
      EXPECT_EQ(run.status, data.status);
      EXPECT_EQ(dir.read("THE.OUT"), data.report);
      EXPECT_EQ(dir.read("SOURCE.DAT"), data.file);
    }
  }
}

// ---------------------------------------------------------------------------
// Standard output that can't take the bytes: without a reader, or full.

TEST(StandardOutputWithoutReader, RunAndReportFinishAndFailuresAreShown) {
  struct Run {
    const char* name;
    std::string file;  // the input data file THREE.DAT
    std::string input;
    std::string error;
    int status;
    std::optional<std::string> report;  // none: never made
  };
  // The program once died of SIGPIPE (status 141) at its first write to a
  // pipe without a reader: before its message and the report's last block.
  const Run runs[] = {
      {"complete run", threeStations(), "THREE.DAT\nTHREE.OUT\n", "", 0,
       threeStationsReport()},
      {"failure stop at the open", threeStations(), "NONE.DAT\n",
       runTimeError("F6416", "OPEN", "NONE.DAT", "file not found"), 1,
       std::nullopt},
      {"failure stop with the report begun", firstLines(26),
       "THREE.DAT\nTHREE.OUT\n",
       runTimeError("F6501", "READ", "THREE.DAT", "end of file encountered"), 1,
       reportBeforeModifiedRain()},
  };
  for (const Run& r : runs) {
    // A pipe without a reader (EPIPE), or a terminal hung up (EIO).
    for (const bool terminal : {false, true}) {
      SCOPED_TRACE(std::string(r.name) + (terminal ? ", terminal" : ", pipe"));
      TempDir dir;
      dir.write("THREE.DAT", r.file);
      StreamSetup setup;
      setup.outputUnread = !terminal;
      setup.outputHungUpTerminal = terminal;
      const ProgramResult run = runProgram(dir, r.input, {}, setup);
      EXPECT_EQ(run.error, r.error);
      EXPECT_EQ(run.status, r.status);
      EXPECT_EQ(dir.read("THREE.DAT"), r.file);
      if (r.report) {
        EXPECT_EQ(dir.read("THREE.OUT"), *r.report);
      } else {
        EXPECT_FALSE(dir.exists("THREE.OUT"));
      }
    }
  }
}

TEST(ReportOnAPipe, NobodyReadingItIsAFailureStop) {
  // Opened for reading and writing, the run was a reader of its own report:
  // a report smaller than the pipe was lost with status 0, a larger one
  // waited for ever once the reader had gone.
  struct Case {
    const char* name;
    bool outputUnread;
    std::string report;
    std::string output;
    std::string error;
  };
  const Case cases[] = {
      // The pipe refuses the first block written out (EPIPE).
      {"/dev/stdout, a pipe nobody reads", true, "/dev/stdout", "",
       runTimeError("F6421", "WRITE", "/dev/stdout",
                    "file read-only or locked against writing")},
      // A FIFO without a reader is refused at once rather than waited for.
      {"a FIFO nobody reads", false, "R.FIFO", consoleStart(),
       runTimeError("F6414", "OPEN", "R.FIFO", "access not allowed")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("THREE.DAT", threeStations());
    ASSERT_EQ(::mkfifo(dir.file("R.FIFO").c_str(), 0600), 0);
    StreamSetup setup;
    setup.outputUnread = c.outputUnread;
    setup.timeLimitSeconds = 5;
    const ProgramResult run =
        runProgram(dir, "THREE.DAT\n" + c.report + "\n", {}, setup);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.error, c.error);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(dir.read("THREE.DAT"), threeStations());
  }
}

TEST(NonBlockingStandardOutput, FullPipeIsWaitedForAndNothingIsLost) {
  // 100 blank answers each bring the file-name prompt, about 6 KB in all,
  // written while the test leaves the 4096-byte pipe unread until it is
  // full. The bytes once dropped were those written while it was full.
  constexpr int BLANK_ANSWERS = 100;
  std::string input(BLANK_ANSWERS, '\n');
  input += "THREE.DAT\nTHREE.OUT\n";
  std::string output = startAndFirstPrompt();
  for (int i = 0; i < BLANK_ANSWERS; ++i) output += fallbackPrompt(5);
  output += REPORT_PROMPT_SHOWN + progressLines(STATIONS) + closingAndStop();

  TempDir dir;
  dir.write("THREE.DAT", threeStations());
  StreamSetup setup;
  setup.outputNonBlockingAndFull = true;
  setup.timeLimitSeconds = 5;
  const ProgramResult run = runProgram(dir, input, {}, setup);
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.output, output);
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.read("THREE.OUT"), threeStationsReport());
  EXPECT_EQ(dir.read("THREE.DAT"), threeStations());
}

// ---------------------------------------------------------------------------
// The report file or the input data file is the regular file that a
// standard stream reads or writes: refused as a file already connected.

TEST(StreamFileOpenedAsAUnit, IsRefusedAsAlreadyConnected) {
  struct Case {
    const char* name;
    std::string script;
    std::string answers;  // standard input, or ANSWERS.TXT with <
    std::string output;   // standard output, or LOG.TXT with >
    std::string error;    // standard error, or ERR.TXT with 2>
    bool reportMade;      // THREE.OUT is there after the run
  };
  const std::string onStdout = "exec \"$KAJIYAMA\" > LOG.TXT";
  const std::string fromAnswers = "exec \"$KAJIYAMA\" < ANSWERS.TXT";
  const Case cases[] = {
      {"report named as standard output's file", onStdout,
       "THREE.DAT\nLOG.TXT\n", consoleStart(),
       runTimeError("F6413", "OPEN", "LOG.TXT", ALREADY_CONNECTED), false},
      {"report on /dev/stdout, a file", onStdout, "THREE.DAT\n/dev/stdout\n",
       consoleStart(),
       runTimeError("F6413", "OPEN", "/dev/stdout", ALREADY_CONNECTED), false},
      {"report named as standard error's file", "exec \"$KAJIYAMA\" 2> ERR.TXT",
       "THREE.DAT\nERR.TXT\n", consoleStart(),
       runTimeError("F6413", "OPEN", "ERR.TXT", ALREADY_CONNECTED), false},
      {"report named as standard input's file", fromAnswers,
       "THREE.DAT\nANSWERS.TXT\n", consoleStart(),
       runTimeError("F6413", "OPEN", "ANSWERS.TXT", ALREADY_CONNECTED), false},
      {"input data file on /dev/stdin, a file", fromAnswers, "/dev/stdin\n",
       startAndFirstPrompt(),
       runTimeError("F6413", "OPEN", "/dev/stdin", ALREADY_CONNECTED), false},
      // A pipe is no file of the run: the report goes into it, block by
      // block, ahead of the console bytes held until the end.
      {"report on /dev/stdout, a pipe", "exec \"$KAJIYAMA\"",
       "THREE.DAT\n/dev/stdout\n",
       consoleStart() + threeStationsReport() + progressLines(STATIONS) +
           closingAndStop(),
       "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("THREE.DAT", threeStations());
    const bool answersInFile = c.script == fromAnswers;
    if (answersInFile) dir.write("ANSWERS.TXT", c.answers);
    const ProgramResult run =
        runProgram(dir, answersInFile ? "" : c.answers, {}, shell(c.script));
    const bool outputInFile = c.script == onStdout;
    const bool errorInFile = c.script.find("2>") != std::string::npos;
    EXPECT_EQ(outputInFile ? dir.read("LOG.TXT") : run.output, c.output);
    EXPECT_EQ(errorInFile ? dir.read("ERR.TXT") : run.error, c.error);
    EXPECT_EQ(run.status, c.error.empty() ? 0 : 1);
    EXPECT_EQ(dir.read("THREE.DAT"), threeStations());
    if (answersInFile) {
      EXPECT_EQ(dir.read("ANSWERS.TXT"), c.answers);
    }
    EXPECT_EQ(dir.exists("THREE.OUT"), c.reportMade);
  }
}

// ---------------------------------------------------------------------------
// Standard input is consumed only up to the end of the last line the run
// uses, whether it is a file (read ahead and set back at the end) or a pipe
// (read a byte at a time): whoever reads it next gets the rest.

TEST(StandardInputShared, EachRunTakesOnlyItsLines) {
  struct Case {
    const char* name;
    std::string script;
    bool fromFile;  // ANSWERS.TXT rather than a pipe
    std::string answers;
    std::string output;
    std::string error;
    int status;
    std::vector<std::string> reports;
  };
  const std::string twoRuns = "THREE.DAT\nONE.OUT\nTHREE.DAT\nTWO.OUT\n";
  const std::string runThenRest = "THREE.DAT\nONE.OUT\nREST 1\nREST 2\n";
  const std::string failureThenRest = "NONE.DAT\nREST 1\n";
  const std::string notFound =
      runTimeError("F6416", "OPEN", "NONE.DAT", "file not found");
  const Case cases[] = {
      // The second run once met the end of its input (F6501).
      {"two runs on a file",
       "{ \"$KAJIYAMA\"; \"$KAJIYAMA\"; } < ANSWERS.TXT",
       true,
       twoRuns,
       completeRun() + completeRun(),
       "",
       0,
       {"ONE.OUT", "TWO.OUT"}},
      {"two runs on a pipe",
       "\"$KAJIYAMA\"; \"$KAJIYAMA\"",
       false,
       twoRuns,
       completeRun() + completeRun(),
       "",
       0,
       {"ONE.OUT", "TWO.OUT"}},
      {"the rest of a file after a run",
       "{ \"$KAJIYAMA\"; cat; } < ANSWERS.TXT",
       true,
       runThenRest,
       completeRun() + "REST 1\nREST 2\n",
       "",
       0,
       {"ONE.OUT"}},
      {"the rest of a pipe after a run",
       "\"$KAJIYAMA\"; cat",
       false,
       runThenRest,
       completeRun() + "REST 1\nREST 2\n",
       "",
       0,
       {"ONE.OUT"}},
      {"the rest of a file after a failure stop",
       "{ \"$KAJIYAMA\"; cat; } < ANSWERS.TXT",
       true,
       failureThenRest,
       startAndFirstPrompt() + "REST 1\n",
       notFound,
       0,
       {}},
      {"the rest of a pipe after a failure stop",
       "\"$KAJIYAMA\"; cat",
       false,
       failureThenRest,
       startAndFirstPrompt() + "REST 1\n",
       notFound,
       0,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("THREE.DAT", threeStations());
    if (c.fromFile) dir.write("ANSWERS.TXT", c.answers);
    const ProgramResult run =
        runProgram(dir, c.fromFile ? "" : c.answers, {}, shell(c.script, 10));
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.error, c.error);
    EXPECT_EQ(run.status, c.status);  // the status of the last command
    for (const std::string& report : c.reports) {
      EXPECT_EQ(dir.read(report), threeStationsReport()) << report;
    }
    EXPECT_EQ(dir.read("THREE.DAT"), threeStations());
  }
}

TEST(StandardInputShared, DevStdinAfterTheAnswersIsTheInputDataFile) {
  // The answers and the data in one pipe: the data once lost its first
  // 4096 bytes less the answers to the console's read-ahead.
  TempDir dir;
  StreamSetup setup;
  setup.timeLimitSeconds = 5;
  const ProgramResult run =
      runProgram(dir, "/dev/stdin\nTHREE.OUT\n" + threeStations(), {}, setup);
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.output, completeRun());
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.read("THREE.OUT"), threeStationsReport());
}

// ---------------------------------------------------------------------------
// A console line that never ends is the terminal buffer overflow as soon as
// 131 bytes have come without a line end.

TEST(EndlessConsoleLine, StopsWithTerminalBufferOverflow) {
  struct Case {
    const char* name;
    std::string script;
    std::string input;  // left open: no more comes and no end
    std::string output;
  };
  const Case cases[] = {
      {"first answer from /dev/zero", "exec \"$KAJIYAMA\" < /dev/zero", "",
       startAndFirstPrompt()},
      {"second answer from /dev/zero",
       "{ echo THREE.DAT; cat /dev/zero; } | \"$KAJIYAMA\"", "",
       consoleStart()},
      {"131 bytes on a pipe that stays open", "exec \"$KAJIYAMA\"",
       std::string(131, 'X'), startAndFirstPrompt()},
      {"130 bytes and a CR that isn't followed by LF", "exec \"$KAJIYAMA\"",
       std::string(130, 'X') + "\rX", startAndFirstPrompt()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("THREE.DAT", threeStations());
    StreamSetup setup = shell(c.script, /*timeLimitSeconds=*/5);
    setup.inputLeftOpen = true;
    const ProgramResult run = runProgram(dir, c.input, {}, setup);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.error,
              runTimeError("F6407", "READ", "CON", "terminal buffer overflow"));
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(dir.exists("THREE.OUT"));
    EXPECT_EQ(dir.read("THREE.DAT"), threeStations());
  }
}

}  // namespace
}  // namespace kajiyama::testing
#endif  // _WIN32
