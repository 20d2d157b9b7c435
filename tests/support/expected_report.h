// The report file's records as the program writes them, element by element
// and section by section, each record with its CR LF; and the report split
// back into its records or its pages.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "support/expected_bytes.h"

namespace kajiyama::testing {

// ---------------------------------------------------------------------------
// Records and frame elements.

// `bytes` with its CR LF.
std::string record(std::string_view bytes);
// `count` records of nothing.
std::string emptyRecords(int count);

inline const std::string FORM_FEED_RECORD = record("\f");
inline const std::string DOUBLE_RULE =
    record(blanks(5) + std::string(124, '='));
inline const std::string SINGLE_RULE =
    record(blanks(5) + std::string(124, '-'));
inline const std::string UNIT_LINE = record(blanks(119) + "UNIT : mm");
inline const std::string KM2 = "\xA7\xB4";  // ㎢
inline const std::string M3 = "\xA7\xA9";   // ㎥
// The two unit lines of the runoff-discharge table.
inline const std::string DISCHARGE_UNIT_LINES =
    record(blanks(104) + "UNIT       :        CMS") +
    record(blanks(104) + "MONTH UNIT : * 10^6 " + M3);

// The 128-byte title line: YEAR, the month numbers 1 to 12, TOTAL.
std::string titleLine();
// The double rule, the title line, the single rule.
inline const std::string COLUMN_HEADER =
    DOUBLE_RULE + record(titleLine()) + SINGLE_RULE;

// A box of @ around `title`, `indent` blanks in front of each of its three
// records.
std::string box(std::size_t indent, std::string_view title);

// The bytes of an F9.2 field whose text is `shown`, right-justified.
std::string f92(std::string_view shown);

// A data or summary row: six blanks, the 5-byte label or caption, and
// thirteen F9.2 fields, each given as the text it prints.
std::string dataRow(std::string_view label5,
                    const std::vector<std::string>& fields);
// The same with the twelve months and the total given apart.
std::string dataRow(std::string_view label5,
                    std::initializer_list<std::string_view> months,
                    std::string_view total);
// A row whose twelve months print alike.
std::string dataRowOf(std::string_view label5, std::string_view everyMonth,
                      std::string_view total);

// "* WATERSHED NAME : " and the name as A80 holds it.
std::string nameLine(std::string_view watershedName);
// A caption, the F7.2 field of an area, and " (㎢)".
std::string areaLine(std::string_view caption, std::string_view area7);

// ---------------------------------------------------------------------------
// Sections. Names are given as read: each is held as its text item (blanks
// up to 80 bytes) and printed through its A60, A40 or A80.

// The station heading box: ▣ (A2 C3) before the A60 of the heading, and a
// rule of 30 @. What the report holds of a block whose body was not read to
// its end.
std::string stationHeadingBox(std::string_view heading);

// A station block's input-data section up to and including the column
// header: the box, the A40 of the station name and the F7.2 of its area.
std::string inputDataSection(std::string_view stationName,
                             std::string_view area7);

// A station block's page: the heading box, the input-data section, the rows
// and the double rule.
std::string stationPage(std::string_view heading, std::string_view stationName,
                        std::string_view area7, const std::string& rows);

// The heading of each watershed table, up to and including its column
// header; `area7` is the F7.2 field of the watershed area.
std::string areaRainHeading(std::string_view watershedName,
                            std::string_view area7);
std::string modifiedRainHeading(std::string_view watershedName,
                                std::string_view area7);
std::string inletDischargeHeading(std::string_view watershedName,
                                  std::string_view area7);
std::string runoffDischargeHeading(std::string_view watershedName,
                                   std::string_view area7);

// The area-rainfall and modified-rainfall tables whole: the heading, the
// rows and the double rule.
std::string areaRainPage(std::string_view watershedName, std::string_view area7,
                         const std::string& rows);
std::string modifiedRainPage(std::string_view watershedName,
                             std::string_view area7, const std::string& rows);

// ---------------------------------------------------------------------------
// A report split back.

// The records of a report whose records all end in CR LF, without their
// CR LF; a last record without one is a test failure.
std::vector<std::string> splitRecords(const std::string& report);

// The report split into pages, each beginning with its form-feed record
// (the bytes in front of the first one, if any, make the first page).
std::vector<std::string> pagesOf(const std::string& report);

}  // namespace kajiyama::testing
