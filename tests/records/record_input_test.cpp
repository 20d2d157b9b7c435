// Reading records from a file: what readUnit puts into its items, where a
// record ends, the end of the file with and without the caller taking it,
// and the read failures with the unit's file name.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "records/items.h"
#include "records/layout.h"
#include "records/run_end.h"
#include "records/statement.h"
#include "records/units.h"
#include "support/expected_bytes.h"
#include "support/expected_console.h"
#include "support/in_process.h"
#include "support/program_run.h"

namespace kajiyama::records {
namespace {

using testing::padded;
using testing::runTimeError;
using testing::TempDir;
using testing::textOf;

constexpr int INPUT = 5;

using InputRun = testing::InProcessRun;

// Writes `bytes` as the input data file, connects it to unit 5 with status
// old, runs `reads(fileName)` and ends the run.
InputRun readFrom(
    std::string_view bytes,
    const std::function<void(RecordUnits&, const std::string&)>& reads) {
  TempDir dir;
  dir.write("IN.DAT", bytes);
  const std::string name = dir.file("IN.DAT");
  return testing::runOnRecordLayer("", [&](RecordUnits& units) {
    openUnit(units, INPUT, name, OpenStatus::kOld);
    reads(units, name);
  });
}

// Items start out as x bytes, which differ from the blanks a read fills in, so a byte the read
// left alone shows up in the comparison.
Text80 filled(char byte) {
  Text80 bytes{};
  bytes.fill(byte);
  return bytes;
}

// 10 + 5 + 12 * 6 = 87 columns; the first month begins in column 16.
constexpr Layout YEAR_ROW = layout("(10X,A5,12F6.1)");
constexpr Layout LINE = layout("(A)");
constexpr Layout LABEL = layout("(A5)");
constexpr Layout NUMBER = layout("(I5)");
constexpr Layout MIXED = layout("(A5,I5,F6.1)");
constexpr Layout AREA = layout("(I5,F6.1)");
constexpr Layout TWO_REALS = layout("(F6.1,F6.1)");
// The slash ends the record, so one read under this layout takes its second number from the next
// record.
constexpr Layout TWO_RECORDS = layout("(I5,/,I5)");

TEST(RecordInput, ShortYearRowGivesItsLabelMonthOneAndZeros) {
  // 20 bytes: ten bytes that 10X skips, the label, month 1 without a point.
  Text80 label = filled('x');
  std::array<float, 12> months{};
  months.fill(99.0f);
  const InputRun run =
      readFrom("ABCDEFGHIJY1990  125\n", [&](RecordUnits& units, auto&) {
        // Month 1 is given five of its six columns before the record ends: "  125" without a point
        // has one implied decimal and gives 12.5. The eleven fields after it find nothing and
        // become 0, in place of the 99 put in beforehand.
        readUnit(units, INPUT, YEAR_ROW, {text(label), reals(months)});
      });
  EXPECT_EQ(run.status, EXIT_NORMAL) << run.error;
  EXPECT_EQ(textOf(label), padded("Y1990", 80));
  EXPECT_EQ(months[0], 12.5f);
  for (int m = 1; m < 12; ++m) EXPECT_EQ(months[m], 0.0f) << "month " << m + 1;
}

TEST(RecordInput, FullYearRowGivesTwelveMonths) {
  Text80 label = filled('x');
  std::array<float, 12> months{};
  const InputRun run = readFrom(
      "          1990   12.5  30.0  45.5  80.0 120.0 250.0 400.0 300.0 150.0"
      "  60.0  35.0  20.0\n",
      [&](RecordUnits& units, auto&) {
        readUnit(units, INPUT, YEAR_ROW, {text(label), reals(months)});
      });
  EXPECT_EQ(run.status, EXIT_NORMAL) << run.error;
  // Columns 11 to 15 hold 1990 and one blank, and the first month starts right after. A written
  // point overrides the implied decimal, so "  12.5" is 12.5 and not 1.25.
  EXPECT_EQ(textOf(label), padded("1990 ", 80));
  const std::array<float, 12> expected = {12.5f,  30.0f,  45.5f,  80.0f,
                                          120.0f, 250.0f, 400.0f, 300.0f,
                                          150.0f, 60.0f,  35.0f,  20.0f};
  EXPECT_EQ(months, expected);
}

struct TextReadCase {
  std::string_view layout;
  std::string record;    // the whole file
  std::string expected;  // the 80-byte item after the first read
  // Shows where the first read left the file: at the start of the following record, however little
  // of its own record it used.
  std::string next;      // the item after a second (A) read; "" for none
  std::string_view shows;
};

TEST(RecordInput, TextFieldsTakeTheirBytesAndFillWithBlanks) {
  // The alphabet repeats every 26 bytes, so a field taken a few bytes too early or too late gives
  // different text. That is how (A85) shows that it keeps the last 80 of its 85 bytes, as the
  // width exceeds the item by 5.
  const std::string letters80 = [] {
    std::string bytes;
    for (int i = 0; i < 80; ++i) bytes += static_cast<char>('a' + i % 26);
    return bytes;
  }();
  const TextReadCase cases[] = {
      {"(A80)", letters80 + std::string(20, 'Z') + "\nNEXT\n", letters80,
       padded("NEXT", 80),
       "A80 of 100 bytes: 80 taken, 20 skipped with the LF"},
      {"(A)", letters80 + "XYZ\nNEXT\n", letters80, padded("NEXT", 80),
       "A takes the item's length"},
      {"(A5)", "ABCDEFGH\n", padded("ABCDE", 80), "", "A5: 5 bytes, 75 blanks"},
      {"(A5)", "ABC\n", padded("ABC", 80), "", "record ends after 3 bytes"},
      {"(A85)", "12345" + letters80 + "\n", letters80, "",
       "A85 into 80 bytes skips the first 5"},
      {"(A85)", "123\n", padded("", 80), "",
       "skipping stops at the record end"},
      {"(A5)", "\nNEXT\n", padded("", 80), padded("NEXT", 80),
       "an empty line is a record"},
      {"(A5)", "AB\r\nCD\r\n", padded("AB", 80), padded("CD", 80),
       "a CR LF line end: the field stops at the CR"},
      {"(A5)", "A\rB\n", padded("A", 80), "", "a field stops at a CR"},
      {"(A5)", "AB\x1A\n", padded("AB\x1A", 80), "",
       "Ctrl-Z is an ordinary byte in a file"},
      {"(3X,A2)", "ABCDEFG\n", padded("DE", 80), "", "3X skips 3 bytes"},
  };
  for (const TextReadCase& c : cases) {
    const LayoutParse parse = parseLayout(c.layout);
    ASSERT_TRUE(parse.error.empty()) << c.layout;
    Text80 item = filled('x');
    Text80 next = filled('x');
    const InputRun run = readFrom(c.record, [&](RecordUnits& units, auto&) {
      readUnit(units, INPUT, parse.layout, {text(item)});
      if (!c.next.empty()) readUnit(units, INPUT, LINE, {text(next)});
    });
    EXPECT_EQ(run.status, EXIT_NORMAL) << c.shows << ": " << run.error;
    EXPECT_EQ(textOf(item), c.expected) << c.shows;
    if (!c.next.empty()) {
      EXPECT_EQ(textOf(next), c.next) << c.shows;
    }
  }
}

TEST(RecordInput, ShortRecordLeavesTextBlankAndNumbersZero) {
  Text80 label = filled('x');
  int32_t number = 7;
  float value = 9.5f;
  const InputRun run = readFrom("AB\n", [&](RecordUnits& units, auto&) {
    // The label takes the two bytes there are; the number and the real start at the record's end
    // and get 0. Their old values 7 and 9.5 must not survive, since a short record stores zeros
    // rather than leaving items alone.
    readUnit(units, INPUT, MIXED, {text(label), integer(number), real(value)});
  });
  EXPECT_EQ(run.status, EXIT_NORMAL) << run.error;
  EXPECT_EQ(textOf(label), padded("AB", 80));
  EXPECT_EQ(number, 0);
  EXPECT_EQ(value, 0.0f);
}

struct NumberReadCase {
  std::string record;
  int32_t first;
  float second;
  std::string_view shows;
};

TEST(RecordInput, NumericFieldsEndAtLineEndsAndCommas) {
  const NumberReadCase cases[] = {
      {"    1  12.5\n", 1, 12.5f, "LF line end"},
      {"    1  12.5\r\n", 1, 12.5f, "CR LF line end"},
      {"    1  12.5", 1, 12.5f, "last line without LF"},
      {"   12\r\n", 12, 0.0f, "the F field meets the CR"},
      {"  1\r2  12.5\n", 1, 0.0f, "a CR ends the I field; the F field too"},
      {"1,  125\n", 1, 12.5f, "a comma ends the I field and is taken"},
      {"    1  12,3\n", 1, 1.2f, "a comma ends the F field after 1.2"},
      {"\n", 0, 0.0f, "an empty record"},
  };
  for (const NumberReadCase& c : cases) {
    int32_t first = -1;
    float second = -1.0f;
    const InputRun run = readFrom(c.record, [&](RecordUnits& units, auto&) {
      readUnit(units, INPUT, AREA, {integer(first), real(second)});
    });
    EXPECT_EQ(run.status, EXIT_NORMAL) << c.shows << ": " << run.error;
    EXPECT_EQ(first, c.first) << c.shows;
    EXPECT_EQ(second, c.second) << c.shows;
  }
}

TEST(RecordInput, CommaLetsTheNextFieldStartRightAfterIt) {
  // The six bytes "  12,3" under F6.1: 1.2, and the next field starts at
  // the 3, which it reads as 0.3.
  float first = -1.0f;
  float second = -1.0f;
  const InputRun run = readFrom("  12,3\n", [&](RecordUnits& units, auto&) {
    // The first field takes five bytes, the comma included, though its width is six. The second
    // has a single byte left before the LF.
    readUnit(units, INPUT, TWO_REALS, {real(first), real(second)});
  });
  EXPECT_EQ(run.status, EXIT_NORMAL) << run.error;
  EXPECT_EQ(first, 1.2f);
  EXPECT_EQ(second, 0.3f);
}

TEST(RecordInput, LastLineWithoutLineEndIsARecordAndThenTheFileEnds) {
  Text80 first = filled('x');
  Text80 last = filled('x');
  ReadResult lastResult = ReadResult::kEndOfFile;
  ReadResult endResult = ReadResult::kNormal;
  const InputRun run = readFrom("FIRST\nLAST", [&](RecordUnits& units, auto&) {
    readUnit(units, INPUT, LABEL, {text(first)});
    // The last argument hands the end of the file to the caller as a result; without it the end is
    // a failure stop.
    lastResult = readUnit(units, INPUT, LABEL, {text(last)}, true);
    endResult = readUnit(units, INPUT, LABEL, {text(last)}, true);
  });
  EXPECT_EQ(run.status, EXIT_NORMAL) << run.error;
  EXPECT_EQ(textOf(first), padded("FIRST", 80));
  EXPECT_EQ(lastResult, ReadResult::kNormal);
  EXPECT_EQ(endResult, ReadResult::kEndOfFile);
  EXPECT_EQ(textOf(last), padded("LAST", 80));  // unchanged by the end
  EXPECT_EQ(run.error, "");
}

TEST(RecordInput, EndOfFileTakenByTheCallerKeepsWhatWasReadSoFar) {
  // (I5,/,I5) with one record: the first item gets its value, the second
  // keeps its old one.
  int32_t first = -1;
  int32_t second = -1;
  ReadResult result = ReadResult::kNormal;
  const InputRun run = readFrom("   12\n", [&](RecordUnits& units, auto&) {
    // The 12 is stored before the slash asks for a second record. The end found there is returned
    // without undoing the first item, so a caller that takes the end may hold a mix of new and old
    // values.
    result = readUnit(units, INPUT, TWO_RECORDS,
                      {integer(first), integer(second)}, true);
  });
  EXPECT_EQ(run.status, EXIT_NORMAL) << run.error;
  EXPECT_EQ(result, ReadResult::kEndOfFile);
  EXPECT_EQ(first, 12);
  EXPECT_EQ(second, -1);
}

TEST(RecordInput, EndOfFileNotTakenIsTheFailureStopF6501) {
  // ONLY with and without its LF must behave alike: a last LF closes its record and begins no
  // empty one after it.
  const std::string files[] = {"", "ONLY\n", "ONLY"};
  for (const std::string& file : files) {
    Text80 item = filled('x');
    std::string fileName;
    // Counts the reads that returned. A failure stop leaves `reads` at once, so the increment
    // after the failing read does not run: 0 for the empty file, 1 for the others.
    int readsDone = 0;
    const InputRun run =
        readFrom(file, [&](RecordUnits& units, const std::string& name) {
          fileName = name;
          if (!file.empty()) {
            readUnit(units, INPUT, LABEL, {text(item)});
            ++readsDone;
          }
          readUnit(units, INPUT, LABEL, {text(item)});
          ++readsDone;
        });
    EXPECT_EQ(run.error, runTimeError("F6501", "READ", fileName,
                                      "end of file encountered"))
        << "file " << file;
    EXPECT_EQ(run.status, EXIT_FAILURE_STOP);
    EXPECT_EQ(readsDone, file.empty() ? 0 : 1);
    EXPECT_EQ(run.output, "");
  }
}

struct ReadFailureCase {
  std::string_view layout;
  std::string record;
  ItemKind kind;
  std::string_view number;
  std::string_view message;
};

TEST(RecordInput, ReadFailuresNameTheUnitsFile) {
  const ReadFailureCase cases[] = {
      {"(I5)", "  1a2\n", ItemKind::kInteger, "F6101", "invalid INTEGER"},
      {"(F6.1)", "  12a3\n", ItemKind::kReal, "F6103", "invalid REAL"},
      {"(\"x\",I5)", "   12\n", ItemKind::kInteger, "F6509",
       "H or apostrophe edit descriptor illegal on input"},
      {"(I5,\"x\")", "   12\n", ItemKind::kInteger, "F6509",
       "H or apostrophe edit descriptor illegal on input"},
      {"(2(\"x\"),I5)", "   12\n", ItemKind::kInteger, "F6509",
       "H or apostrophe edit descriptor illegal on input"},
      {"(F6.1)", "   12\n", ItemKind::kInteger, "F6207",
       "I edit descriptor expected for INTEGER"},
      {"(I5)", "   12\n", ItemKind::kText, "F6205",
       "A edit descriptor expected for CHARACTER"},
  };
  for (const ReadFailureCase& c : cases) {
    const LayoutParse parse = parseLayout(c.layout);
    ASSERT_TRUE(parse.error.empty()) << c.layout;
    Text80 label = filled('x');
    int32_t number = 0;
    float value = 0.0f;
    std::string fileName;
    const InputRun run =
        readFrom(c.record, [&](RecordUnits& units, const std::string& name) {
          fileName = name;
          const Target item = c.kind == ItemKind::kText      ? text(label)
                              : c.kind == ItemKind::kInteger ? integer(number)
                                                             : real(value);
          // Quoted text in a layout fails on input even when it stands after the number, as in
          // (I5,"x"), or inside a repeated group. In the last two cases the record is fine, but
          // the descriptor does not match the type of the item.
          readUnit(units, INPUT, parse.layout, {item});
        });
    EXPECT_EQ(run.error, runTimeError(c.number, "READ", fileName, c.message))
        << c.layout << " on " << c.record;
    EXPECT_EQ(run.status, EXIT_FAILURE_STOP) << c.layout;
  }
}

// A read fills its items: an item made from a constant is no read target.
template <class Value>
concept ReadInto = requires(RecordUnits& units, Value& value) {
  readUnit(units, INPUT, LINE, {text(value)});
};
// The positive check gives the negative one its meaning: without it, a call that failed to compile
// for another reason would also satisfy !ReadInto.
static_assert(ReadInto<Text80>);
static_assert(!ReadInto<const Text80>);
template <class Value>
concept ReadNumberInto = requires(RecordUnits& units, Value& value) {
  readUnit(units, INPUT, NUMBER, {integer(value)});
};
// The same pair for numbers, since integer() is a separate function from text().
static_assert(ReadNumberInto<int32_t>);
static_assert(!ReadNumberInto<const int32_t>);

TEST(RecordInput, RecordsReadCountsEveryRecordBegun) {
  int32_t a = 0;
  int32_t b = 0;
  long afterFirst = -1;
  long afterSecond = -1;
  long afterEnd = -1;
  // The count goes to 1 and then to 3, because the layout with the slash begins two records in one
  // read. The last read finds the end and takes it, so `a` keeps the 2 of the read before.
  readFrom("    1\n    2\n    3\n", [&](RecordUnits& units, auto&) {
    readUnit(units, INPUT, NUMBER, {integer(a)});
    afterFirst = recordsRead(units, INPUT);
    readUnit(units, INPUT, TWO_RECORDS, {integer(a), integer(b)});
    afterSecond = recordsRead(units, INPUT);
    readUnit(units, INPUT, NUMBER, {integer(a)}, true);
    afterEnd = recordsRead(units, INPUT);
  });
  EXPECT_EQ(afterFirst, 1);
  EXPECT_EQ(afterSecond, 3);
  EXPECT_EQ(afterEnd, 3);  // the end of the file begins no record
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 3);
}

TEST(RecordInput, RecordsAcrossReadBlocksComeOutWhole) {
  // 400 records of 5 to 11 bytes plus LF: records and fields straddle the
  // 1024-byte blocks at many different points. Then one record of 3000
  // bytes, longer than a block, whose rest is skipped, and a last record.
  std::string file;
  // Each number is right-justified in the five columns of I5. Between 0 and 6 # follow, changing
  // with i, so the records differ in length and their ends drift through the read blocks; 9, for
  // example, is followed by two.
  for (int i = 1; i <= 400; ++i) {
    std::string number = std::to_string(i);
    file += std::string(5 - number.size(), ' ') + number +
            std::string(static_cast<std::size_t>(i % 7), '#') + "\n";
  }
  const std::string longRecord = std::string(80, 'L') + std::string(2920, 'x');
  file += longRecord + "\nLAST\n";
  int wrong = 0;
  Text80 item = filled('x');
  Text80 last = filled('x');
  ReadResult end = ReadResult::kNormal;
  const InputRun run = readFrom(file, [&](RecordUnits& units, auto&) {
    for (int i = 1; i <= 400; ++i) {
      int32_t value = 0;
      readUnit(units, INPUT, NUMBER, {integer(value)});
      if (value != i) ++wrong;
    }
    // Takes the 80 L and leaves 2920 x to be skipped, across more than one block, before LAST can
    // be found.
    readUnit(units, INPUT, LINE, {text(item)});
    readUnit(units, INPUT, LINE, {text(last)});
    end = readUnit(units, INPUT, LINE, {text(last)}, true);
  });
  EXPECT_EQ(run.status, EXIT_NORMAL) << run.error;
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(textOf(item), std::string(80, 'L'));
  EXPECT_EQ(textOf(last), padded("LAST", 80));
  EXPECT_EQ(end, ReadResult::kEndOfFile);
}

TEST(RecordInput, YearRowsAcrossReadBlocksGiveTheirValues) {
  // 1024 year rows of 90 bytes (two beyond the layout) and LF: as 91 and
  // 1024 have no common factor, the block ends fall inside every field of a
  // row, and between every two bytes of it, somewhere in the file. Months
  // are written with a point, without one (one implied decimal) and ended
  // early by a comma.
  constexpr int ROWS = 1024;
  // In tenths and at most 99999, so the three ways of writing a value fit six columns: 9999.9,
  // 99999 after a blank, and 99999 with a comma. A seventh byte would push the fields after it out
  // of place.
  const auto tenths = [](int row, int month) {
    return (row * 37 + month * 101) % 100000;
  };
  std::string file;
  char field[16];
  for (int row = 0; row < ROWS; ++row) {
    std::snprintf(field, sizeof field, "Y%04d", row);
    file += std::string(10, '-') + field;
    for (int month = 0; month < 12; ++month) {
      const int value = tenths(row, month);
      if (month % 3 == 0) {
        std::snprintf(field, sizeof field, "%6.1f", value / 10.0);
      } else if (month % 3 == 1) {
        // Without a point the number is already in tenths: row 1, month index 1 gives 37 + 101 =
        // 138, which F6.1 reads as 13.8.
        std::snprintf(field, sizeof field, "%6d", value);
      } else {
        // Five columns of number and the comma fill the six, so the field that follows keeps its
        // place even though this one ended at the comma.
        std::snprintf(field, sizeof field, "%5d,", value);
      }
      file += field;
    }
    // Two bytes past the 87 columns of the layout, left over when the items are full and skipped
    // with the LF.
    file += "!!\n";
  }
  int wrongLabels = 0;
  int wrongValues = 0;
  const InputRun run = readFrom(file, [&](RecordUnits& units, auto&) {
    for (int row = 0; row < ROWS; ++row) {
      Text80 label = filled('x');
      std::array<float, 12> months{};
      readUnit(units, INPUT, YEAR_ROW, {text(label), reals(months)});
      std::snprintf(field, sizeof field, "Y%04d", row);
      if (textOf(label) != padded(field, 80)) ++wrongLabels;
      for (int month = 0; month < 12; ++month) {
        const float expected = static_cast<float>(tenths(row, month) / 10.0);
        // Mismatches are counted over the 12288 values, so a broken read gives one message rather
        // than thousands.
        if (months[static_cast<std::size_t>(month)] != expected) ++wrongValues;
      }
    }
  });
  EXPECT_EQ(run.status, EXIT_NORMAL) << run.error;
  EXPECT_EQ(wrongLabels, 0);
  EXPECT_EQ(wrongValues, 0);
}

// One row of reals under an F descriptor with a repeat count, read after
// the records `before` (each read whole by (A)): the reals, or the failure
// with its line and column. Plain fields are read in one pass each, the
// others through collection and conversion; a row mixes them, ends inside
// the repeat, and straddles the end of a 1024-byte read block.
struct RepeatCase {
  std::string_view shows;
  std::string_view layout;  // (A5,rFw.d)
  // Each takes 89 bytes with its LF. Eleven make 979, so byte 1024 of the file is column 45 of the
  // row, the fourth byte of the seventh field, which begins in column 42.
  int before;               // records of 88 bytes and LF before the row
  std::string row;          // from the label on, with its line end
  std::vector<float> values;
  std::string_view code = "";  // the failure, if any, and where it stands
  long line = 0;
  // The column where the failing field begins, not that of the bad byte: the x in "  1x.0" stands
  // in column 45, but 42 is expected.
  int column = 0;
};

// Twelve F6.1 fields after the label "Y1990", each right-justified.
std::string yearRow(std::initializer_list<std::string_view> fields) {
  // The fields are joined with nothing between them, so the caller pads each one to six bytes
  // unless a comma or the row's end closes it early. There are no ten leading columns, since these
  // layouts begin with A5.
  std::string row = "Y1990";
  for (const std::string_view field : fields) row += field;
  return row;
}

TEST(RecordInput, RealsUnderOneRepeatCountReadLikeSingleFields) {
  constexpr std::string_view TWELVE = "(A5,12F6.1)";
  // The expected values of three cases that end after the third field in different ways. The 3 has
  // no point and gives 0.3; the nine fields after it give 0.
  std::vector<float> ZEROS_AFTER_THREE(12, 0.0f);
  ZEROS_AFTER_THREE[0] = 12.5f;
  ZEROS_AFTER_THREE[1] = 2.5f;
  ZEROS_AFTER_THREE[2] = 0.3f;
  const RepeatCase cases[] = {
      {"plain fields and ones read the general way, one after another",
       TWELVE,
       0,
       yearRow({"  12.5", "   125", "  -4.5", "  1,", "  0.5 ", "-0.0  ",
                "      ", "1 2 .5", "1.5+3 ", "\t 7.25", "0012.5", "  99.9"}) +
           "!!\r\n",
       {12.5f, 12.5f, -4.5f, 0.1f, 0.5f, -0.0f, 0.0f, 12.5f, 1500.0f, 7.25f,
        12.5f, 99.9f}},
      {"the row ends inside the repeat", TWELVE, 0,
       yearRow({"  12.5", "   2.5", "     3"}) + "\n", ZEROS_AFTER_THREE},
      {"a CR ends the row inside a field and the fields after it", TWELVE, 0,
       yearRow({"  12.5", "   2.5", "   3\r"}) + "\n", ZEROS_AFTER_THREE},
      {"the file's last line, without a line end", TWELVE, 0,
       yearRow({"  12.5", "   2.5", "     3"}), ZEROS_AFTER_THREE},
      {"a repeat across the end of a read block: the 1024th byte is the 4 "
       "of the seventh field",
       TWELVE,
       11,
       yearRow({"   1.0", "   2.0", "   3.0", "   4.0", "   5.0", "   6.0",
                "  -4.5", "   8.0", "   9.0", "  10.0", "  11.0", "  12.0"}) +
           "\n",
       {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, -4.5f, 8.0f, 9.0f, 10.0f, 11.0f,
        12.0f}},
      {"a bad byte in the seventh of twelve fields",
       TWELVE,
       0,
       yearRow({"   1.0", "   2.0", "   3.0", "   4.0", "   5.0", "   6.0",
                "  1x.0", "   8.0"}) +
           "\n",
       {},
       "F6103",
       1,
       42},
      {"the same across the end of a read block: the x is its 1024th byte",
       TWELVE,
       11,
       yearRow({"   1.0", "   2.0", "   3.0", "   4.0", "   5.0", "   6.0",
                "  1x.0", "   8.0"}) +
           "\n",
       {},
       "F6103",
       12,
       42},
      {"two points before any digit in the last field",
       TWELVE,
       1,
       yearRow({"   1.0", "   2.0", "   3.0", "   4.0", "   5.0", "   6.0",
                "   7.0", "   8.0", "   9.0", "  10.0", "  11.0", "  ..5 "}) +
           "\n",
       {},
       "F6102",
       2,
       72},
      {"a field beyond the single range after a plain one",
       "(A5,3F45.0)",
       0,
       "Y1990" + std::string(42, ' ') + "1.0" + "1" + std::string(40, '0') +
           std::string(4, ' ') + "\n",
       {},
       "F6104",
       1,
       51},
  };
  for (const RepeatCase& c : cases) {
    SCOPED_TRACE(c.shows);
    const LayoutParse parse = parseLayout(c.layout);
    ASSERT_TRUE(parse.error.empty()) << c.layout;
    std::string file;
    for (int i = 0; i < c.before; ++i) file += std::string(88, 'B') + "\n";
    file += c.row;
    TempDir dir;
    dir.write("IN.DAT", file);
    const std::string name = dir.file("IN.DAT");

    // A failing case has no expected values and reads into twelve items; the others get as many as
    // they expect.
    std::vector<float> values(c.values.empty() ? 12 : c.values.size(), 99.0f);
    Text80 label = filled('x');
    // The units are built here and not through readFrom, because the failure's line and column are
    // taken from units.failures() after the run has ended.
    CapturedStreams streams;
    RecordUnits units(streams, {});
    const int status = runToEnd(units, [&] {
      openUnit(units, INPUT, name, OpenStatus::kOld);
      Text80 line{};
      for (int i = 0; i < c.before; ++i)
        readUnit(units, INPUT, LINE, {text(line)});
      // In the first case "  1," gives 0.1 after four bytes, so the fields after it begin two
      // columns further left. Blanks inside a field are dropped, which makes "1 2 .5" 12.5, and
      // "1.5+3 " is 1.5 with the exponent 3, thus 1500.
      readUnit(units, INPUT, parse.layout, {text(label), reals(values)});
    });

    if (c.code.empty()) {
      EXPECT_EQ(status, EXIT_NORMAL) << streams.error;
      EXPECT_EQ(textOf(label), padded("Y1990", 80));
      ASSERT_EQ(values.size(), c.values.size());
      for (std::size_t i = 0; i < values.size(); ++i) {
        // Compares bits, because == takes -0.0 and 0.0 as equal, and the sign read from "-0.0  "
        // has to survive.
        EXPECT_EQ(std::bit_cast<uint32_t>(values[i]),
                  std::bit_cast<uint32_t>(c.values[i]))
            << "field " << i + 1 << ": " << values[i];
      }
      continue;
    }
    EXPECT_EQ(status, EXIT_FAILURE_STOP);
    // The run ends at its first failure, so there is one entry.
    ASSERT_EQ(units.failures().size(), 1u);
    EXPECT_EQ(units.failures()[0].code, c.code);
    EXPECT_EQ(units.failures()[0].line, c.line);
    // Columns follow from the widths: the twelfth F6.1 field begins at 6 + 11 * 6 = 72, and the
    // second F45.0 field at 6 + 45 = 51. The latter holds a 1 and 40 zeros, above the float limit
    // of about 3.4e38.
    EXPECT_EQ(units.failures()[0].column, c.column);
    EXPECT_EQ(streams.error, failureText(units.failures()[0]));
  }
}

}  // namespace
}  // namespace kajiyama::records
