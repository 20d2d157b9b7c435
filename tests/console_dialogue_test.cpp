// Whole sessions of the built kajiyama binary at the console: the banners,
// the two prompts and their answers, the progress line and the stop line,
// byte for byte, and the ways a session ends early at the opens.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/program_run.h"

namespace kajiyama::testing {
namespace {

const std::string CRLF = "\r\n";
// A record made with 10X shows 9 blanks: the 10th is its control byte.
const std::string NINE_BLANKS(9, ' ');

const std::string START_TEXTS[] = {
    "*=============================================*",
    "* RUNOFF HIGHT CALCULATION BY KAJIYAMA METHOD *",
    // *    (KAJIYAMA(梶山)式에 依한 流出高 計算)    *
    // 梶 DA B2, 山 DF A3, 式 E3 D2, 에 BF A1, 依 EB EE, 한 C7 D1,
    // 流 EA FC (the second KS X 1001 code of 流), 出 F5 F3, 高 CD D4,
    // 計 CD AA, 算 DF A9
    "*    (KAJIYAMA(\xDA\xB2\xDF\xA3)\xE3\xD2\xBF\xA1 \xEB\xEE\xC7\xD1 "
    "\xEA\xFC\xF5\xF3\xCD\xD4 \xCD\xAA\xDF\xA9)    *",
    "*---------------------------------------------*",
    "*   TAVIR ENG. WATER RESOURCES DEPT.  N.V.T   *",
    "*=============================================*",
};

const std::string CLOSING_TEXTS[] = {
    "***********************************************",
    "********  PROGRAM RUNNING TERMINATE  **********",
    "********  GOOD BYE AND GOOD LOCK !   **********",
    "********        ORVANDELIKSTAM       **********",
    "***********************************************",
};

// The prompts as shown: the first loses its leading blank, the second its
// asterisk, to the control byte.
// "* ==========>  입력자료 ? (??.DAT)           ": 입력자료 is C0 D4 B7 C2
// C0 DA B7 E1.
const std::string INPUT_PROMPT_SHOWN =
    "* ==========>  \xC0\xD4\xB7\xC2\xC0\xDA\xB7\xE1 ? (??.DAT)" +
    std::string(11, ' ');
// " ==========>  출력자료 ? (??.OUT)           ": 출력자료 is C3 E2 B7 C2
// C0 DA B7 E1.
const std::string REPORT_PROMPT_SHOWN =
    " ==========>  \xC3\xE2\xB7\xC2\xC0\xDA\xB7\xE1 ? (??.OUT)" +
    std::string(11, ' ');

// Three empty records, the six texts, two empty records. The first empty
// record starts the run and shows nothing; each later record advances a
// line.
std::string startBanner() {
  std::string bytes = CRLF + CRLF;
  for (const std::string& text : START_TEXTS) {
    bytes += CRLF + NINE_BLANKS + text;
  }
  return bytes + CRLF + CRLF;
}

// Two empty records, the five texts, two empty records, after the progress
// line.
std::string closingBanner() {
  std::string bytes = CRLF + CRLF;
  for (const std::string& text : CLOSING_TEXTS) {
    bytes += CRLF + NINE_BLANKS + text;
  }
  return bytes + CRLF + CRLF;
}

const std::string STOP = CRLF + "Stop - Program terminated." + CRLF + CRLF;

// SEOUL 서울 (서 BC AD, 울 BF EF): 10 bytes of the 40 the progress line shows.
const std::string STATION_NAME = "SEOUL \xBC\xAD\xBF\xEF";

std::string progressLine() {
  return NINE_BLANKS + "=================> " + STATION_NAME +
         std::string(40 - STATION_NAME.size(), ' ');
}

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

// Start banner; the first prompt on the line after it; the answer; the
// second prompt where the answer's echo left the cursor.
std::string promptsShown() {
  return startBanner() + CRLF + INPUT_PROMPT_SHOWN + REPORT_PROMPT_SHOWN;
}

std::string wholeSession() {
  return promptsShown() + progressLine() + closingBanner() + STOP;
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
      {"A.DAT" + std::string(75, ' ') + "JUNK\nA.OUT\n", {},
       "an answer of 84 bytes is cut to its first 80"},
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
            startBanner() + CRLF + INPUT_PROMPT_SHOWN +
                "File name missing or blank - please enter file name" + CRLF +
                "UNIT 5? " + REPORT_PROMPT_SHOWN + progressLine() +
                closingBanner() + STOP);
  EXPECT_EQ(result.error, "");
  EXPECT_EQ(result.status, 0);
}

TEST(ConsoleDialogue, MissingInputFileStopsBeforeTheSecondPrompt) {
  TempDir dir;
  const ProgramResult result = runProgram(dir, "NOPE.DAT\nA.OUT\n");
  // After the answer the line is no longer pending: nothing follows the
  // first prompt on standard output.
  EXPECT_EQ(result.output, startBanner() + CRLF + INPUT_PROMPT_SHOWN);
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
  const std::string endOfInput =
      "\r\nrun-time error F6501: READ(CON)\r\n- end of file encountered\r\n";
  const EarlyEndCase cases[] = {
      {"A.DAT\nA.DAT\n", promptsShown(),
       "\r\nrun-time error F6413: OPEN(A.DAT)\r\n"
       "- file already connected to a different unit\r\n",
       "the same name for both files"},
      {"A.DAT\n./A.DAT\n", promptsShown(),
       "\r\nrun-time error F6413: OPEN(./A.DAT)\r\n"
       "- file already connected to a different unit\r\n",
       "the same file under another spelling"},
      // The prompt's line is still pending when the run ends: Exit ends it.
      {"", startBanner() + CRLF + INPUT_PROMPT_SHOWN + CRLF, endOfInput,
       "standard input ends before the first answer"},
      {"A.DAT\n", promptsShown() + CRLF, endOfInput,
       "standard input ends before the second answer"},
      {std::string(131, 'J') + "\n", startBanner() + CRLF + INPUT_PROMPT_SHOWN,
       "\r\nrun-time error F6407: READ(CON)\r\n- terminal buffer overflow\r\n",
       "an answer of 131 bytes"},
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
