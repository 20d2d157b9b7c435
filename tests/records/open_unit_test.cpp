// Opening files on units: names and their fallback, status old and unknown,
// the cut of a file at its first write, units used one way, the same file
// on two units, and the limit of 20 file units.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "records/items.h"
#include "records/layout.h"
#include "records/run_end.h"
#include "records/statement.h"
#include "records/units.h"
#include "support/expected_console.h"
#include "support/in_process.h"
#include "support/program_run.h"

namespace kajiyama::records {
namespace {

using testing::END_OF_CONSOLE_INPUT;
using testing::fallbackPrompt;
using testing::runTimeError;
using testing::TempDir;

// With no width, A takes the length of its item: up to 80 bytes of a record for a Text80, and the
// bytes of the text given for a write.
constexpr Layout LINE = layout("(A)");

using OpenRun = testing::InProcessRun;

// Runs `body` with `input` as standard input and `arguments` as the
// command line, then ends the run through Exit unless `body` ended it.
OpenRun run(std::string input, std::vector<std::string> arguments,
            const testing::Body& body) {
  // A failure stop inside `body` comes back as the status and error text of the result, so a test
  // can check it like a normal end.
  return testing::runOnRecordLayer(std::move(input), std::move(arguments),
                                   body);
}

TEST(OpenUnit, NameIsTrimmedOfBlanks) {
  TempDir dir;
  dir.write("IN.DAT", "DATA\n");
  Text80 item{};
  const OpenRun result = run("", {}, [&](RecordUnits& units) {
    // Status old makes the test strict: a name kept with its blanks would name no existing file
    // and end the run with a failure.
    openUnit(units, 5, "   " + dir.file("IN.DAT") + "     ", OpenStatus::kOld);
    readUnit(units, 5, LINE, {text(item)});
  });
  EXPECT_EQ(result.status, EXIT_NORMAL) << result.error;
  EXPECT_EQ(std::string(item.data(), 4), "DATA");
}

TEST(OpenUnit, MissingFileWithStatusOldIsF6416WithTheTrimmedName) {
  TempDir dir;
  // The second name lies in a directory that does not exist. It must end in the same failure as a
  // file missing from a directory that does.
  const std::string names[] = {dir.file("NOPE.DAT"),
                               dir.file("NODIR/NOPE.DAT")};
  for (const std::string& name : names) {
    const OpenRun result = run("", {}, [&](RecordUnits& units) {
      openUnit(units, 5, "  " + name + "  ", OpenStatus::kOld);
    });
    EXPECT_EQ(result.error,
              runTimeError("F6416", "OPEN", name, "file not found"));
    EXPECT_EQ(result.status, EXIT_FAILURE_STOP);
    EXPECT_EQ(result.output, "");
  }
  // A failed open with status old must leave no new file behind.
  EXPECT_FALSE(dir.exists("NOPE.DAT"));
}

TEST(OpenUnit, StatusUnknownCreatesAFileThatStaysEmptyUntilWritten) {
  TempDir dir;
  const OpenRun result = run("", {}, [&](RecordUnits& units) {
    openUnit(units, 6, dir.file("R.OUT"), OpenStatus::kUnknown);
  });
  EXPECT_EQ(result.status, EXIT_NORMAL) << result.error;
  ASSERT_TRUE(dir.exists("R.OUT"));
  EXPECT_EQ(dir.read("R.OUT"), "");
}

TEST(OpenUnit, FirstWriteCutsAnExistingReport) {
  TempDir dir;
  dir.write("R.OUT", std::string(500, 'o'));
  const OpenRun result = run("", {}, [&](RecordUnits& units) {
    openUnit(units, 6, dir.file("R.OUT"), OpenStatus::kUnknown);
    // The ten bytes and CR LF make 12. The old report has 500, so a write that replaced bytes
    // without cutting would leave 488 of them behind.
    writeUnit(units, 6, LINE, {text(std::string_view("0123456789"))});
  });
  EXPECT_EQ(result.status, EXIT_NORMAL) << result.error;
  EXPECT_EQ(dir.read("R.OUT"), "0123456789\r\n");  // 12 bytes
}

TEST(OpenUnit, ReportNeverWrittenKeepsItsBytes) {
  TempDir dir;
  const std::string old = "OLD REPORT\r\n" + std::string(500, 'o');
  dir.write("R.OUT", old);
  const OpenRun result = run("", {}, [&](RecordUnits& units) {
    // The run ends without a write. The cut belongs to the first write and not to the open, so the
    // old bytes must stand.
    openUnit(units, 6, dir.file("R.OUT"), OpenStatus::kUnknown);
  });
  EXPECT_EQ(result.status, EXIT_NORMAL) << result.error;
  EXPECT_EQ(dir.read("R.OUT"), old);
}

TEST(OpenUnit, FirstWriteAfterReadsCutsAtThePointReached) {
  TempDir dir;
  dir.write("IO.DAT", "AAA\nBBB\nCCC\n");
  Text80 item{};
  const OpenRun result = run("", {}, [&](RecordUnits& units) {
    openUnit(units, 5, dir.file("IO.DAT"), OpenStatus::kOld);
    // One record read leaves the unit after "AAA\n", at offset 4. The write cuts there, so BBB and
    // CCC go and X becomes the second record. The place follows from the records taken, not from
    // how much of the file was fetched: its 12 bytes fit into one read block.
    readUnit(units, 5, LINE, {text(item)});
    writeUnit(units, 5, LINE, {text(std::string_view("X"))});
  });
  EXPECT_EQ(result.status, EXIT_NORMAL) << result.error;
  EXPECT_EQ(dir.read("IO.DAT"), "AAA\nX\r\n");
}

TEST(OpenUnit, UnitUsedOneWayRefusesTheOtherAndKeepsItsFile) {
  struct Case {
    const char* name;
    UnitUse use;
    OpenStatus status;
    bool write;  // else read
    const char* number;
    const char* statement;
    const char* message;
  };
  const Case cases[] = {
      {"only read, then written", UnitUse::kReadOnly, OpenStatus::kOld, true,
       "F6421", "WRITE", "file read-only or locked against writing"},
      {"only written, then read", UnitUse::kWriteOnly, OpenStatus::kUnknown,
       false, "F6500", "READ", "file not open for reading or file locked"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string name = dir.file("IO.DAT");
    dir.write("IO.DAT", "AAA\nBBB\n");
    Text80 item{};
    const OpenRun result = run("", {}, [&](RecordUnits& units) {
      // The open succeeds with either use; the failure belongs to the statement that follows,
      // which is why the expected text names WRITE or READ and not OPEN.
      openUnit(units, 5, name, c.status, c.use);
      if (c.write) {
        writeUnit(units, 5, LINE, {text(std::string_view("X"))});
      } else {
        readUnit(units, 5, LINE, {text(item)});
      }
    });
    EXPECT_EQ(result.error,
              runTimeError(c.number, c.statement, name, c.message));
    EXPECT_EQ(result.status, EXIT_FAILURE_STOP);
    // The refused write must not have cut the file, nor may opening it for writing alone have
    // touched it.
    EXPECT_EQ(dir.read("IO.DAT"), "AAA\nBBB\n");
  }
}

// Read to its end, the file is not cut: the first record written follows
// the last one read.
TEST(OpenUnit, FirstWriteAfterTheLastRecordReadFollowsIt) {
  TempDir dir;
  dir.write("IO.DAT", "AAA\nBBB\n");
  Text80 item{};
  const OpenRun result = run("", {}, [&](RecordUnits& units) {
    openUnit(units, 5, dir.file("IO.DAT"), OpenStatus::kOld);
    readUnit(units, 5, LINE, {text(item)});
    readUnit(units, 5, LINE, {text(item)});
    // The two reads took the 8 bytes of the file, so the cut at the point reached removes nothing
    // and X starts at offset 8.
    writeUnit(units, 5, LINE, {text(std::string_view("X"))});
  });
  EXPECT_EQ(result.status, EXIT_NORMAL) << result.error;
  EXPECT_EQ(dir.read("IO.DAT"), "AAA\nBBB\nX\r\n");
}

TEST(OpenUnit, SameFileOnTwoUnitsIsF6413WhateverItsSpelling) {
  TempDir dir;
  const std::string input = dir.file("A.DAT");
  dir.write("A.DAT", "DATA\n");
  std::vector<std::string> spellings = {
      input,
      "  " + input,
      dir.path() + "/./A.DAT",
      dir.path() + "//A.DAT",
      dir.file("HARD.DAT"),
  };
  // A hard link is a second, equal name for the same file. No tidying of the path turns HARD.DAT
  // into A.DAT, so this spelling is caught only by comparing the files themselves.
  std::filesystem::create_hard_link(input, dir.file("HARD.DAT"));
#ifndef _WIN32
  // A symbolic link needs a privilege on Windows.
  std::filesystem::create_symlink(input, dir.file("SYM.DAT"));
  spellings.push_back(dir.file("SYM.DAT"));
#else
  // Letters in either case and either slash.
  spellings.push_back(dir.path() + "\\a.dat");
#endif
  for (const std::string& spelling : spellings) {
    // A failure stop ends the run, so each spelling gets a run of its own with no unit connected
    // yet.
    const OpenRun result = run("", {}, [&](RecordUnits& units) {
      openUnit(units, 5, input, OpenStatus::kOld);
      openUnit(units, 6, spelling, OpenStatus::kUnknown);
    });
    // The message shows the name as spelled, without leading blanks but not resolved to the first
    // file: for two blanks and the path `first` is 2, for the other spellings 0.
    const std::size_t first = spelling.find_first_not_of(' ');
    EXPECT_EQ(result.error,
              runTimeError("F6413", "OPEN", spelling.substr(first),
                           "file already connected to a different unit"))
        << spelling;
    EXPECT_EQ(result.status, EXIT_FAILURE_STOP);
  }
  EXPECT_EQ(dir.read("A.DAT"), "DATA\n");
}

TEST(OpenUnit, BlankNamesTakeTheArgumentsThenAskAtTheConsole) {
  TempDir dir;
  // The third blank name is asked for; blank answers ask again.
  const std::string input = "\n   \n" + dir.file("THREE") + "\n";
  const OpenRun result =
      run(input, {dir.file("ONE"), "  " + dir.file("TWO") + " "},
          [&](RecordUnits& units) {
            // The arguments serve blank names in order: ONE goes to unit 5 and TWO, trimmed, to
            // unit 6. None is left for unit 12, so that name comes from the console.
            openUnit(units, 5, "", OpenStatus::kUnknown);
            openUnit(units, 6, std::string(80, ' '), OpenStatus::kUnknown);
            openUnit(units, 12, " ", OpenStatus::kUnknown);
          });
  EXPECT_EQ(result.status, EXIT_NORMAL) << result.error;
  const std::string ask = fallbackPrompt(12);
  // Three prompts for three lines of input: the empty one and the one of blanks are refused, the
  // third names the file.
  EXPECT_EQ(result.output, ask + ask + ask);
  EXPECT_TRUE(dir.exists("ONE"));
  EXPECT_TRUE(dir.exists("TWO"));
  EXPECT_TRUE(dir.exists("THREE"));
}

TEST(OpenUnit, ConsoleFallbackEndsAPendingLineOnce) {
  TempDir dir;
  const OpenRun result =
      run("\n" + dir.file("R.OUT") + "\n", {}, [&](RecordUnits& units) {
        writeUnit(units, CONSOLE_UNIT, LINE,
                  {text(std::string_view(" BANNER"))});
        openUnit(units, 5, "", OpenStatus::kUnknown);
      });
  EXPECT_EQ(result.status, EXIT_NORMAL) << result.error;
  const std::string ask = fallbackPrompt(5);
  // The blank in front of BANNER does not reach the output. The line end after it comes once,
  // before the first prompt; the second prompt is due to the empty input line.
  EXPECT_EQ(result.output, "BANNER\r\n" + ask + ask);
  EXPECT_TRUE(dir.exists("R.OUT"));
}

TEST(OpenUnit, ArgumentsAndTypedNamesAreUsedWhole) {
  TempDir dir;
  // Names whose first 80 (or 79) bytes name a file of the directory too.
  const std::string prefix = dir.path() + "/";
  // The counts below are unsigned, so a prefix longer than 79 bytes would wrap to a huge length.
  // Under 60, the names keep at least 20 letters of their own; a prefix of 40 bytes gives 40 N and
  // 39 T.
  ASSERT_LT(prefix.size(), 60u);
  const std::string name80 = prefix + std::string(80 - prefix.size(), 'N');
  const std::string name79 = prefix + std::string(79 - prefix.size(), 'T');
  testing::writeFile(name80, "OLD\n");
  testing::writeFile(name79, "OLD\n");
  // The argument goes to unit 5 and the typed line to unit 6. Their first 80 and 79 bytes name the
  // two files just written, so a name cut to such a length would write over one of them and fail
  // the last checks.
  const OpenRun result =
      run(name79 + "EXTRA\n", {name80 + "EXTRA"}, [&](RecordUnits& units) {
        openUnit(units, 5, "", OpenStatus::kUnknown);
        openUnit(units, 6, "", OpenStatus::kUnknown);
        writeUnit(units, 5, LINE, {text(std::string_view("FIVE"))});
        writeUnit(units, 6, LINE, {text(std::string_view("SIX"))});
      });
  EXPECT_EQ(result.status, EXIT_NORMAL) << result.error;
  EXPECT_EQ(testing::readFile(name80 + "EXTRA"), "FIVE\r\n");
  EXPECT_EQ(testing::readFile(name79 + "EXTRA"), "SIX\r\n");
  EXPECT_EQ(testing::readFile(name80), "OLD\n");
  EXPECT_EQ(testing::readFile(name79), "OLD\n");
}

TEST(OpenUnit, TypedNameLongerThanAConsoleLineIsF6407) {
  TempDir dir;
  const std::string prefix = dir.path() + "/";
  const std::string name130 = prefix + std::string(130 - prefix.size(), 'L');
  struct Case {
    std::string line;
    int status;
  };
  const Case cases[] = {
      {name130, EXIT_NORMAL},
      {name130 + "X", EXIT_FAILURE_STOP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.size());
    const OpenRun result = run(c.line + "\n", {}, [](RecordUnits& units) {
      openUnit(units, 5, "", OpenStatus::kUnknown);
    });
    // One prompt in either case: a line of 131 bytes ends the run and is not asked for again.
    EXPECT_EQ(result.output, fallbackPrompt(5));
    // The failure is one of reading the console, so it names READ and CON though the statement in
    // the test is an open.
    EXPECT_EQ(result.error, c.status == EXIT_NORMAL
                                ? ""
                                : runTimeError("F6407", "READ", "CON",
                                               "terminal buffer overflow"));
    EXPECT_EQ(result.status, c.status);
  }
  EXPECT_TRUE(dir.exists(name130.substr(prefix.size())));
  EXPECT_FALSE(dir.exists(name130.substr(prefix.size()) + "X"));
}

TEST(OpenUnit, EndOfInputAtTheFallbackPromptIsF6501) {
  const std::string inputs[] = {"", "\n", "   \n"};
  for (const std::string& input : inputs) {
    const OpenRun result = run(input, {}, [](RecordUnits& units) {
      openUnit(units, 5, "", OpenStatus::kOld);
    });
    const std::string ask = fallbackPrompt(5);
    // With no input the first prompt meets the end. A blank line is an answer that makes the unit
    // ask again, so there the end comes at the second prompt.
    EXPECT_EQ(result.output, input.empty() ? ask : ask + ask);
    EXPECT_EQ(result.error, END_OF_CONSOLE_INPUT);
    EXPECT_EQ(result.status, EXIT_FAILURE_STOP);
  }
}

TEST(OpenUnit, TwentyFileUnitsAtMost) {
  TempDir dir;
  const OpenRun result = run("", {}, [&](RecordUnits& units) {
    for (int unit = 1; unit <= MAX_FILE_UNITS; ++unit) {
      openUnit(units, unit, dir.file("F" + std::to_string(unit)),
               OpenStatus::kUnknown);
    }
    // The loop follows MAX_FILE_UNITS, but this unit number and the names F20 and F21 are written
    // out, so a new limit means changing them too.
    openUnit(units, 21, dir.file("F21"), OpenStatus::kUnknown);
  });
  EXPECT_EQ(result.error, runTimeError("F6418", "OPEN", dir.file("F21"),
                                       "too many units connected"));
  EXPECT_EQ(result.status, EXIT_FAILURE_STOP);
  EXPECT_TRUE(dir.exists("F20"));
}

}  // namespace
}  // namespace kajiyama::records
