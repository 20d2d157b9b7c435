// The console unit in-process: the control byte of each record, the pending
// line and the line held open after a prompt, console input through its
// 132-byte buffer, the stop line, and the floating-point failure stop.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "arithmetic/store_single.h"
#include "records/items.h"
#include "records/layout.h"
#include "records/run_end.h"
#include "records/statement.h"
#include "records/units.h"
#include "support/expected_console.h"
#include "support/in_process.h"
#include "support/printers.h"
#include "support/program_run.h"

namespace kajiyama::records {
namespace {

using testing::END_OF_CONSOLE_INPUT;
using testing::mathError;
using testing::padded;
using testing::STOP_LINE;
using testing::TempDir;
using testing::textOf;

constexpr Layout LINE = layout("(A)");
constexpr Layout PROMPT = layout("(A,\\)");

using ConsoleRun = testing::InProcessRun;

// Runs `body` as a run on captured streams with `input` as standard input,
// then ends the run through Exit with status 0 unless `body` ended it.
ConsoleRun onConsole(std::string input, const testing::Body& body) {
  return testing::runOnRecordLayer(std::move(input), body);
}

void show(RecordUnits& units, std::string_view record) {
  writeUnit(units, CONSOLE_UNIT, LINE, {text(record)});
}
void prompt(RecordUnits& units, std::string_view record) {
  writeUnit(units, CONSOLE_UNIT, PROMPT, {text(record)});
}
Text80 answer(RecordUnits& units) {
  Text80 bytes{};
  readUnit(units, CONSOLE_UNIT, LINE, {text(bytes)});
  return bytes;
}

struct ControlCase {
  std::vector<std::string> records;
  std::string expected;  // standard output, the Exit's CR LF included
  std::string_view shows;
};

TEST(ConsoleOutput, ControlByteSelectsWhatGoesInFront) {
  const ControlCase cases[] = {
      {{"", " A", "0B"},
       "\r\nA\r\n\r\nB\r\n",
       "empty record, blank, 0: CR LF, A, CR LF, CR LF, B"},
      {{" A"}, "A\r\n", "a blank at the start of the run: nothing in front"},
      {{"XA"}, "A\r\n", "any other byte works as a blank"},
      {{"0B"}, "\r\nB\r\n", "0 without a pending line: one CR LF"},
      {{"1B"}, "\r\n\f\b \rB\r\n", "1 at the start of the run"},
      {{" A", "1B"}, "A\r\n\f\b \rB\r\n", "1 after a pending line: the same"},
      {{"+B"}, "\rB\r\n", "+ at the start of the run"},
      {{" AAA", "+B"}, "AAA\rB\r\n", "+ returns to the start of the line"},
      {{"", ""}, "\r\n\r\n", "two empty records: one empty line, then Exit"},
      {{" " + std::string(299, 'x')},
       std::string(299, 'x') + "\r\n",
       "a record longer than the 132-byte buffer"},
  };
  for (const ControlCase& c : cases) {
    const ConsoleRun run = onConsole("", [&](RecordUnits& units) {
      for (const std::string& record : c.records) show(units, record);
    });
    EXPECT_EQ(run.output, c.expected) << c.shows;
    EXPECT_EQ(run.status, EXIT_NORMAL);
  }
}

TEST(ConsoleOutput, LineHeldOpenTakesTheNextRecordWhole) {
  // No read in between: the second record is written where the cursor
  // stands, its first byte included.
  const ConsoleRun run = onConsole("", [](RecordUnits& units) {
    prompt(units, " NAME? ");
    show(units, " MORE");
  });
  EXPECT_EQ(run.output, "NAME?  MORE\r\n");
}

struct DialogueCase {
  std::string input;
  bool promptFirst;  // a (A,\) prompt before the read, else a (A) record
  std::string expected;
  std::string_view shows;
};

TEST(ConsoleInput, ReadEndsAPendingLineUnlessItIsHeldOpen) {
  const DialogueCase cases[] = {
      // The answer is typed on the prompt's line; the next record starts
      // without a line advance.
      {"A.DAT\n", true, "NAME? NEXT", "held open"},
      // A line that is pending and not held open gets CR LF before the read.
      {"A.DAT\n", false, "NAME?\r\nNEXT", "pending"},
  };
  for (const DialogueCase& c : cases) {
    Text80 typed{};
    const ConsoleRun run = onConsole(c.input, [&](RecordUnits& units) {
      if (c.promptFirst) {
        prompt(units, " NAME? ");
      } else {
        show(units, " NAME?");
      }
      typed = answer(units);
      show(units, " NEXT");
    });
    EXPECT_EQ(run.output, c.expected + "\r\n") << c.shows;
    EXPECT_EQ(textOf(typed), padded("A.DAT", 80)) << c.shows;
  }
  // Nothing written before the read: nothing in front of it either.
  const ConsoleRun first = onConsole("A.DAT\n", [](RecordUnits& units) {
    answer(units);
    show(units, " NEXT");
  });
  EXPECT_EQ(first.output, "NEXT\r\n");
}

TEST(ConsoleInput, AnswersUpTo130BytesAreTakenAndCutByTheItem) {
  const std::string longest =
      "A.DAT" + std::string(75, ' ') + std::string(50, 'J');  // 130 bytes
  const std::string inputs[] = {longest + "\n", longest + "\r\n"};
  for (const std::string& input : inputs) {
    Text80 typed{};
    const ConsoleRun run =
        onConsole(input, [&](RecordUnits& units) { typed = answer(units); });
    EXPECT_EQ(run.status, EXIT_NORMAL) << run.error;
    EXPECT_EQ(textOf(typed), padded("A.DAT", 80));
  }
  // CR LF ends the line: the CR is not part of the answer.
  Text80 typed{};
  onConsole("B.DAT\r\nNEXT\r\n",
            [&](RecordUnits& units) { typed = answer(units); });
  EXPECT_EQ(textOf(typed), padded("B.DAT", 80));
}

TEST(ConsoleInput, LineOf131BytesIsTerminalBufferOverflow) {
  const std::string tooLong(131, 'J');
  const std::string inputs[] = {tooLong + "\n", tooLong + "\r\n",
                                std::string(500, 'J') + "\n"};
  for (const std::string& input : inputs) {
    const ConsoleRun run =
        onConsole(input, [](RecordUnits& units) { answer(units); });
    EXPECT_EQ(run.error,
              "\r\nrun-time error F6407: READ(CON)\r\n"
              "- terminal buffer overflow\r\n");
    EXPECT_EQ(run.status, EXIT_FAILURE_STOP);
  }
}

TEST(ConsoleInput, StandardInputIsLeftAfterTheLastByteUsed) {
  // Standard input is read ahead in blocks and set back at Exit, so the
  // rest is there for whoever reads it next.
  const std::string x130(130, 'X');
  struct Case {
    const char* name;
    std::string input;
    std::string rest;
  };
  const Case cases[] = {
      {"an answer", "A.DAT\nREST\n", "REST\n"},
      {"an answer with CR LF", "A.DAT\r\nREST\r\n", "REST\r\n"},
      {"130 bytes and CR LF", x130 + "\r\nREST\n", "REST\n"},
      {"Ctrl-Z, the end of the console's input", "\x1A\nREST\n", "REST\n"},
      // The overflow is known at the 131st byte; no more of the line is
      // read.
      {"131 bytes", x130 + "X\nREST\n", "\nREST\n"},
      // A CR as the 131st byte may begin CR LF: one byte more decides.
      {"130 bytes, CR and a byte", x130 + "\rY\nREST\n", "\nREST\n"},
      {"nothing", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CapturedStreams streams{c.input};
    testing::runOnStreams(streams, {},
                          [](RecordUnits& units) { answer(units); });
    EXPECT_EQ(streams.unreadInput(), c.rest);
  }
}

TEST(ConsoleInput, EndOfInputIsTheFailureStopF6501) {
  const std::string inputs[] = {
      "",               // standard input ends before the answer
      "A.DAT\x1A\n",    // a line ending in Ctrl-Z
      "A.DAT\x1A\r\n",  // the same with CR LF
      "\x1A\nA.DAT\n",  // Ctrl-Z alone: what follows is not read
  };
  for (const std::string& input : inputs) {
    const ConsoleRun run =
        onConsole(input, [](RecordUnits& units) { answer(units); });
    EXPECT_EQ(run.error, END_OF_CONSOLE_INPUT);
    EXPECT_EQ(run.status, EXIT_FAILURE_STOP);
    EXPECT_EQ(run.output, "");
  }
}

TEST(ConsoleInput, CtrlZInsideALineIsAnOrdinaryByte) {
  Text80 typed{};
  const ConsoleRun run = onConsole(
      "A\x1A"
      "B\n",
      [&](RecordUnits& units) { typed = answer(units); });
  EXPECT_EQ(run.status, EXIT_NORMAL) << run.error;
  EXPECT_EQ(textOf(typed), padded("A\x1A"
                                  "B",
                                  80));
}

struct StopCase {
  std::string input;
  std::vector<std::string> records;
  bool promptAndRead;
  std::string expected;
  std::string_view shows;
};

TEST(Stop, StopLineAndExit) {
  const StopCase cases[] = {
      {"", {}, false, STOP_LINE, "nothing shown before"},
      {"",
       {" A"},
       false,
       "A\r\n" + STOP_LINE + "\r\n",
       "a pending line: CR LF, stop text, CR LF, CR LF"},
      {"",
       {" A", " B"},
       false,
       "A\r\nB\r\n" + STOP_LINE + "\r\n",
       "after two records"},
      {"X\n",
       {},
       true,
       "NAME? " + STOP_LINE,
       "right after an answer the line is not pending"},
  };
  for (const StopCase& c : cases) {
    const ConsoleRun run = onConsole(c.input, [&](RecordUnits& units) {
      for (const std::string& record : c.records) show(units, record);
      if (c.promptAndRead) {
        prompt(units, " NAME? ");
        answer(units);
      }
      stopRun(units);
    });
    EXPECT_EQ(run.output, c.expected) << c.shows;
    EXPECT_EQ(run.error, "") << c.shows;
    EXPECT_EQ(run.status, EXIT_NORMAL) << c.shows;
  }
}

// Standard output and standard error in the order the bytes arrive.
class OrderedStreams final : public ConsoleStreams {
 public:
  std::size_t readInput(char*, std::size_t) override { return 0; }
  void writeOutput(std::string_view bytes) override {
    log += "<out>" + std::string(bytes);
  }
  void writeError(std::string_view bytes) override {
    log += "<err>" + std::string(bytes);
  }
  std::string log;
};

TEST(FailureStop, StandardOutputIsWrittenOutBeforeTheMessage) {
  OrderedStreams streams;
  const int status = testing::runOnStreams(streams, {}, [](RecordUnits& units) {
    show(units, " BANNER");
    failureStop(
        recordFailure(Failure::kFileNotFound, Statement::kOpen, "A.DAT"));
  });
  // The banner, then the message, then the Exit's CR LF for the line that
  // was still pending.
  EXPECT_EQ(streams.log,
            "<out>BANNER"
            "<err>\r\nrun-time error F6416: OPEN(A.DAT)\r\n- file not found\r\n"
            "<out>\r\n");
  EXPECT_EQ(status, EXIT_FAILURE_STOP);
}

// The threshold of overflow: 2^128 - 2^103, exactly halfway between FLT_MAX
// (2^128 - 2^104) and 2^128. The tie rounds to the even 2^128, which is
// beyond the single range; anything below it rounds to FLT_MAX. In the
// 64-bit significand the step just below 2^128 is 2^(127-63) = 2^64, so
// 0x1.fffffefffffffffep127 = 2^128 - 2^103 - 2^64 is the largest extended
// value that still stores as FLT_MAX.
static_assert(0x1.ffffffp127L - 0x1.fffffefffffffffep127L == 0x1p64L);
const Extended OVERFLOW_THRESHOLD{0x1.ffffffp127L};
const Extended BELOW_THRESHOLD{0x1.fffffefffffffffep127L};

struct FaultCase {
  Extended value;
  std::string_view code;
  std::string_view what;
  int status;
};

// The messages of failures that no input data file of this program can
// provoke end to end: an I field of 5 bytes never exceeds 2147483647, and
// the system's refusals need a process short of file descriptors or a
// write-only input file under an unprivileged user.
TEST(FailureStop, MessagesOfFailuresNoInputFileProvokes) {
  const struct {
    Failure failure;
    Statement statement;
    std::string_view text;
  } CASES[] = {
      {Failure::kIntegerOverflow, Statement::kRead,
       "\r\nrun-time error F6100: READ(A.DAT)\r\n"
       "- INTEGER overflow on input\r\n"},
      {Failure::kTooManyOpenFiles, Statement::kOpen,
       "\r\nrun-time error F6417: OPEN(A.DAT)\r\n- too many open files\r\n"},
      {Failure::kCannotRead, Statement::kRead,
       "\r\nrun-time error F6500: READ(A.DAT)\r\n"
       "- file not open for reading or file locked\r\n"},
  };
  for (const auto& c : CASES) {
    EXPECT_EQ(failureText(recordFailure(c.failure, c.statement, "A.DAT")),
              c.text);
  }
}

TEST(FloatingPointFailure, FaultAtTheStoreStopsTheRun) {
  const Extended infinity = std::numeric_limits<Extended>::infinity();
  const FaultCase cases[] = {
      {std::numeric_limits<Extended>::quiet_NaN(), "M6101", "invalid", 129},
      {-std::numeric_limits<Extended>::quiet_NaN(), "M6101", "invalid", 129},
      {infinity, "M6103", "divide by 0", 131},
      {-infinity, "M6103", "divide by 0", 131},
      {OVERFLOW_THRESHOLD, "M6104", "overflow", 132},
      {-OVERFLOW_THRESHOLD, "M6104", "overflow", 132},
      {Extended{0x1p128L}, "M6104", "overflow", 132},
      {Extended{0x1p200L}, "M6104", "overflow", 132},
      {std::numeric_limits<Extended>::max(), "M6104", "overflow", 132},
  };
  for (const FaultCase& c : cases) {
    bool stored = false;
    const ConsoleRun run = onConsole("", [&](RecordUnits&) {
      storeSingle(c.value);
      stored = true;
    });
    EXPECT_FALSE(stored) << c.code;
    EXPECT_EQ(run.error, mathError(c.code, c.what));
    EXPECT_EQ(run.status, c.status) << c.code;
    EXPECT_EQ(run.output, "");
  }
}

TEST(FloatingPointFailure, ValuesBelowTheThresholdStore) {
  const ConsoleRun run = onConsole("", [](RecordUnits&) {
    EXPECT_EQ(storeSingle(BELOW_THRESHOLD), FLT_MAX);
    EXPECT_EQ(storeSingle(-BELOW_THRESHOLD), -FLT_MAX);
    EXPECT_EQ(storeSingle(static_cast<Extended>(FLT_MAX)), FLT_MAX);
    // Underflow gives the ordinary IEEE results and does not stop the run.
    EXPECT_EQ(storeSingle(Extended{0x1p-149L}),
              std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(storeSingle(Extended{0x1p-151L}), 0.0f);
    EXPECT_TRUE(std::signbit(storeSingle(Extended{-0x1p-200L})));
    // Round to nearest, ties to even, at the store.
    EXPECT_EQ(storeSingle(Extended{1.0L + 0x1p-24L}), 1.0f);
    EXPECT_EQ(storeSingle(Extended{1.0L + 0x1p-24L + 0x1p-60L}),
              1.0f + 0x1p-23f);
  });
  EXPECT_EQ(run.status, EXIT_NORMAL) << run.error;
  EXPECT_EQ(run.error, "");
}

TEST(FloatingPointFailure, ReportKeepsEveryRecordBeforeTheFault) {
  TempDir dir;
  bool after = false;
  const ConsoleRun run = onConsole("", [&](RecordUnits& units) {
    openUnit(units, 6, dir.file("R.OUT"), OpenStatus::kUnknown);
    writeUnit(units, 6, LINE, {text(std::string_view("BEFORE"))});
    volatile float zero = 0.0f;
    const Extended area{zero};
    // A division by a zero watershed area.
    storeSingle(Extended{100.0f} / area);
    after = true;
    writeUnit(units, 6, LINE, {text(std::string_view("AFTER"))});
  });
  EXPECT_FALSE(after);
  EXPECT_EQ(run.status, EXIT_DIVIDE_BY_ZERO);
  EXPECT_EQ(run.error,
            "\r\nrun-time error M6103: MATH\r\n"
            "- floating-point error: divide by 0\r\n");
  EXPECT_EQ(dir.read("R.OUT"), "BEFORE\r\n");
}

}  // namespace
}  // namespace kajiyama::records
