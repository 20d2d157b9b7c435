// Messages of kajiyama-batch on a terminal: no byte of a name, a path or a
// file reaches it as a control character.
#include "batch/diagnostics/diagnostics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/support/batch_process.h"
#include "batch/support/input_fixture.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

namespace kajiyama::batch {
namespace {

// Tests the escaping of untrusted bytes at three levels: printableText on bare strings,
// formatDiagnostic on a whole message line, and the batch process run on files and arguments that
// hold escape sequences. Expected strings spell a control or stray byte as a backslash, x and two
// uppercase hex digits, while well-formed printable UTF-8 passes unchanged. The process cases
// share one directory, and compare standard error exactly along with empty standard output and the
// exit status.
TEST(PrintableText, ShowsControlsAndStrayBytesAsHex) {
  std::string everyC0;
  std::string everyC0Shown;
  for (int byte = 0; byte < 0x20; ++byte) {
    everyC0 += static_cast<char>(byte);
    const char* hex = "0123456789ABCDEF";
    // The high four bits pick the first digit and the low four the second: 0x1B gives 1 and B, so
    // the text is \x1B.
    everyC0Shown += std::string("\\x") + hex[byte >> 4] + hex[byte & 0xF];
  }
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {everyC0, everyC0Shown},
      {"a\x1B[2Jb\x7F", "a\\x1B[2Jb\\x7F"},
      {"\xC2\x80|\xC2\x9B|\xC2\x9F", "\\xC2\\x80|\\xC2\\x9B|\\xC2\\x9F"},  // C1
      {"\xC2\xA0\xC2\xB2", "\xC2\xA0\xC2\xB2"},  // NBSP and ² are printable
      {"서울 SEOUL (한탄강)", "서울 SEOUL (한탄강)"},
      {"obs\xFF.csv", "obs\\xFF.csv"},
      {"\xE2\x82", "\\xE2\\x82"},                  // cut short
      {"\xC0\x9B", "\\xC0\\x9B"},                  // an overlong CSI
      {"\xBC\xAD", "\\xBC\\xAD"},                  // EUC-KR is not UTF-8
      {"C:\\data\\x1B.dat", "C:\\data\\x1B.dat"},  // a backslash stays
  };
  for (const auto& c : cases) {
    EXPECT_EQ(printableText(c.text), c.shown) << c.text;
  }
}

TEST(FormatDiagnostic, ShowsTheFileAndTheTextPrintable) {
  EXPECT_EQ(formatDiagnostic({"x\x1B]0;title\x07.dat", 7, 22, Severity::kError,
                              "F6103 invalid REAL in station 1 (\x1B[31mA)"}),
            "x\\x1B]0;title\\x07.dat:7:22: error: F6103 invalid REAL in "
            "station 1 (\\x1B[31mA)\n");
  // Line and column 0 leave the position out of the prefix. The newline inside the text becomes
  // \x0A, but the one ending the message stays real, so a message takes one line.
  EXPECT_EQ(formatDiagnostic({"서울.dat", 0, 0, Severity::kWarning, "a\nb"}),
            "서울.dat: warning: a\\x0Ab\n");
}

}  // namespace
}  // namespace kajiyama::batch

namespace kajiyama::testing {
namespace {

// What each command shows on standard error for paths and file bytes that
// hold escape sequences.
TEST(BatchMessages, EscapeSequencesNeverReachTheTerminal) {
  const TempDir dir;
  // The x in row 8 makes the run fail, and the station name from row 5 is quoted in that message,
  // so one case covers bytes from both the path and the file.
  dir.write("e\x1B]0;T\x07.dat",
            fixtureWith({{5, "A\x1B[2J\x07"},
                         {8, yearRowOf("ST-01", "2002", {"1.0", "x"})}}));
  dir.write("in.dat", fixtureWith());
  dir.write("obs.csv", "year,month,discharge_m3s\n2001,1,1.0\n");
  // The month starts after the five characters of "2001,", hence position 2:6 in the expected
  // error.
  dir.write("o\x1B[31m.csv", "year,month,discharge_m3s\n2001,\x1B[5m,1.0\n");
  const struct {
    std::vector<std::string> arguments;
    std::string error;
    // 2 for arguments refused as a usage error, 1 for a file that is missing or has bad content.
    int status;
  } cases[] = {
      {{"run", "e\x1B]0;T\x07.dat"},
       "e\\x1B]0;T\\x07.dat:8:22: error: F6103 invalid REAL in the year row of "
       "station 1 (A\\x1B[2J\\x07)\n"
       "failed  e\\x1B]0;T\\x07.dat (exit status 1)\n",
       1},
      {{"run", "--quiet", "a/x\x9B.dat", "b/x\x9B.dat"},
       "a/x\\x9B.dat: error: F6416 file not found\n"
       "b/x\\x9B.dat: error: F6416 file not found\n",
       1},
      {{"run", "x\x1B.dat", "./x\x1B.dat"},
       "kajiyama-batch: error: inputs x\\x1B.dat and ./x\\x1B.dat would both "
       "write ./x\\x1B.out\n",
       2},
      {{"run", "--jobs", "\x1B[2J", "in.dat"},
       "--jobs: Value \\x1B[2J not in range 1 to 1024\n"
       "Run with --help for more information.\n",
       2},
      {{"evaluate", "in.dat", "--observed", "o\x1B[31m.csv"},
       "o\\x1B[31m.csv:2:6: error: the month `\\x1B[5m` is not 1 to 12\n",
       1},
      {{"evaluate", "in.dat", "--observed", "none\x07.csv"},
       "kajiyama-batch: error: cannot open none\\x07.csv: No such file or "
       "directory\n",
       1},
      {{"calibrate", "in\xC2\x9B.dat", "--observed", "obs.csv"},
       "in\\xC2\\x9B.dat: error: F6416 file not found\n",
       1},
      {{"convert", "--from-utf8", "a\x1B.txt", "out.dat"},
       "kajiyama-batch: error: cannot open a\\x1B.txt: No such file or "
       "directory\n",
       1},
  };
  for (const auto& c : cases) {
    // Each case needs at least two arguments for this index. The label is escaped too, so a
    // failing test prints no raw control bytes itself.
    const std::string shown = batch::printableText(c.arguments[1]);
    const ProgramResult result = runBatch(dir.path(), c.arguments);
    EXPECT_EQ(result.error, c.error) << shown;
    EXPECT_EQ(result.output, "") << shown;
    EXPECT_EQ(result.status, c.status) << shown;
  }
}

}  // namespace
}  // namespace kajiyama::testing
