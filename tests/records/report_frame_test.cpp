// The report's page frame, written to a real report file in-process: each
// frame element alone through its layout, then the frame parts of every
// section as the stages write them. Each case compares the whole file and
// lists the byte length of each of its records (CR LF not counted).
#include "records/report_frame.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "records/run_end.h"
#include "records/statement.h"
#include "records/units.h"
#include "runoff/discharge.h"
#include "runoff/modified_rain.h"
#include "stations/station_tables.h"
#include "support/expected_report.h"
#include "support/in_process.h"
#include "watershed/watershed_run.h"

namespace kajiyama {
namespace {

namespace frame = records::frame;
using records::real;
using records::reals;
using records::text;

using testing::areaLine;
using testing::areaRainPage;
using testing::COLUMN_HEADER;
using testing::dataRow;
using testing::dataRowOf;
using testing::DISCHARGE_UNIT_LINES;
using testing::DOUBLE_RULE;
using testing::FORM_FEED_RECORD;
using testing::inletDischargeHeading;
using testing::modifiedRainHeading;
using testing::nameLine;
using testing::REPORT_UNIT;
using testing::ReportFile;
using testing::runoffDischargeHeading;
using testing::SINGLE_RULE;
using testing::stationPage;
using testing::text80;
using testing::UNIT_LINE;

// The byte length of each record of a file whose records all end in CR LF.
std::vector<std::size_t> recordLengths(const std::string& bytes) {
  // An empty record adds a 0 rather than being skipped, so the list checks the number and place of
  // blank lines as well as the width of the printed ones.
  std::vector<std::size_t> lengths;
  for (const std::string& r : testing::splitRecords(bytes)) {
    lengths.push_back(r.size());
  }
  return lengths;
}

const std::string NAME = "HAN RIVER";
const std::string NAME_LINE = nameLine(NAME);

// ---------------------------------------------------------------------------
// Each frame element alone.

constexpr records::LayoutText FORM_FEED_TEXT = records::join(frame::FORM_FEED);
constexpr records::LayoutText UNIT_LINE_TEXT = records::join(frame::UNIT_LINE);
constexpr records::LayoutText DISCHARGE_UNIT_TEXT =
    records::join(frame::DISCHARGE_UNIT_LINES);
constexpr records::LayoutText SINGLE_RULE_TEXT =
    records::join(frame::SINGLE_RULE);
// The label is part of the layout, so these rows take only numbers when written. All three labels
// are five bytes, "MEAN " with its blank included, the same width as the "1990 " of a data row; a
// shorter one would no longer match the 128-byte rows expected below.
constexpr records::LayoutText TOTAL_ROW_TEXT = frame::summaryRow("TOTAL");
constexpr records::LayoutText MEAN_ROW_TEXT = frame::summaryRow("MEAN ");
constexpr records::LayoutText MONTH_ROW_TEXT = frame::summaryRow("MONTH");
// The name goes through A80, which prints trailing blanks too. That is why the name line is 104
// bytes long although the name used here has only nine.
constexpr records::LayoutText AREA_LINES_TEXT = frame::watershedLines(
    frame::WATERSHED_NAME_CAPTION, "A80", frame::WATERSHED_AREA_CAPTION);
// This caption has "TOTAL " in addition, six bytes more than the plain area caption, hence an area
// line of 42 bytes instead of 36.
constexpr records::LayoutText TOTAL_AREA_LINES_TEXT = frame::watershedLines(
    frame::WATERSHED_NAME_CAPTION, "A80", "* WATERSHED TOTAL AREA : ");

constexpr records::Layout FORM_FEED = records::layout(FORM_FEED_TEXT.view());
constexpr records::Layout UNIT = records::layout(UNIT_LINE_TEXT.view());
constexpr records::Layout DISCHARGE_UNITS =
    records::layout(DISCHARGE_UNIT_TEXT.view());
constexpr records::Layout SINGLE = records::layout(SINGLE_RULE_TEXT.view());
constexpr records::Layout TOTAL_ROW = records::layout(TOTAL_ROW_TEXT.view());
constexpr records::Layout MEAN_ROW = records::layout(MEAN_ROW_TEXT.view());
constexpr records::Layout MONTH_ROW = records::layout(MONTH_ROW_TEXT.view());
constexpr records::Layout AREA_LINES = records::layout(AREA_LINES_TEXT.view());
constexpr records::Layout TOTAL_AREA_LINES =
    records::layout(TOTAL_AREA_LINES_TEXT.view());

const records::Text80 NAME80 = text80(NAME);
// The text is blank-filled to 80 bytes, but the data row prints just its first five, "1990 ".
const records::Text80 LABEL = text80("1990");
// Thirteen row values and what F9.2 prints for them: no zero before the
// point, and nine asterisks for a value that needs more than 9 bytes, the
// fields after it staying in their columns.
const std::array<float, 13> ROW_VALUES = {
    12.5f,     30.0f,  0.0f,  0.5f,  1234567.0f, -12345.67f, 80.0f,
    99999.99f, 150.0f, 60.0f, 35.0f, 20.0f,      1503.0f};
// Same order as ROW_VALUES, each field without its leading blanks; change both lists together.
// -12345.67 fills the nine bytes exactly, while 1234567.00 would need ten and so becomes
// asterisks.
const std::vector<std::string> ROW_FIELDS = {
    "12.50",    "30.00",  ".00",   ".50",   "*********", "-12345.67", "80.00",
    "99999.99", "150.00", "60.00", "35.00", "20.00",     "1503.00"};

// The expected bytes are put together from shared helpers, whereas the lengths are written out as
// literals. A width that changed in both the layout and the helper would still fail on the
// lengths.
struct ElementCase {
  const char* element;
  std::function<void(records::RecordUnits&)> write;
  std::string expected;
  std::vector<std::size_t> lengths;
};

TEST(ReportFrameTest, EachElementWritesItsRecords) {
  // The three areas cover the seven-byte area field: 12.5 prints with two leading blanks, 0.5 as
  // .50 without a zero, and 10000.00 needs eight bytes, so seven asterisks appear. The lambdas
  // below capture these by reference, so they have to stay in scope until the loop has run.
  const float area = 12.5f, smallArea = 0.5f, largeArea = 10000.0f;
  const ElementCase cases[] = {
      {"form-feed record",
       [](records::RecordUnits& units) {
         records::writeUnit(units, REPORT_UNIT, FORM_FEED);
       },
       FORM_FEED_RECORD,
       {1}},
      {"unit line",
       [](records::RecordUnits& units) {
         records::writeUnit(units, REPORT_UNIT, UNIT);
       },
       UNIT_LINE,
       {128}},
      {"discharge unit lines",
       [](records::RecordUnits& units) {
         // A single layout produces two records here, of 127 and 126 bytes.
         records::writeUnit(units, REPORT_UNIT, DISCHARGE_UNITS);
       },
       DISCHARGE_UNIT_LINES,
       {127, 126}},
      {"double rule",
       [](records::RecordUnits& units) {
         records::writeUnit(units, REPORT_UNIT, frame::DOUBLE_RULE_LAYOUT);
       },
       DOUBLE_RULE,
       {129}},
      {"single rule",
       [](records::RecordUnits& units) {
         records::writeUnit(units, REPORT_UNIT, SINGLE);
       },
       SINGLE_RULE,
       {129}},
      {"column header",
       [](records::RecordUnits& units) {
         // One write gives three records: a rule, the title line, and a rule again.
         records::writeUnit(units, REPORT_UNIT, frame::COLUMN_HEADER);
       },
       COLUMN_HEADER,
       {129, 128, 129}},
      {"data row",
       [](records::RecordUnits& units) {
         // The items are consumed in layout order: the label first, then twelve months and the
         // total from the array.
         records::writeUnit(units, REPORT_UNIT, frame::DATA_ROW_LAYOUT,
                            {text(LABEL), reals(ROW_VALUES)});
       },
       dataRow("1990 ", ROW_FIELDS),
       {128}},
      {"summary rows",
       [](records::RecordUnits& units) {
         // No text item is passed, unlike for the data row, because the layout already holds the
         // label.
         records::writeUnit(units, REPORT_UNIT, TOTAL_ROW, {reals(ROW_VALUES)});
         records::writeUnit(units, REPORT_UNIT, MEAN_ROW, {reals(ROW_VALUES)});
         records::writeUnit(units, REPORT_UNIT, MONTH_ROW, {reals(ROW_VALUES)});
       },
       dataRow("TOTAL", ROW_FIELDS) + dataRow("MEAN ", ROW_FIELDS) +
           dataRow("MONTH", ROW_FIELDS),
       {128, 128, 128}},
      {"watershed lines with the area caption",
       [&](records::RecordUnits& units) {
         records::writeUnit(units, REPORT_UNIT, AREA_LINES,
                            {text(NAME80), real(area)});
       },
       NAME_LINE + areaLine("* WATERSHED AREA : ", "  12.50"),
       {104, 36}},
      {"watershed lines with the total-area caption",
       [&](records::RecordUnits& units) {
         records::writeUnit(units, REPORT_UNIT, TOTAL_AREA_LINES,
                            {text(NAME80), real(smallArea)});
         records::writeUnit(units, REPORT_UNIT, TOTAL_AREA_LINES,
                            {text(NAME80), real(largeArea)});
       },
       NAME_LINE + areaLine("* WATERSHED TOTAL AREA : ", "    .50") +
           NAME_LINE + areaLine("* WATERSHED TOTAL AREA : ", "*******"),
       {104, 42, 104, 42}},
  };
  for (const ElementCase& c : cases) {
    SCOPED_TRACE(c.element);
    // A new report for each case keeps the records of one element out of the bytes compared for
    // the next.
    ReportFile report;
    c.write(report.units());
    const std::string bytes = report.finish();
    EXPECT_EQ(bytes, c.expected);
    EXPECT_EQ(recordLengths(bytes), c.lengths);
  }
}

// The columns of the header's title line and of a data row under it: YEAR
// in columns 8 to 11 over the label in 7 to 11; month m's number starting in
// column 18 + 9(m - 1), where its field's decimal point stands; TOTAL in
// 124 to 128, the total's last two digits under its "AL".
TEST(ReportFrameTest, MonthFieldsStandUnderTheirNumbers) {
  ReportFile report;
  std::array<float, 13> values{};
  // The quarter gives every month two decimals and a different value, 1.25 to 12.25. They add up
  // to 78 + 12 · 0.25 = 81, which is stored by hand as the thirteenth value since the row layout
  // only prints what it is given.
  for (int m = 1; m <= 12; ++m) values[m - 1] = static_cast<float>(m) + 0.25f;
  values[12] = 81.0f;
  records::writeUnit(report.units(), REPORT_UNIT, frame::COLUMN_HEADER);
  records::writeUnit(report.units(), REPORT_UNIT, frame::DATA_ROW_LAYOUT,
                     {text(LABEL), reals(values)});
  const std::string bytes = report.finish();
  // This has to stop the test on a mismatch: the fixed offsets below depend on these lengths, and
  // substr throws when its start lies past the end.
  ASSERT_EQ(recordLengths(bytes),
            (std::vector<std::size_t>{129, 128, 129, 128}));
  // Skips the first rule, 129 bytes plus CR LF.
  const std::string title = bytes.substr(131, 128);
  // Skips the rule (129 + 2), the title (128 + 2) and the second rule (129 + 2), so the data row
  // starts at offset 392.
  const std::string data = bytes.substr(131 + 130 + 131, 128);
  // Columns are counted from 1 as on the printed page, string offsets from 0.
  auto column = [](const std::string& line, int first, int count) {
    return line.substr(static_cast<std::size_t>(first - 1),
                       static_cast<std::size_t>(count));
  };
  EXPECT_EQ(column(title, 8, 4), "YEAR");
  EXPECT_EQ(column(data, 7, 5), "1990 ");
  for (int m = 1; m <= 12; ++m) {
    SCOPED_TRACE("month " + std::to_string(m));
    // Month 1 has its F9.2 field in columns 12 to 20, with the point in 18 and two decimals after
    // it. Each further month moves nine columns right, so month 12 has its point in 117.
    const int point = 18 + 9 * (m - 1);
    const std::string number = std::to_string(m);
    EXPECT_EQ(column(title, point, static_cast<int>(number.size())), number);
    // The blank in front proves that the number begins in this column. Without it, "2" would also
    // match the second digit of a "12" that stood one column too far left.
    EXPECT_EQ(column(title, point - 1, 1), " ");
    EXPECT_EQ(column(data, point, 1), ".");
  }
  EXPECT_EQ(column(title, 124, 5), "TOTAL");
  // The total's field follows month 12's, which ends in column 119, and takes 120 to 128; 81.00
  // fills the last five, right under TOTAL.
  EXPECT_EQ(column(data, 120, 9), "    81.00");
}

// ---------------------------------------------------------------------------
// The frame of each section as its stage writes it.

struct SectionCase {
  const char* section;
  // Takes the whole run instead of the units, because the stage functions find their report
  // through the run.
  std::function<void(WatershedRun&)> write;
  std::string expected;
  std::vector<std::size_t> lengths;
};

// A run filled by hand: one year labelled 1990, month m holding 0.5·m
// (0.50 to 6.00, total 39.00) wherever a table reads it.
std::unique_ptr<WatershedRun> handFilledRun() {
  auto run = std::make_unique<WatershedRun>();
  // Has to be the same unit that the report file is read back from, or the sections would not show
  // up in the compared bytes.
  run->reportUnit = REPORT_UNIT;
  run->watershedName = text80(NAME);
  run->watershedArea = 218.01f;
  // 61 bytes of heading, 41 of name: A60 and A40 drop the last byte of each.
  run->stationHeading =
      text80("HEADING OF THE FIRST STATION BLOCK, SIXTY ONE BYTES LONG...!X");
  run->stationName = text80("OBSERVATION STATION WITH A LONG NAME ...Y");
  run->stationArea = 25.0f;
  run->yearCount = 1;
  // The labels count years from 0, the tables below from 1: yearLabels[0] belongs to column 1 of
  // each table.
  run->yearLabels[0] = text80("1990");
  for (int m = 1; m <= 12; ++m) {
    run->stationRain(m, 1) = 0.5f * static_cast<float>(m);
    run->areaRain(m, 1) = 0.5f * static_cast<float>(m);
    // These values appear in the inlet-discharge table, and the runoffDischarge values in the
    // table after it. They differ so that swapped tables would show. All the monthly values are
    // exact in binary, so the sums carry no rounding error.
    run->runoffHeight(m, 1) = 10.25f;    // 12 · 10.25 = 123
    run->runoffDischarge(m, 1) = 0.75f;  // 12 · 0.75 = 9
  }
  // The area table's yearly total is filled in by hand, 0.5 · (1 + … + 12) = 0.5 · 78 = 39, and
  // must follow any change to the monthly step. No total is set for the station or discharge
  // tables, though their expected rows end in one.
  run->areaRowSums(12, 1) = 39.0f;
  return run;
}

// Serves both the station and the area-rainfall case, as both tables hold the same monthly values.
const std::string HALF_STEPS_ROW =
    dataRow("1990 ", {".50", "1.00", "1.50", "2.00", "2.50", "3.00", "3.50",
                      "4.00", "4.50", "5.00", "5.50", "6.00", "39.00"});

// 218.01 in the seven-byte area field, hence the one leading blank.
const std::string AREA = " 218.01";

TEST(ReportFrameTest, EachSectionWritesItsFrame) {
  // A length of 1 is the form feed that opens a page, so the discharge case, with two of them,
  // covers two pages in one file. The modified-rainfall case ends with the column header, as that
  // stage function writes no data row.
  const SectionCase cases[] = {
      {"station block",
       [](WatershedRun& run) {
         // Heading and table make up one page and are compared as one, so the heading has to be
         // written first.
         writeStationHeading(run);
         writeStationTable(run);
       },
       // The A60 of the heading and the A40 of the name.
       stationPage(
           "HEADING OF THE FIRST STATION BLOCK, SIXTY ONE BYTES LONG...!",
           "OBSERVATION STATION WITH A LONG NAME ...", "  25.00",
           HALF_STEPS_ROW),
       {1, 0,  0,  71, 34,  0,   0,   67,  67,  67, 0,
        0, 74, 37, 0,  128, 129, 128, 129, 128, 129}},
      {"area-rainfall table",
       [](WatershedRun& run) { writeAreaRainTable(run); },
       areaRainPage(NAME, AREA, HALF_STEPS_ROW),
       {1, 0, 0, 84, 84, 84, 0, 0, 104, 42, 128, 129, 128, 129, 128, 129}},
      {"modified-rainfall heading",
       [](WatershedRun& run) { writeModifiedRainHeading(run); },
       modifiedRainHeading(NAME, AREA),
       {1, 0, 0, 0, 81, 81, 81, 0, 104, 36, 0, 128, 129, 128, 129}},
      {"inlet-discharge and runoff-discharge tables",
       [](WatershedRun& run) { writeDischargeTables(run); },
       inletDischargeHeading(NAME, AREA) +
           dataRowOf("1990 ", "10.25", "123.00") + DOUBLE_RULE +
           runoffDischargeHeading(NAME, AREA) +
           dataRowOf("1990 ", ".75", "9.00") + DOUBLE_RULE,
       {1,   0,   0,   83,  83,  83,  0,   0,   104, 36,  0,  128,
        129, 128, 129, 128, 129, 1,   0,   0,   82,  82,  82, 0,
        0,   104, 36,  0,   127, 126, 129, 128, 129, 128, 129}},
  };
  for (const SectionCase& c : cases) {
    SCOPED_TRACE(c.section);
    // Each case gets its own run, so anything a stage changes in it cannot reach the next case.
    const std::unique_ptr<WatershedRun> run = handFilledRun();
    ReportFile report;
    // Must come before the write, since the stage is handed nothing but the run and would
    // otherwise have no link to this report.
    report.attach(*run);
    c.write(*run);
    const std::string bytes = report.finish();
    EXPECT_EQ(bytes, c.expected);
    EXPECT_EQ(recordLengths(bytes), c.lengths);
  }
}

}  // namespace
}  // namespace kajiyama
