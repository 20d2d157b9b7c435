// Layout texts and the layout walk on output: what parseLayout accepts and
// where a layout reverts, and the exact bytes a write leaves in a report
// file.
#include "records/layout.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "records/items.h"
#include "records/run_end.h"
#include "records/statement.h"
#include "records/units.h"
#include "support/expected_report.h"
#include "support/in_process.h"
#include "support/program_run.h"

namespace kajiyama::records {
namespace {

using testing::dataRow;
using testing::dataRowOf;
using testing::TempDir;

// Every statement below writes to this unit, so it must be the one writeReport connects to the
// report file.
constexpr int REPORT = 6;
constexpr std::string_view CRLF = "\r\n";

// ---------------------------------------------------------------------------
// Parsing

struct MalformedCase {
  std::string_view text;
  // Printed only when a case fails. The parser's own wording is not compared with it, so its
  // messages can change freely.
  std::string_view fault;
};

// A refusal is a non-empty parse.error. EXPECT rather than ASSERT lets the loop go on after a text
// that was wrongly accepted, so one run lists all of them.
TEST(LayoutParse, MalformedTextsAreRefused) {
  const MalformedCase cases[] = {
      {"", "empty text"},
      {"A5", "no parentheses"},
      {"6X,A5)", "no opening parenthesis"},
      {"(6X,A5", "no closing parenthesis"},
      {"((A5)", "group not closed"},
      {"(A5))", "one ) too many"},
      {"(A5)X", "text after the closing parenthesis"},
      {"(\"UNIT : mm)", "unterminated literal"},
      {"(F9)", "F without .d"},
      {"(F9.)", "F without its decimals"},
      {"(F.2)", "F without its width"},
      {"(I)", "I without its width"},
      {"(0X)", "zero count of X"},
      {"(0(A))", "zero count of a group"},
      {"(0F9.2)", "zero repeat count"},
      {"(A0)", "zero width of A"},
      {"(I0)", "zero width of I"},
      {"(F0.2)", "zero width of F"},
      {"(A5,,A5)", "two commas"},
      {"(,A5)", "comma first"},
      {"(A5,)", "comma last"},
      {"(A5 A5)", "no comma between descriptors"},
      {"(3\"ab\")", "count on a literal"},
      {"(2FF)", "count on FF"},
      {"(2/)", "count on /"},
      {"(Q5)", "unknown descriptor"},
      {"(F9.2.1)", "second point"},
  };
  for (const MalformedCase& c : cases) {
    const LayoutParse parse = parseLayout(c.text);
    EXPECT_FALSE(parse.error.empty()) << c.fault << ": " << c.text;
  }
}

struct ReversionCase {
  std::string_view text;
  // The index counts parsed descriptors, not characters: a closing parenthesis takes a place of
  // its own, while a repeated edit such as 13F9.2 takes one.
  int reversion;   // descriptor index the walk resumes at
  int groupCount;  // count of the group opened there; 0 for the start
};

// The case with two top-level groups tells the last from the first: the first would give index 0
// and count 2, the last gives 3 and 3.
TEST(LayoutParse, ReversionIsTheLastTopLevelGroupOrTheStart) {
  const ReversionCase cases[] = {
      {"(6X,A5,13F9.2)", 0, 0},
      // 0:5X 1:124( 2:"-" 3:) 4:/ 5:6X 6:"MEAN " 7:13F9.2
      {"(5X,124(\"-\"),/,6X,\"MEAN \",13F9.2)", 1, 124},
      // 0:A1 1:2( 2:":" 3:2( 4:A1 5:) 6:) 7:";" -- the inner group is not
      // top level
      {"(A1,2(\":\",2(A1)),\";\")", 1, 2},
      // 0:2( 1:A 2:) 3:3( 4:I5 5:) -- the last of two top-level groups
      {"(2(A),3(I5))", 3, 3},
      {"( 10X , A5 , 12F6.1 )", 0, 0},
  };
  for (const ReversionCase& c : cases) {
    const LayoutParse parse = parseLayout(c.text);
    // Must stop the test here: the lines below use the reversion as an index into the descriptors,
    // which means nothing after a failed parse.
    ASSERT_TRUE(parse.error.empty()) << c.text << ": " << parse.error;
    EXPECT_EQ(parse.layout.reversion, c.reversion) << c.text;
    // A reversion to the start opens no group, so there is no descriptor kind or count to check.
    if (c.groupCount > 0) {
      const Descriptor& open = parse.layout.descriptors[c.reversion];
      EXPECT_EQ(open.kind, DescriptorKind::kGroupOpen) << c.text;
      EXPECT_EQ(open.count, c.groupCount) << c.text;
    }
  }
}

// ---------------------------------------------------------------------------
// Output through a report file

struct ReportRun : testing::InProcessRun {
  std::string report;  // the file's bytes after the run's end
};

// Connects a fresh report file to unit 6, runs `statements`, ends the run
// (which writes out and closes the file) and reads the file back.
ReportRun writeReport(
    const std::function<void(RecordUnits&, const std::string&)>& statements) {
  // Declared before the run so that the directory object outlives both the run and the read of the
  // file at the end.
  TempDir dir;
  const std::string name = dir.file("R.OUT");
  const testing::InProcessRun run =
      testing::runOnRecordLayer("", [&](RecordUnits& units) {
        // Opened inside the run, in front of the test's statements. The name is handed on to them
        // because a failure message quotes it.
        openUnit(units, REPORT, name, OpenStatus::kUnknown);
        statements(units, name);
      });
  // The base part takes the run's status and texts. The file is read only now, after the run has
  // ended, since the end of the run is what completes its bytes.
  return {run, dir.read("R.OUT")};
}

struct TextWriteCase {
  std::string_view layout;
  std::vector<std::string> items;  // text items, each of its own length
  std::string expected;            // the whole report file
  std::string_view shows;
};

// The item of the A cases: 60 bytes of head, then "TAIL" and 16 blanks.
const std::string HEAD60 = "HAN RIVER WATERSHED" + std::string(41, '.');
// 4 + 16 = 20 bytes, which with the 60 of the head (19 letters and blanks, 41 points) make the 80
// of ITEM80. The three strings are initialized in the order they stand, so ITEM80 has to stay
// below the other two.
const std::string TAIL20 = "TAIL" + std::string(16, ' ');
const std::string ITEM80 = HEAD60 + TAIL20;

TEST(LayoutOutput, RecordsOfTextLayouts) {
  // Two cases traced: in (2X,3("="),1X,2(""),A) the two blanks go out with the first "=", and the
  // blank of 1X stays pending across both empty literals until Z arrives, giving "  === Z". In
  // ("<",A,">",A,"|") the item 1 fills the first A, ">" is still written, and the second A has no
  // item, so "|" is never reached.
  const TextWriteCase cases[] = {
      {"(119X,\"UNIT : mm\")",
       {},
       std::string(119, ' ') + "UNIT : mm" + "\r\n",
       "119 blanks, then the text: 128 bytes"},
      {"(A,5X)", {"AB"}, "AB\r\n", "pending blanks dropped at the record end"},
      {"(5X,/,3X)", {}, "\r\n\r\n", "records of nothing but blanks are empty"},
      {"(5X,/,\"B\")", {}, "\r\nB\r\n", "blanks do not outlive their record"},
      {"(3X,2X,\"a\",1X,A)",
       {"bc"},
       "     a bc\r\n",
       "pending blanks add up and go in front of the next bytes"},
      {"(FF,/,/)",
       {},
       "\f\r\n\r\n\r\n",
       "the form feed, CR LF, then two records that are just CR LF"},
      {"(\"\")", {}, "\r\n", "an empty literal is an empty record"},
      {"(A)", {ITEM80}, ITEM80 + "\r\n", "A writes the item's full length"},
      {"(A80)", {ITEM80}, ITEM80 + "\r\n", "A80 keeps the trailing blanks"},
      {"(A60)", {ITEM80}, HEAD60 + "\r\n", "A60 writes the first 60 bytes"},
      {"(A5)", {ITEM80}, "HAN R\r\n", "A5 writes the first 5 bytes"},
      {"(A85)",
       {ITEM80},
       std::string(5, ' ') + ITEM80 + "\r\n",
       "A85 puts 5 blanks in front of the 80 bytes"},
      {"(A,\\)", {"AB"}, "AB", "\\ leaves the record without a line end"},
      {"(\\,A)",
       {"AB"},
       "AB\r\n",
       "a \\ before the last item does not hold the record open"},
      {"(\"x\",\\,/,\"y\")",
       {},
       "x\r\ny",
       "/ ends its record; the \\ holds open the record open at the end"},
      {"(3(\"ab\"),A)", {"C"}, "abababC\r\n", "a group of one literal"},
      {"(2X,3(\"=\"),1X,2(\"\"),A)",
       {"Z"},
       "  === Z\r\n",
       "blanks go in front of a repeated literal, not of an empty one"},
      {"(\"<\",A,\">\",A,\"|\")",
       {"1"},
       "<1>\r\n",
       "the walk stops at the first data descriptor without an item"},
  };
  for (const TextWriteCase& c : cases) {
    const LayoutParse parse = parseLayout(c.layout);
    ASSERT_TRUE(parse.error.empty()) << c.layout;
    const ReportRun run =
        writeReport([&](RecordUnits& units, const std::string&) {
          // The item count differs from case to case, so the items are put one at a time instead
          // of as a writeUnit list. With no items the loop does nothing, and the expected bytes
          // are those of the literals, blanks and record ends alone.
          WriteStatement statement(units, REPORT, parse.layout);
          for (const std::string& item : c.items) statement.put(text(item));
          statement.finish();
        });
    EXPECT_EQ(run.report, c.expected) << c.shows << ": " << c.layout;
    // The bytes alone would not show every stop, because a failed run keeps the records written
    // before it.
    EXPECT_EQ(run.status, EXIT_NORMAL);
  }
}

TEST(LayoutOutput, BackslashRecordIsContinuedByTheNextStatement) {
  // Static, so that the lambda without captures can use it; constexpr, so that the text is parsed
  // when the test is compiled.
  static constexpr Layout PROMPT = layout("(A,\\)");
  static constexpr Layout LINE = layout("(A)");
  const ReportRun run = writeReport([](RecordUnits& units, const std::string&) {
    writeUnit(units, REPORT, PROMPT, {text(std::string_view("AB"))});
    // The two calls have only the unit in common, so the open record has to be kept there between
    // statements for CD to land right behind AB.
    writeUnit(units, REPORT, LINE, {text(std::string_view("CD"))});
  });
  EXPECT_EQ(run.report, "ABCD\r\n");
}

// The report is written through a block of 1024 bytes: a record whose line
// end falls before, on or across the block's end, or that fills it, keeps
// every byte, and so does the record after it.
TEST(LayoutOutput, RecordsAroundTheEndOfAWriteBlockKeepEveryByte) {
  static constexpr Layout LINE = layout("(A)");
  // With CR LF added, 1022 bytes fill the block exactly; 1023 leave CR as its last byte and LF as
  // the first of the next; 1024 fill it with text alone. 2047 splits the line end in the same way
  // at the second block, and 3000 runs well into the third.
  for (const std::size_t length :
       {1020u, 1021u, 1022u, 1023u, 1024u, 1025u, 2047u, 2048u, 3000u}) {
    std::string first(length, 'a');
    for (std::size_t i = 0; i < length; ++i) {
      // The letters repeat every 26 bytes and 1024 is 39 * 26 + 10, so a block written twice or
      // out of place breaks the sequence by 10 letters and cannot pass for the right text.
      first[i] = static_cast<char>('a' + i % 26);
    }
    const ReportRun run =
        writeReport([&](RecordUnits& units, const std::string&) {
          writeUnit(units, REPORT, LINE, {text(std::string_view(first))});
          writeUnit(units, REPORT, LINE, {text(std::string_view("NEXT"))});
        });
    EXPECT_EQ(run.report, first + "\r\nNEXT\r\n") << length << " bytes";
  }
}

// A year row: six blanks, a 5-byte label, thirteen F9.2 fields.
constexpr Layout YEAR_ROW = layout("(6X,A5,13F9.2)");

// Both rows print their field number in front of the point and differ in the decimals, so a value
// in the wrong column or the wrong record shows up in the bytes.
struct YearRows {
  Text80 label1 = testing::text80("1990");
  Text80 label2 = testing::text80("1991");
  std::array<float, 13> row1{};
  std::array<float, 13> row2{};
  YearRows() {
    for (int m = 0; m < 13; ++m) {
      row1[m] = static_cast<float>(m + 1);          // 1.00 .. 13.00
      // A quarter is exact in binary, so these values print as .25 without any rounding taking
      // part.
      row2[m] = static_cast<float>(m + 1) + 0.25f;  // 1.25 .. 13.25
    }
  }
};

// The record of a year row whose field m prints m, the point and `cents`.
std::string yearRowBytes(std::string_view label, std::string_view cents) {
  std::vector<std::string> fields;
  for (int m = 1; m <= 13; ++m) {
    // Bare numbers such as 1.00 or 13.00, without the blanks that F9.2 puts in front; dataRow has
    // to bring them to the column width.
    fields.push_back(std::to_string(m) + "." + std::string(cents));
  }
  return dataRow(label, fields);
}

// The layout takes 14 items, one label and 13 reals. The 15th item finds it used up, and as it has
// no group the walk ends the record and resumes at 6X.
TEST(LayoutOutput, TwentyEightItemsOfAYearRowMakeTwoRecords) {
  const YearRows rows;
  const ReportRun run =
      writeReport([&](RecordUnits& units, const std::string&) {
        writeUnit(units, REPORT, YEAR_ROW,
                  {text(rows.label1), reals(rows.row1), text(rows.label2),
                   reals(rows.row2)});
      });
  EXPECT_EQ(run.report,
            yearRowBytes("1990 ", "00") + yearRowBytes("1991 ", "25"));
}

TEST(LayoutOutput, ItemsInPiecesGiveTheSameRecordsAsOneList) {
  const YearRows rows;
  const ReportRun run =
      writeReport([&](RecordUnits& units, const std::string&) {
        WriteStatement statement(units, REPORT, YEAR_ROW);
        statement.put(text(rows.label1));
        statement.put(reals(rows.row1));
        statement.put(text(rows.label2));
        // The second row is split 6 + 7, in the middle of 13F9.2, so the place within the repeat
        // count has to carry over from one put to the next.
        statement.put(reals(std::span<const float>(rows.row2).first(6)));
        statement.put(reals(std::span<const float>(rows.row2).subspan(6)));
        statement.finish();
      });
  EXPECT_EQ(run.report,
            yearRowBytes("1990 ", "00") + yearRowBytes("1991 ", "25"));
}

// The walk passes 6X and stops at A5 for want of an item. The six blanks are still pending then
// and are dropped, which leaves just the line end.
TEST(LayoutOutput, AYearRowWithoutItemsIsOneEmptyRecord) {
  const ReportRun run = writeReport([](RecordUnits& units, const std::string&) {
    writeUnit(units, REPORT, YEAR_ROW);
  });
  EXPECT_EQ(run.report, "\r\n");
}

TEST(LayoutOutput, ASecondLabelAloneStartsARecordAndStopsAtItsFirstReal) {
  const YearRows rows;
  const ReportRun run =
      writeReport([&](RecordUnits& units, const std::string&) {
        writeUnit(units, REPORT, YEAR_ROW,
                  {text(rows.label1), reals(rows.row1), text(rows.label2)});
      });
  // The blank behind 1991 is the fifth byte of the A5 field, not a pending blank, so it stays at
  // the record end.
  EXPECT_EQ(run.report, yearRowBytes("1990 ", "00") + "      1991 \r\n");
}

// A rule, then a MEAN row; it reverts to the group 124("-"), so the rules
// after the first come without the 5 blanks in front.
constexpr Layout MEAN_ROWS = layout("(5X,124(\"-\"),/,6X,\"MEAN \",13F9.2)");

// All thirteen fields show the same text, so it is passed for both value arguments.
std::string meanRow(std::string_view shown) {
  return dataRowOf("MEAN ", shown, shown);
}

TEST(LayoutOutput, RevertedLayoutResumesAtItsLastTopLevelGroup) {
  std::array<float, 26> values{};
  // The halves print as .50 and 12.50, which tells the first MEAN row from the second.
  for (int i = 0; i < 13; ++i) values[i] = 0.5f;
  for (int i = 13; i < 26; ++i) values[i] = 12.5f;
  const std::string rule(124, '-');

  // Thirteen values use up the layout exactly. Reversion needs a further item, so no second rule
  // follows the row.
  const ReportRun one =
      writeReport([&](RecordUnits& units, const std::string&) {
        writeUnit(units, REPORT, MEAN_ROWS,
                  {reals(std::span<const float>(values).first(13))});
      });
  EXPECT_EQ(one.report, "     " + rule + "\r\n" + meanRow(".50"));

  const ReportRun two =
      writeReport([&](RecordUnits& units, const std::string&) {
        writeUnit(units, REPORT, MEAN_ROWS, {reals(values)});
      });
  EXPECT_EQ(two.report, "     " + rule + "\r\n" + meanRow(".50") + rule +
                            "\r\n" + meanRow("12.50"));

  // No items: the literals in front of the first F9.2 are written.
  const ReportRun none =
      writeReport([](RecordUnits& units, const std::string&) {
        writeUnit(units, REPORT, MEAN_ROWS);
      });
  // The blank that ends "MEAN " belongs to the literal and is kept, unlike blanks from X.
  EXPECT_EQ(none.report, "     " + rule + "\r\n" + "      MEAN \r\n");
}

TEST(LayoutOutput, NestedGroupsRepeatAndRevertWithTheirCounts) {
  // (A1,2(":",2(A1)),";") reverts to the group 2(":",2(A1)) with its count 2.
  static constexpr Layout NESTED = layout("(A1,2(\":\",2(A1)),\";\")");
  // Builds the statements for one string of letters. The view is captured by value and points into
  // a string literal, so it stays valid after this call returns.
  const auto items = [](std::string_view letters) {
    return [letters](RecordUnits& units, const std::string&) {
      WriteStatement statement(units, REPORT, NESTED);
      for (std::size_t i = 0; i < letters.size(); ++i) {
        // One item per letter, as each A1 takes one: Xabcd is 5 items, just what one pass through
        // the layout uses.
        statement.put(text(letters.substr(i, 1)));
      }
      statement.finish();
    };
  };
  EXPECT_EQ(writeReport(items("Xabcd")).report, "X:ab:cd;\r\n");
  // With e still to come after ";", a new record starts at the outer group. The leading A1 lies in
  // front of it and is not used again, so the record begins with ":".
  EXPECT_EQ(writeReport(items("Xabcdefgh")).report, "X:ab:cd;\r\n:ef:gh;\r\n");
  // Items run out inside the second pass: the ":" before the next A1 is
  // still written.
  EXPECT_EQ(writeReport(items("Xabcdef")).report, "X:ab:cd;\r\n:ef:\r\n");
  // The inner A1 repeats but has no second item, so the walk stops there and neither the second
  // ":" nor ";" is written.
  EXPECT_EQ(writeReport(items("Xa")).report, "X:a\r\n");
}

struct MismatchCase {
  std::string_view layout;
  ItemKind kind;
  std::string_view failure;  // the failure number
  std::string_view message;
};

TEST(LayoutOutput, ItemOfTheWrongKindIsAFailureStop) {
  // The six pairs are every mismatch of the three item kinds with A, F and I. The failure follows
  // from the item's kind alone: text gives F6205 under F9.2 and I5 alike.
  const MismatchCase cases[] = {
      {"(F9.2)", ItemKind::kText, "F6205",
       "A edit descriptor expected for CHARACTER"},
      {"(I5)", ItemKind::kText, "F6205",
       "A edit descriptor expected for CHARACTER"},
      {"(A)", ItemKind::kReal, "F6206",
       "E, F, D or G edit descriptor expected for REAL"},
      {"(I5)", ItemKind::kReal, "F6206",
       "E, F, D or G edit descriptor expected for REAL"},
      {"(A)", ItemKind::kInteger, "F6207",
       "I edit descriptor expected for INTEGER"},
      {"(F9.2)", ItemKind::kInteger, "F6207",
       "I edit descriptor expected for INTEGER"},
  };
  static constexpr Layout LINE = layout("(A)");
  for (const MismatchCase& c : cases) {
    const LayoutParse parse = parseLayout(c.layout);
    ASSERT_TRUE(parse.error.empty());
    const Text80 label = [] {
      Text80 bytes{};
      bytes.fill('L');
      return bytes;
    }();
    const float value = 1.5f;
    const int32_t number = 7;
    std::string fileName;
    const ReportRun run =
        writeReport([&](RecordUnits& units, const std::string& name) {
          // Copied, because the name is a local of writeReport and is gone by the time the message
          // is checked.
          fileName = name;
          writeUnit(units, REPORT, LINE, {text(std::string_view("FIRST"))});
          const Item item = c.kind == ItemKind::kText   ? text(label)
                            : c.kind == ItemKind::kReal ? real(value)
                                                        : integer(number);
          // Whether the stop comes from put or from finish is left open; the checks look only at
          // what the run leaves behind.
          WriteStatement statement(units, REPORT, parse.layout);
          statement.put(item);
          statement.finish();
        });
    // The message starts with a line end of its own and names the connected file, not the unit
    // number.
    EXPECT_EQ(run.error, std::string(CRLF) + "run-time error " +
                             std::string(c.failure) + ": WRITE(" + fileName +
                             ")" + std::string(CRLF) + "- " +
                             std::string(c.message) + std::string(CRLF))
        << c.layout;
    EXPECT_EQ(run.status, EXIT_FAILURE_STOP) << c.layout;
    // The record written before the failure is kept.
    EXPECT_EQ(run.report, "FIRST\r\n") << c.layout;
    // The message belongs to the error text alone; nothing of it may appear in the normal output.
    EXPECT_EQ(run.output, "") << c.layout;
  }
}

}  // namespace
}  // namespace kajiyama::records
