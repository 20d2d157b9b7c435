/*
 * Composes the expected report bottom-up: record() ends a line with CR LF, the box, row and
 * caption functions make records with it, and the heading and page functions join those records in
 * print order. The builders hold no state and check no widths, so each caller must pass labels and
 * area fields at their full printed width. splitRecords() and pagesOf() go the other way and cut a
 * finished report at its CR LF or in front of its form-feed records.
 */
#include "support/expected_report.h"

#include <gtest/gtest.h>

namespace kajiyama::testing {

// Also runs during static initialization, because header constants such as FORM_FEED_RECORD and
// DOUBLE_RULE are built with it, so it must not come to depend on anything set up later.
std::string record(std::string_view bytes) { return std::string(bytes) + CRLF; }

// A count of zero or less gives no bytes.
std::string emptyRecords(int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += CRLF;
  return bytes;
}

// The gaps put each month's last digit one column left of the end of its F9.2 field in months 10
// to 12 and two columns left in months 1 to 9. For month 1 the field ends at column 20 and the
// digit is at 7 + 4 + 6 + 1 = 18.
std::string titleLine() {
  std::string titles = blanks(7) + "YEAR" + blanks(6) + "1";
  for (int month = 2; month <= 9; ++month) {
    titles += blanks(8) + std::to_string(month);
  }
  // Two-digit months take 7 blanks instead of 8 to keep the 9-column step. The widths add up to 18
  // + 72 + 10 + 9 + 9 + 10 = 128.
  return titles + blanks(8) + "10" + blanks(7) + "11" + blanks(7) + "12" +
         blanks(5) + "TOTAL";
}

std::string box(std::size_t indent, std::string_view title) {
  // The edge is two longer than the title to cover the @ on either side: a 15-byte title gets 17.
  const std::string edge = blanks(indent) + std::string(title.size() + 2, '@');
  return record(edge) +
         record(blanks(indent) + "@" + std::string(title) + "@") + record(edge);
}

std::string f92(std::string_view shown) { return rightJustified(shown, 9); }

std::string dataRow(std::string_view label5,
                    const std::vector<std::string>& fields) {
  // The label is not padded, so one shorter than 5 bytes shifts every field to the left. With
  // thirteen fields the row is 6 + 5 + 13 * 9 = 128 bytes, as wide as the title line.
  std::string row = blanks(6) + std::string(label5);
  for (const std::string& field : fields) row += f92(field);
  return record(row);
}

std::string dataRow(std::string_view label5,
                    std::initializer_list<std::string_view> months,
                    std::string_view total) {
  // The months are not counted: a list of eleven gives a row one field short, not an error.
  std::vector<std::string> fields(months.begin(), months.end());
  fields.emplace_back(total);
  return dataRow(label5, fields);
}

std::string dataRowOf(std::string_view label5, std::string_view everyMonth,
                      std::string_view total) {
  // The total comes in as text and is never summed from the months.
  std::vector<std::string> fields(12, std::string(everyMonth));
  fields.emplace_back(total);
  return dataRow(label5, fields);
}

std::string nameLine(std::string_view watershedName) {
  // The name's trailing blanks belong to the record, so a short name still gives 5 + 19 + 80 = 104
  // bytes in front of the CR LF.
  return record(blanks(5) + "* WATERSHED NAME : " + padded(watershedName, 80));
}

std::string areaLine(std::string_view caption, std::string_view area7) {
  return record(blanks(5) + std::string(caption) + std::string(area7) + " (" +
                KM2 + ")");
}

std::string stationHeadingBox(std::string_view heading) {
  // The colon after \xC3 is no hex digit, so it ends the escape; a digit or a letter from A to F
  // there would be taken into it.
  return FORM_FEED_RECORD + emptyRecords(2) +
         record(blanks(5) + "\xA2\xC3::: " + padded(heading, 60)) +
         record(blanks(4) + std::string(30, '@'));
}

std::string inputDataSection(std::string_view stationName,
                             std::string_view area7) {
  // No form feed here: the section continues the page that stationHeadingBox() began.
  return emptyRecords(2) + box(50, "  INPUT  DATA  ") + emptyRecords(2) +
         record(blanks(5) +
                "* OBSERVATION STATION NAME : " + padded(stationName, 40)) +
         areaLine("* WATERSHED  AREA : ", area7) + emptyRecords(1) + UNIT_LINE +
         COLUMN_HEADER;
}

std::string stationPage(std::string_view heading, std::string_view stationName,
                        std::string_view area7, const std::string& rows) {
  return stationHeadingBox(heading) + inputDataSection(stationName, area7) +
         rows + DOUBLE_RULE;
}

std::string areaRainHeading(std::string_view watershedName,
                            std::string_view area7) {
  // Unlike the other watershed headings, this one has no empty record between the area line and
  // the unit line.
  return FORM_FEED_RECORD + emptyRecords(2) +
         box(46, " AREA RAINFALL FOR THIESSEN NETWORK ") + emptyRecords(2) +
         nameLine(watershedName) +
         areaLine("* WATERSHED TOTAL AREA : ", area7) + UNIT_LINE +
         COLUMN_HEADER;
}

std::string modifiedRainHeading(std::string_view watershedName,
                                std::string_view area7) {
  // Three empty records stand above the box and one below it, where the other watershed headings
  // have two and two.
  return FORM_FEED_RECORD + emptyRecords(3) +
         box(52, "  MODIFIED RAINFALL < E >  ") + emptyRecords(1) +
         nameLine(watershedName) + areaLine("* WATERSHED AREA : ", area7) +
         emptyRecords(1) + UNIT_LINE + COLUMN_HEADER;
}

namespace {

// The heading of either discharge table: its titled box, the watershed
// lines, its unit lines and the column header.
std::string dischargeHeading(std::string_view title,
                             std::string_view watershedName,
                             std::string_view area7,
                             const std::string& unitLines) {
  // unitLines holds whole records, one for the inlet table and two for the runoff table, so the
  // runoff column header stands one record lower.
  return FORM_FEED_RECORD + emptyRecords(2) + box(46, title) + emptyRecords(2) +
         nameLine(watershedName) + areaLine("* WATERSHED AREA : ", area7) +
         emptyRecords(1) + unitLines + COLUMN_HEADER;
}

}  // namespace

std::string inletDischargeHeading(std::string_view watershedName,
                                  std::string_view area7) {
  return dischargeHeading("  INLET DISCHARGE FOR EACH MONTHS  ", watershedName,
                          area7, UNIT_LINE);
}

std::string runoffDischargeHeading(std::string_view watershedName,
                                   std::string_view area7) {
  return dischargeHeading(" RUNOFF DISCHARGE FOR EACH MONTHS ", watershedName,
                          area7, DISCHARGE_UNIT_LINES);
}

std::string areaRainPage(std::string_view watershedName, std::string_view area7,
                         const std::string& rows) {
  return areaRainHeading(watershedName, area7) + rows + DOUBLE_RULE;
}

std::string modifiedRainPage(std::string_view watershedName,
                             std::string_view area7, const std::string& rows) {
  return modifiedRainHeading(watershedName, area7) + rows + DOUBLE_RULE;
}

std::vector<std::string> splitRecords(const std::string& report) {
  std::vector<std::string> records;
  std::size_t start = 0;
  while (start < report.size()) {
    const std::size_t end = report.find(CRLF, start);
    // The unfinished tail is reported and left out, while the records before it are still
    // returned. The failure is not fatal, so the calling test goes on.
    if (end == std::string::npos) {
      ADD_FAILURE() << "the last record has no CR LF";
      break;
    }
    records.push_back(report.substr(start, end - start));
    start = end + CRLF.size();
  }
  return records;
}

std::vector<std::string> pagesOf(const std::string& report) {
  std::vector<std::string> pages;
  std::size_t start = 0;
  while (start < report.size()) {
    // The CR LF in front makes only a form feed that starts a record match, and keeps the page's
    // own form feed at `start` from being found again. Adding the size of that CR LF leaves it
    // with the page it ends, so the pages joined together give back the report.
    std::size_t next = report.find(CRLF + FORM_FEED_RECORD, start);
    next = next == std::string::npos ? report.size() : next + CRLF.size();
    pages.push_back(report.substr(start, next - start));
    start = next;
  }
  return pages;
}

}  // namespace kajiyama::testing
