// Whole sessions of the built kajiyama binary at the console: the banners,
// the two prompts and their answers, the progress line and the stop line,
// byte for byte, and the ways a session ends early at the opens.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/expected_console.h"
#include "support/program_run.h"

namespace kajiyama::testing {
namespace {

// SEOUL 서울 (서 BC AD, 울 BF EF): 10 bytes of the 40 the progress line shows.
const std::string STATION_NAME = "SEOUL \xBC\xAD\xBF\xEF";

// A watershed of one station block with one year row, flag 1, and the
// closing record.
const std::string INPUT_DATA =
    "HAN RIVER\n"
    "    1  100.000\n"
    "STATION ONE\n"
    "    1\n" +
    STATION_NAME + "\n" +
    "    1  100.000\n"
    "          1990   12.5  30.0  45.5  80.0 120.0 250.0 400.0 300.0 150.0"
    "  60.0  35.0  20.0\n"
    "1\n"
    "    1  0.50000\n";

// A complete session on INPUT_DATA: the start banner, the two prompts, the
// one progress line (the station name and blanks up to 40 bytes), the closing
// banner and the stop line.
std::string wholeSession() {
  return completeRunOutput({padded(STATION_NAME, 40)});
}

TEST(ConsoleDialogue, SessionShowsBannersPromptsProgressAndStop) {
  TempDir dir;
  dir.write("A.DAT", INPUT_DATA);
  const ProgramResult result = runProgram(dir, "A.DAT\nA.OUT\n");
  EXPECT_EQ(result.output, wholeSession());
  EXPECT_EQ(result.error, "");
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(dir.exists("A.OUT"));
  EXPECT_EQ(dir.read("A.DAT"), INPUT_DATA);
}

struct AnswerCase {
  std::string input;
  std::vector<std::string> arguments;
  std::string_view shows;
};

TEST(ConsoleDialogue, AnswersFromTheLineOrTheCommandLineGiveTheSameSession) {
  const AnswerCase cases[] = {
      {"A.DAT\nA.OUT\n", {"IGNORED.DAT"}, "arguments unused when answered"},
      {"\nA.OUT\n", {"A.DAT"}, "blank first answer takes the argument"},
      {"   A.DAT  \n\n", {"A.OUT"}, "blank second answer takes the argument"},
      {"\n\n", {"A.DAT", "A.OUT"}, "both answers blank: both arguments"},
      {"A.DAT\r\nA.OUT\r\n", {}, "answers ending in CR LF"},
      {"A.DAT" + std::string(125, ' ') + "\nA.OUT\n",
       {},
       "an answer of 130 bytes that ends in blanks"},
  };
  for (const AnswerCase& c : cases) {
    TempDir dir;
    dir.write("A.DAT", INPUT_DATA);
    const ProgramResult result = runProgram(dir, c.input, c.arguments);
    EXPECT_EQ(result.output, wholeSession()) << c.shows;
    EXPECT_EQ(result.error, "") << c.shows;
    EXPECT_EQ(result.status, 0) << c.shows;
    EXPECT_TRUE(dir.exists("A.OUT")) << c.shows;
    EXPECT_FALSE(dir.exists("IGNORED.DAT")) << c.shows;
  }
}

TEST(ConsoleDialogue, BlankAnswerWithoutArgumentsAsksAgainAtTheConsole) {
  TempDir dir;
  dir.write("A.DAT", INPUT_DATA);
  const ProgramResult result = runProgram(dir, "\nA.DAT\nA.OUT\n");
  // The blank answer left the cursor at the start of a line: the fallback
  // prompt follows the first prompt's text directly.
  EXPECT_EQ(result.output,
            startAndFirstPrompt() + fallbackPrompt(5) + REPORT_PROMPT_SHOWN +
                progressLine(padded(STATION_NAME, 40)) + closingAndStop());
  EXPECT_EQ(result.error, "");
  EXPECT_EQ(result.status, 0);
}

TEST(ConsoleDialogue, MissingInputFileStopsBeforeTheSecondPrompt) {
  TempDir dir;
  const ProgramResult result = runProgram(dir, "NOPE.DAT\nA.OUT\n");
  // After the answer the line is no longer pending: nothing follows the
  // first prompt on standard output.
  EXPECT_EQ(result.output, startAndFirstPrompt());
  EXPECT_EQ(result.error,
            "\r\nrun-time error F6416: OPEN(NOPE.DAT)\r\n- file not found\r\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_FALSE(dir.exists("A.OUT"));
  EXPECT_FALSE(dir.exists("NOPE.DAT"));
}

struct EarlyEndCase {
  std::string input;
  std::string output;
  std::string error;
  std::string_view shows;
};

TEST(ConsoleDialogue, SessionsThatEndAtTheAnswersOrTheOpens) {
  const EarlyEndCase cases[] = {
      {"A.DAT\nA.DAT\n", consoleStart(),
       "\r\nrun-time error F6413: OPEN(A.DAT)\r\n"
       "- file already connected to a different unit\r\n",
       "the same name for both files"},
      {"A.DAT\n./A.DAT\n", consoleStart(),
       "\r\nrun-time error F6413: OPEN(./A.DAT)\r\n"
       "- file already connected to a different unit\r\n",
       "the same file under another spelling"},
      // The prompt's line is still pending when the run ends: Exit ends it.
      {"", startAndFirstPrompt() + CRLF, END_OF_CONSOLE_INPUT,
       "standard input ends before the first answer"},
      {"A.DAT\n", consoleStart() + CRLF, END_OF_CONSOLE_INPUT,
       "standard input ends before the second answer"},
      {std::string(131, 'J') + "\n", startAndFirstPrompt(),
       "\r\nrun-time error F6407: READ(CON)\r\n- terminal buffer overflow\r\n",
       "an answer of 131 bytes"},
      // The name goes on past the 80 bytes of its field: the file of that
      // whole name, not A.DAT.
      {"A.DAT" + std::string(75, ' ') + "JUNK\nA.OUT\n", startAndFirstPrompt(),
       "\r\nrun-time error F6416: OPEN(A.DAT" + std::string(75, ' ') +
           "JUNK)\r\n- file not found\r\n",
       "an answer of 84 bytes names a file of 84 bytes"},
  };
  for (const EarlyEndCase& c : cases) {
    TempDir dir;
    dir.write("A.DAT", INPUT_DATA);
    const ProgramResult result = runProgram(dir, c.input);
    EXPECT_EQ(result.output, c.output) << c.shows;
    EXPECT_EQ(result.error, c.error) << c.shows;
    EXPECT_EQ(result.status, 1) << c.shows;
    // The input data file is never written.
    EXPECT_EQ(dir.read("A.DAT"), INPUT_DATA) << c.shows;
  }
}

}  // namespace
}  // namespace kajiyama::testing
