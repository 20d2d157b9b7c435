// The console through Utf8TerminalStreams, in-process: the record rules
// (control bytes, pending and held-open lines) give the same bytes as on
// any console, and only the EUC-KR pairs that reach standard output change.
#include "records/terminal_streams.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "records/layout.h"
#include "records/run_end.h"
#include "records/statement.h"
#include "records/units.h"
#include "support/in_process.h"
#include "support/program_run.h"

namespace kajiyama::records {
namespace {

constexpr Layout LINE = layout("(A)");
constexpr Layout PROMPT = layout("(A,\\)");

struct Shown {
  std::string output;
  std::string error;
  int status = -1;
};

// Runs `body` on a record layer whose console goes through
// Utf8TerminalStreams to captured streams with `input` as standard input.
Shown onUtf8Terminal(std::string input, const testing::Body& body) {
  CapturedStreams captured{std::move(input)};
  Shown shown;
  {
    Utf8TerminalStreams terminal(captured);
    shown.status = testing::runOnStreams(terminal, {}, body);
  }
  shown.output = captured.output;
  shown.error = captured.error;
  return shown;
}

void show(RecordUnits& units, std::string_view record) {
  writeUnit(units, CONSOLE_UNIT, LINE, {text(record)});
}

TEST(Utf8Terminal, ControlBytesAndLineEndsAsOnAnyConsole) {
  struct Case {
    std::vector<std::string> records;
    std::string expected;
    std::string_view what;
  };
  // 입 C0 D4, 력 B7 C2
  const Case cases[] = {
      {{"", " \xC0\xD4", "0\xB7\xC2"},
       "\r\n입\r\n\r\n력\r\n",
       "empty record, blank, 0"},
      {{"1\xC0\xD4"}, "\r\n\f\b \r입\r\n", "1: form feed in front"},
      {{" \xC0\xD4\xB7\xC2", "+\xB7\xC2"},
       "입력\r력\r\n",
       "+: back to the start"},
      {{"\xC0\xD4\xB7\xC2"},
       "韜\xC2\r\n",
       "a lead byte as control byte is not shown; D4 B7 (韜) then pairs and "
       "the lone C2 goes out as it is"},
  };
  for (const Case& c : cases) {
    const Shown run = onUtf8Terminal("", [&](RecordUnits& units) {
      for (const std::string& record : c.records) show(units, record);
    });
    EXPECT_EQ(run.output, c.expected) << c.what;
    EXPECT_EQ(run.status, EXIT_NORMAL) << c.what;
  }
}

TEST(Utf8Terminal, ALineHeldOpenTakesTheNextRecordWhole) {
  // The prompt's last byte and the next record's first byte make one pair.
  const Shown run = onUtf8Terminal("", [](RecordUnits& units) {
    writeUnit(units, CONSOLE_UNIT, PROMPT, {text(std::string_view(" A\xC0"))});
    show(units,
         "\xD4"
         "B");
  });
  EXPECT_EQ(run.output, "A입B\r\n");
}

TEST(Utf8Terminal, AnswersAreUsedAsTyped) {
  // The answer is EUC-KR; the run writes it back to the console, which
  // shows it converted, while the record read holds the bytes as typed.
  Text80 answer{};
  const Shown run = onUtf8Terminal("\xC0\xD4\n", [&](RecordUnits& units) {
    writeUnit(units, CONSOLE_UNIT, PROMPT,
              {text(std::string_view(" \xB7\xC2? "))});
    readUnit(units, CONSOLE_UNIT, LINE, {text(answer)});
    show(units, std::string(" ") + std::string(answer.data(), 2));
  });
  EXPECT_EQ(std::string(answer.data(), 3), "\xC0\xD4 ");
  EXPECT_EQ(run.output, "력? 입\r\n");
}

TEST(Utf8Terminal, AHeldLeadByteComesOutBeforeAReadAndBeforeStandardError) {
  // A prompt ending in a lead byte: the byte waits for a second byte that
  // never comes, and is shown as it is when the console is read.
  const Shown read = onUtf8Terminal("A\n", [](RecordUnits& units) {
    Text80 answer{};
    writeUnit(units, CONSOLE_UNIT, PROMPT, {text(std::string_view(" X\xC0"))});
    readUnit(units, CONSOLE_UNIT, LINE, {text(answer)});
  });
  EXPECT_EQ(read.output, "X\xC0");

  testing::TempDir dir;  // no A.DAT in it
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  const Shown failed = onUtf8Terminal("", [](RecordUnits& units) {
    writeUnit(units, CONSOLE_UNIT, PROMPT, {text(std::string_view(" X\xC0"))});
    openUnit(units, 5, "A.DAT", OpenStatus::kOld);
  });
  EXPECT_EQ(failed.output, "X\xC0\r\n");
  EXPECT_EQ(failed.error,
            "\r\nrun-time error F6416: OPEN(A.DAT)\r\n- file not found\r\n");
  EXPECT_EQ(failed.status, EXIT_FAILURE_STOP);
  std::filesystem::current_path(previous);
}

}  // namespace
}  // namespace kajiyama::records
