// What a run of kajiyama shows on standard output and writes to standard
// error, byte for byte.
//
// A console record's first byte is its control byte and is not shown: the
// banner lines, written with 10X, show 9 blanks. The first record of a run
// has nothing in front of it and every later one starts with a line
// advance, except after a prompt: the line a prompt holds open takes the
// typed answer, so the next record starts where the answer's echo left the
// cursor.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/expected_bytes.h"

namespace kajiyama::testing {

// ---------------------------------------------------------------------------
// Standard output.

// What a banner line written with 10X shows in front of its text.
inline const std::string NINE_BLANKS(9, ' ');

inline const std::string START_TEXTS[] = {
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

inline const std::string CLOSING_TEXTS[] = {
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
inline const std::string INPUT_PROMPT_SHOWN =
    "* ==========>  \xC0\xD4\xB7\xC2\xC0\xDA\xB7\xE1 ? (??.DAT)" +
    std::string(11, ' ');
// " ==========>  출력자료 ? (??.OUT)           ": 출력자료 is C3 E2 B7 C2
// C0 DA B7 E1.
inline const std::string REPORT_PROMPT_SHOWN =
    " ==========>  \xC3\xE2\xB7\xC2\xC0\xDA\xB7\xE1 ? (??.OUT)" +
    std::string(11, ' ');

// The stop line when no console line is pending.
inline const std::string STOP_LINE = "Stop - Program terminated.\r\n";
// The stop after a pending line: the CR LF that ends the line, the stop
// line, and the CR LF that Exit gives the line left pending.
inline const std::string STOP_AFTER_PENDING_LINE =
    "\r\nStop - Program terminated.\r\n\r\n";

// Three empty records, the six start texts, two empty records. The first
// empty record starts the run and shows nothing; each later record advances
// a line.
std::string startBanner();

// Two empty records, the five closing texts, two empty records, after the
// progress line.
std::string closingBanner();

// The start banner and the first prompt on the line after it.
std::string startAndFirstPrompt();

// Standard output up to the second answer: the start banner, the first
// prompt, and the second prompt where the first answer's echo left the
// cursor.
std::string consoleStart();

// A progress line: `stationName40` is the 40 bytes of the station name as
// read. The first progress line of a run comes right after the second
// answer, so without a line advance in front.
std::string progressLine(std::string_view stationName40);

// One progress line per complete station block, the later ones each after a
// line advance.
std::string progressLines(const std::vector<std::string>& stationNames40);

// The closing banner after a progress line, and the stop.
std::string closingAndStop();

// Standard output of a complete run: the console start, the progress lines,
// the closing banner and the stop.
std::string completeRunOutput(const std::vector<std::string>& stationNames40);

// The file-name fallback at the console for `unit`: written outside the
// records, so nothing is pending after it.
std::string fallbackPrompt(int unit);

// ---------------------------------------------------------------------------
// Standard error.

// A failure stop: `number` with its letter (F6416), `statement` OPEN, READ
// or WRITE, `name` the file's name as opened (CON for the console).
std::string runTimeError(std::string_view number, std::string_view statement,
                         std::string_view name, std::string_view message);

// The floating-point failure: `number` M6101, M6103 or M6104.
std::string mathError(std::string_view number, std::string_view what);

// Input the run can't use, read from line `line` of the file `name`.
std::string inputError(std::string_view name, long line,
                       std::string_view message);

// Standard input ends where the console is read.
inline const std::string END_OF_CONSOLE_INPUT =
    "\r\nrun-time error F6501: READ(CON)\r\n- end of file encountered\r\n";

}  // namespace kajiyama::testing
