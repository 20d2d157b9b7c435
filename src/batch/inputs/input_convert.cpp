/*
 * Builds the fixed-column input data file, in EUC-KR, from a rain table with one row per station
 * and month plus watershed values given as options, and separately re-encodes whole UTF-8 files to
 * EUC-KR. The table's rows are grouped by station, year and month, checked for gaps, and then
 * written line by line. Alongside the lines grows a parallel list telling which cell or option
 * each line and column range came from. The full conversion runs the input check on the bytes made
 * and uses that list to report each finding at its source. Messages are appended to the caller's
 * list, and a true result can still come with warnings.
 */
#include "batch/inputs/input_convert.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

#include "arithmetic/decimal_text.h"
#include "batch/inputs/csv_table.h"
#include "batch/inputs/input_check.h"
#include "encoding/euc_kr.h"
#include "input/input_format.h"
#include "records/field_input.h"
#include "watershed/month_grid.h"

namespace kajiyama::batch {

namespace {

// The fields written, as the run reads them.
constexpr input::FieldColumns AREA = input::STATION_AREA_FIELD;
// January stands for all twelve months here: makeInput formats every month's rain with this width
// and these decimals, while the origins take their columns from each month's own field.
constexpr input::FieldColumns RAIN = input::monthField(1);
constexpr input::FieldColumns K = input::COEFFICIENT_FIELD;
// One width serves the watershed number, the station numbers and the year counts; the assertion
// below ties those fields together.
constexpr int COUNT_WIDTH = input::YEAR_COUNT_FIELD.width;
constexpr auto NAME_BYTES = static_cast<std::size_t>(input::NAME_FIELD.width);
constexpr auto STATION_NAME_BYTES =
    static_cast<std::size_t>(input::STATION_NAME_FIELD.width);
// Bytes ahead of the year label in a year row. They hold the station's code when the slots are not
// the stations' own numbers, and blanks otherwise.
constexpr auto CODE_BYTES =
    static_cast<std::size_t>(input::YEAR_ROW_FREE_COLUMNS);
constexpr auto LABEL_BYTES =
    static_cast<std::size_t>(input::YEAR_LABEL_FIELD.width);
// makeInput pads all areas to AREA.width and all counts to COUNT_WIDTH, whichever field they go
// to. If the layout gave one of these fields another width, the columns after it would shift, so
// the build stops instead.
static_assert(input::WATERSHED_AREA_FIELD.width == AREA.width &&
              input::WATERSHED_NUMBER_FIELD.width == COUNT_WIDTH &&
              input::STATION_NUMBER_FIELD.width == COUNT_WIDTH &&
              input::CLOSING_YEAR_COUNT_FIELD.width == COUNT_WIDTH);

// Line and byte column (1-based) of `offset` in `text`.
void placeOf(std::string_view text, std::size_t offset, long& line,
             int& column) {
  line = 1;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  column = static_cast<int>(offset - lineStart) + 1;
}

// The code point of the UTF-8 sequence at the start of `bytes`.
unsigned codePoint(std::string_view bytes, std::size_t length) {
  // The step through unsigned char matters: where char is signed, a byte of 0x80 or more would
  // otherwise be widened with its sign and spoil the value.
  const auto byte = [&bytes](std::size_t i) {
    return static_cast<unsigned>(static_cast<unsigned char>(bytes[i]));
  };
  // ASCII needs its own branch, because the mask below would cut off bit 6 and turn 0x41 into
  // 0x01.
  if (length == 1) return byte(0);
  // Drops the length marker from the lead byte, then takes six bits from each following byte. For
  // EA B0 80 the length is 3 and the mask 0x0F, so the value goes 0xA, 0x2B0, 0xAC00, giving
  // U+AC00.
  unsigned value = byte(0) & (0xFFu >> (length + 1));
  for (std::size_t i = 1; i < length; ++i)
    value = (value << 6) | (byte(i) & 0x3Fu);
  return value;
}

// Text wider than the field comes back whole, not cut, so a caller has to check the length first
// or the rest of the line moves to the right.
std::string rightAligned(const std::string& text, std::size_t width) {
  return text.size() >= width ? text
                              : std::string(width - text.size(), ' ') + text;
}

// Counts bytes, so text that may hold Korean has to be in EUC-KR before it is padded. Like
// rightAligned, it does not cut longer text.
std::string leftAligned(const std::string& text, std::size_t width) {
  std::string padded = text;
  if (padded.size() < width) padded.resize(width, ' ');
  return padded;
}

std::string shortestDouble(double value) { return shortestText(value); }

// Where a field of the table begins.
struct CsvPlace {
  // 0 means there is no cell in the table; the reporting code below then names the command line
  // option instead.
  long line = 0;
  int column = 0;  // 0: not known
};

CsvPlace placeOf(const CsvRow& row, std::size_t column) {
  return {row.line, columnOf(row, column)};
}

// One month of a station in the table: the rain and the cells of its row.
struct MonthCells {
  double rain = 0.0;
  CsvPlace rainCell;
  CsvPlace stationCell;
  CsvPlace yearCell;
};

struct StationRows {
  std::string code;
  std::string name;
  double area = 0.0;
  // The area as the table spells it, kept so that a later row that disagrees can be shown against
  // the original text.
  std::string areaText;
  std::string heading;  // UTF-8; empty: "STATION n : name"
  long firstLine = 0;
  // The cells of the station's first row.
  CsvPlace stationCell;
  CsvPlace nameCell;
  CsvPlace areaCell;
  CsvPlace headingCell;  // line 0: no heading column
  // The year cell of the station's first row in table order, which need not be its earliest year.
  // Findings about the number of years point here.
  CsvPlace yearCell;
  // year -> month -> the rain and where it came from
  std::map<long, std::map<int, MonthCells>> years;
};

// Where the bytes of a line of the input data file made come from: a cell
// of the table, or an option of the command line (cell.line 0).
struct Origin {
  CsvPlace cell;
  std::string option;
};
struct FieldOrigin {
  // Both ends are inclusive and count bytes from 1, as the columns of a finding do.
  int first = 0;
  int last = 0;
  Origin origin;
};
struct LineOrigin {
  Origin line;  // of every column no field below holds
  // Consulted by column before falling back on the line's origin, so a finding without a column
  // gets the latter.
  std::vector<FieldOrigin> fields;
};

Origin optionOrigin(std::string option) { return {{}, std::move(option)}; }
Origin cellOrigin(CsvPlace cell) { return {cell, {}}; }

FieldOrigin fieldOrigin(input::FieldColumns field, Origin origin) {
  // The last column belongs to the field: one that begins at 5 and is 4 wide covers 5 to 8.
  return {field.first, field.first + field.width - 1, std::move(origin)};
}

// A number of the table; with `decimalComma`, as a table separated by ';'
// writes it, a comma for the point (12,5).
std::optional<double> tableNumber(std::string text, bool decimalComma) {
  // The comma is replaced only when it is the single one and there is no point, so 12,5 becomes
  // 12.5. Text such as 1.234,5 or 1,234,5 is ambiguous and goes to parseNumber unchanged.
  if (decimalComma && text.find('.') == std::string::npos) {
    const std::size_t comma = text.find(',');
    if (comma != std::string::npos &&
        text.find(',', comma + 1) == std::string::npos) {
      text[comma] = '.';
    }
  }
  return parseNumber(text);
}

std::string separatorName(char separator) {
  return separator == '\t' ? "TABs" : std::string("'") + separator + "'";
}

}  // namespace

// Works in two passes. The first refuses the file at the first byte that is not UTF-8, so the
// second can rely on whole sequences; the second gives one message for each character without an
// EUC-KR code. On false, euc is empty.
bool utf8ToEucKrFile(std::string_view utf8, const std::string& file,
                     std::string& euc, std::vector<Diagnostic>& messages) {
  euc.clear();
  const std::string_view text = utf8;
  // A byte order mark is skipped but still counted in the places reported, because placeOf gets
  // the whole text: the first character after it is at column 4.
  std::size_t pos = utf8.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  // A file that is not UTF-8 throughout is most likely EUC-KR already:
  // one error at its first byte that is not UTF-8, and nothing converted.
  for (std::size_t at = pos; at < text.size();) {
    // A length of 0 means that no valid sequence starts here.
    const std::size_t length = encoding::utf8SequenceLength(text.substr(at));
    if (length > 0) {
      at += length;
      continue;
    }
    Diagnostic message;
    message.file = file;
    placeOf(text, at, message.line, message.column);
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02X",
                  static_cast<unsigned char>(text[at]));
    message.text = std::string("byte ") + byte +
                   " is not UTF-8 (is the file EUC-KR already?)";
    messages.push_back(message);
    return false;
  }
  bool ok = true;
  // The conversion stops at the first character it can't encode. Restarting just behind it lets
  // one call list all such characters instead of only the first.
  while (pos < text.size()) {
    const encoding::Conversion part = encoding::utf8ToEucKr(text.substr(pos));
    euc += part.bytes;
    if (part.ok()) break;
    // errorOffset counts from the start of the piece passed in, so pos is added to get the offset
    // in the whole file.
    const std::size_t at = pos + part.errorOffset;
    const std::size_t length = encoding::utf8SequenceLength(text.substr(at));
    Diagnostic message;
    message.file = file;
    placeOf(text, at, message.line, message.column);
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X",
                  codePoint(text.substr(at), length));
    message.text = std::string(name) + " `" +
                   std::string(text.substr(at, length)) +
                   "` has no EUC-KR code";
    messages.push_back(message);
    ok = false;
    // The first pass has shown that length is not 0 here; with 0 the loop would stay at the same
    // character for good.
    pos = at + length;
  }
  // The pieces gathered have holes where characters were missing, so none of them is handed out.
  if (!ok) euc.clear();
  return ok;
}

// Looks for the fewest decimals, starting at `decimals`, whose text reads back through convertReal
// as the same number. With width 6 and decimals 1, 12.25 is tried as 12.2 and then as 12.25, which
// is returned padded to 6. An empty result means that no form fits; `rounded` is set when the best
// form that fits reads back as another number.
std::string fieldText(double value, int width, int decimals, bool& rounded) {
  rounded = false;
  // The comparison is made in single precision, so digits of the double that a float can't hold
  // don't count as lost.
  const float wanted = static_cast<float>(value);
  std::string best;
  // The limit leaves room for at least one digit and the point.
  for (int d = decimals; d <= width - 2; ++d) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", d, value);
    const std::string candidate = text;
    // More decimals only make the text longer, so the search can end here with the last form that
    // fitted. With width 6 and decimals 1, 123.4567 gives 123.5, then 123.46; 123.457 is too wide,
    // and 123.46 is returned as rounded.
    if (static_cast<int>(candidate.size()) > width) break;
    best = candidate;
    if (records::convertReal(candidate, decimals).value == wanted) {
      return rightAligned(candidate, static_cast<std::size_t>(width));
    }
  }
  if (best.empty()) return {};
  rounded = true;
  return rightAligned(best, static_cast<std::size_t>(width));
}

namespace {

// The input data file made from the table, and where each of its lines and
// fields comes from; false with the errors in `messages`.
bool makeInput(std::string_view csv, const std::string& file,
               const WatershedFields& watershed, std::string& input,
               std::vector<LineOrigin>& origins,
               std::vector<Diagnostic>& messages) {
  // The file is built in a local string and moved into `input` only at the end, so on false
  // `input` stays empty. `origins` may then be partly filled and is of no use.
  input.clear();
  origins.clear();
  // Returns false so that a check can report and leave in one statement. Warnings already in
  // `messages` stay there.
  const auto fail = [&](CsvPlace place, std::string text) {
    messages.push_back(
        {file, place.line, place.column, Severity::kError, std::move(text)});
    return false;
  };
  // An option has no place in the table, so the program's name takes the file's place and the line
  // is 0.
  const auto failOption = [&](const std::string& option, std::string text) {
    messages.push_back({std::string(PROGRAM), 0, 0, Severity::kError,
                        option + ": " + std::move(text)});
    return false;
  };
  const auto warn = [&](const Origin& origin, std::string text) {
    if (origin.cell.line == 0) {
      messages.push_back({std::string(PROGRAM), 0, 0, Severity::kWarning,
                          origin.option + ": " + std::move(text)});
    } else {
      messages.push_back({file, origin.cell.line, origin.cell.column,
                          Severity::kWarning, std::move(text)});
    }
  };

  // A table of ';' or TABs is read as such when its header names the
  // columns that way.
  const std::vector<std::string> wanted = {"station", "name",  "area_km2",
                                           "year",    "month", "rain_mm"};
  CsvTable table;
  TableError tableError;
  std::vector<std::size_t> columns;
  char separator = ',';
  if (!parseCsv(csv, table, tableError) ||
      !findColumns(table, wanted, columns, tableError)) {
    // Reached when the text doesn't parse with commas or its header lacks a wanted column. If no
    // other separator suggests itself, the error from the comma reading is the one reported.
    const char other = otherSeparator(csv);
    if (other == 0) {
      return fail({tableError.line, tableError.column}, tableError.message);
    }
    // Named as the header reads with that separator.
    if (!parseCsv(csv, table, tableError, other) ||
        !findColumns(table, wanted, columns, tableError)) {
      return fail({tableError.line, tableError.column},
                  tableError.message + "; the table looks separated by " +
                      separatorName(other) + ", not by commas");
    }
    separator = other;
  }
  // Only with ';' is a comma in a number taken as the decimal sign; in a table separated by commas
  // it would end the cell.
  const bool decimalComma = separator == ';';

  // Looked up apart from the wanted columns because the heading is optional, while a missing
  // wanted column is an error.
  const std::optional<std::size_t> headingColumn = table.column("heading");
  // Stations are written in the order they first appear. The map alone would sort them by text and
  // put "10" before "2".
  std::vector<std::string> order;
  std::map<std::string, StationRows> stations;
  for (const CsvRow& row : table.rows) {
    const std::string station = fieldOf(row, columns[0]);
    const std::string name = fieldOf(row, columns[1]);
    const std::string areaText = fieldOf(row, columns[2]);
    const std::string yearText = fieldOf(row, columns[3]);
    const std::string monthText = fieldOf(row, columns[4]);
    const std::string rainText = fieldOf(row, columns[5]);
    const CsvPlace stationCell = placeOf(row, columns[0]);
    if (station.empty()) return fail(stationCell, "the station is empty");
    const std::optional<double> area = tableNumber(areaText, decimalComma);
    if (!area) {
      return fail(placeOf(row, columns[2]),
                  "the area_km2 `" + areaText + "` is not a number");
    }
    // The range is checked here because leftAligned would let a longer year push the rain fields
    // out of their columns.
    const std::optional<long> year = parseWhole(yearText);
    if (!year || *year < 0 || *year > 99999) {
      return fail(placeOf(row, columns[3]),
                  "the year `" + yearText +
                      "` is not a whole number of up to 5 digits");
    }
    const std::optional<long> month = parseWhole(monthText);
    if (!month || *month < 1 || *month > MONTHS) {
      return fail(placeOf(row, columns[4]),
                  "the month `" + monthText + "` is not 1 to 12");
    }
    const std::optional<double> rain = tableNumber(rainText, decimalComma);
    if (!rain) {
      return fail(placeOf(row, columns[5]),
                  "the rain_mm `" + rainText + "` is not a number");
    }
    // The key is the code as text, so "1" and "01" are two stations. `added` is true only on a
    // station's first row, which sets the values that later rows are compared with.
    auto [entry, added] = stations.try_emplace(station);
    StationRows& rows = entry->second;
    if (added) {
      order.push_back(station);
      rows.code = station;
      rows.name = name;
      rows.area = *area;
      rows.areaText = areaText;
      if (headingColumn) {
        rows.heading = fieldOf(row, *headingColumn);
        rows.headingCell = placeOf(row, *headingColumn);
      }
      rows.firstLine = row.line;
      rows.stationCell = stationCell;
      rows.nameCell = placeOf(row, columns[1]);
      rows.areaCell = placeOf(row, columns[2]);
      rows.yearCell = placeOf(row, columns[3]);
    } else if (rows.name != name || rows.area != *area) {
      // When both differ, the name's cell is the one pointed at.
      return fail(rows.name != name ? placeOf(row, columns[1])
                                    : placeOf(row, columns[2]),
                  "station " + station + " has the name `" + name +
                      "` and area " + areaText + " here and `" + rows.name +
                      "` and " + rows.areaText + " at line " +
                      std::to_string(rows.firstLine) +
                      ": every row of a station gives the same name and area");
    }
    auto& months = rows.years[*year];
    const MonthCells cells{*rain, placeOf(row, columns[5]), stationCell,
                           placeOf(row, columns[3])};
    // emplace leaves an existing month as it is and reports that, which is how a repeated row is
    // found. As the maps sort by year and month, the table's rows may come in any order.
    if (!months.emplace(static_cast<int>(*month), cells).second) {
      return fail(placeOf(row, columns[4]),
                  "station " + station + " has month " +
                      std::to_string(*month) + " of " + std::to_string(*year) +
                      " twice");
    }
  }
  if (order.empty()) return fail({}, "the table has no rows");
  if (order.size() > static_cast<std::size_t>(MAX_STATIONS)) {
    return fail({}, "the table has " + std::to_string(order.size()) +
                        " stations; an input data file takes at most 10");
  }

  // Slots: the stations' own numbers when every one is 1 to 10.
  std::vector<int> slots;
  // Catches two codes that read as the same number, which would otherwise share a slot.
  std::set<int> taken;
  for (const std::string& station : order) {
    const std::optional<long> number = parseWhole(station);
    if (!number || *number < 1 || *number > MAX_STATIONS ||
        !taken.insert(static_cast<int>(*number)).second) {
      // All or nothing: one unusable code drops the numbers gathered so far. Codes 3 and 7 keep
      // slots 3 and 7, whereas 3 and A12 become slots 1 and 2 in order of appearance.
      slots.clear();
      break;
    }
    slots.push_back(static_cast<int>(*number));
  }
  // Has to be taken before the fallback fills `slots`. `order` is not empty at this point, so an
  // empty list can only mean that the codes were unusable.
  const bool ownSlots = !slots.empty();
  if (!ownSlots) {
    for (std::size_t i = 0; i < order.size(); ++i) {
      slots.push_back(static_cast<int>(i) + 1);
    }
  }

  // Every station the same years, each year twelve months: a year that
  // some station has and another lacks is named with both.
  std::map<long, std::string> anyYears;  // year -> the first station with it
  for (const std::string& station : order) {
    for (const auto& [year, months] : stations[station].years) {
      anyYears.try_emplace(year, station);
    }
  }
  // Gaps are collected instead of failing at the first one, so the user sees all missing years and
  // months at once.
  std::vector<Diagnostic> gaps;
  const auto gap = [&gaps, &file](CsvPlace place, std::string text) {
    gaps.push_back(
        {file, place.line, place.column, Severity::kError, std::move(text)});
  };
  for (const std::string& station : order) {
    const StationRows& rows = stations[station];
    for (const auto& [year, with] : anyYears) {
      if (rows.years.count(year) != 0) continue;
      gap(rows.stationCell,
          "station " + station + " has no rows for " + std::to_string(year) +
              ", which station " + with +
              " has: the stations are summed year row by year "
              "row, so every station needs the same years");
    }
    for (const auto& [year, months] : rows.years) {
      // The months missing, runs of them as "2 to 12".
      std::string missing;
      int count = 0;
      for (int month = 1; month <= MONTHS; ++month) {
        if (months.count(month) != 0) continue;
        int end = month;
        while (end < MONTHS && months.count(end + 1) == 0) ++end;
        // With only months 1, 5 and 6 present this gives "2 to 4, 7 to 12" and a count of 9.
        // Setting month to the end of the run keeps the loop from naming its months again.
        missing += (missing.empty() ? "" : ", ") + std::to_string(month) +
                   (end > month ? " to " + std::to_string(end) : "");
        count += end - month + 1;
        month = end;
      }
      if (count == 0) continue;
      // A year enters the map together with its first month, so begin() exists. The place is the
      // year cell of the earliest month present.
      gap(months.begin()->second.yearCell,
          "station " + station + " has no rain for month" +
              (count == 1 ? " " : "s ") + missing + " of " +
              std::to_string(year));
    }
  }
  if (!gaps.empty()) {
    // The gaps were found station by station; sorting puts them in the order of the table's lines,
    // and the stable sort keeps the order found among those on the same line.
    std::stable_sort(gaps.begin(), gaps.end(),
                     [](const Diagnostic& a, const Diagnostic& b) {
                       return a.line < b.line;
                     });
    messages.insert(messages.end(), gaps.begin(), gaps.end());
    return false;
  }
  // With the gaps ruled out, all stations have the same years, so the first one can speak for the
  // rest, here and in the year counts written below.
  const StationRows& first = stations[order[0]];
  if (first.years.size() > static_cast<std::size_t>(MAX_YEARS)) {
    return fail(first.yearCell,
                "the stations have " + std::to_string(first.years.size()) +
                    " years; an input data file takes at most 30");
  }

  // The limit applies to the bytes after conversion, not to characters: a Hangul syllable takes
  // two bytes in EUC-KR, so a field of 20 bytes holds ten of them. `out` is set only on success.
  const auto euc = [&](const std::string& text, std::size_t limit,
                       const std::string& what, const Origin& origin,
                       std::string& out) {
    const encoding::Conversion converted = encoding::utf8ToEucKr(text);
    std::string problem;
    if (!converted.ok()) {
      problem = what + " `" + text + "` has a character without an EUC-KR code";
    } else if (converted.bytes.size() > limit) {
      problem = what + " `" + text + "` is " +
                std::to_string(converted.bytes.size()) +
                " bytes in EUC-KR; its field holds " + std::to_string(limit);
    } else {
      out = converted.bytes;
      return true;
    }
    return origin.cell.line == 0 ? failOption(origin.option, problem)
                                 : fail(origin.cell, problem);
  };
  const auto number = [&](double value, int width, int decimals,
                          const std::string& what, const Origin& origin,
                          std::string& out) {
    bool rounded = false;
    out = fieldText(value, width, decimals, rounded);
    // Empty means that even the shortest form is too wide, which is an error. A value that fits
    // only with fewer digits is kept and gives a warning.
    if (out.empty()) {
      const std::string problem = what + " " + shortestDouble(value) +
                                  " does not fit the " + std::to_string(width) +
                                  " columns of its field";
      return origin.cell.line == 0 ? failOption(origin.option, problem)
                                   : fail(origin.cell, problem);
    }
    if (rounded) {
      std::string shown = out;
      shown.erase(0, shown.find_first_not_of(' '));
      warn(origin, what + " is written " + shown + " to fit the " +
                       std::to_string(width) + " columns of its field");
    }
    return true;
  };

  std::string name, area, k;
  if (!euc(watershed.name, NAME_BYTES, "the watershed name",
           optionOrigin("--watershed-name"), name) ||
      !number(watershed.area, AREA.width, AREA.decimals, "the watershed area",
              optionOrigin("--watershed-area"), area) ||
      !number(watershed.k, K.width, K.decimals, "the watershed coefficient K",
              optionOrigin("--k"), k)) {
    return false;
  }
  const std::string numberText = std::to_string(watershed.number);
  // Checked by hand because this number goes through rightAligned, which would let a longer one
  // move the area behind it.
  if (numberText.size() > COUNT_WIDTH) {
    return failOption("--watershed-number",
                      "the watershed number " + numberText +
                          " does not fit the " + std::to_string(COUNT_WIDTH) +
                          " columns of its field");
  }
  std::string out =
      name + "\n" + rightAligned(numberText, COUNT_WIDTH) + area + "\n";
  // Each line added to `out` needs exactly one entry here, in the same order: placedFinding takes
  // entry n - 1 for line n, so a missing entry would send later findings to the wrong cells.
  origins.push_back({optionOrigin("--watershed-name"), {}});
  origins.push_back({optionOrigin("--watershed-area"),
                     {fieldOrigin(input::WATERSHED_NUMBER_FIELD,
                                  optionOrigin("--watershed-number")),
                      fieldOrigin(input::WATERSHED_AREA_FIELD,
                                  optionOrigin("--watershed-area"))}});

  const std::string years = std::to_string(first.years.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    const StationRows& rows = stations[order[i]];
    const std::string slot = std::to_string(slots[i]);
    const Origin nameOrigin = cellOrigin(rows.nameCell);
    // Without a heading the line is made from the station's name, so a problem in it is reported
    // at the name's cell.
    const Origin headingOrigin =
        rows.heading.empty() ? nameOrigin : cellOrigin(rows.headingCell);
    std::string stationName, stationArea, heading, code;
    if (!euc(rows.name, STATION_NAME_BYTES, "the name of station " + order[i],
             nameOrigin, stationName) ||
        !euc(rows.heading.empty() ? "STATION " + slot + " : " + rows.name
                                  : rows.heading,
             NAME_BYTES, "the heading of station " + order[i], headingOrigin,
             heading) ||
        !number(rows.area, AREA.width, AREA.decimals,
                "the area of station " + order[i], cellOrigin(rows.areaCell),
                stationArea)) {
      return false;
    }
    // The code goes into the free columns of the year rows, where the
    // stations' own slots don't stand for it.
    if (!ownSlots) {
      const bool control =
          std::any_of(rows.code.begin(), rows.code.end(), [](char c) {
            // Without the cast, the bytes of UTF-8 Korean text would be negative where char is
            // signed, and would count as control characters.
            return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
          });
      if (control) {
        return fail(rows.stationCell,
                    "the station code `" + rows.code +
                        "` holds a control character, which the free "
                        "columns of a year row can't show");
      }
      if (!euc(rows.code, CODE_BYTES, "the station code",
               cellOrigin(rows.stationCell), code)) {
        return false;
      }
    }
    const Origin stationOrigin = cellOrigin(rows.stationCell);
    out += heading + "\n";
    origins.push_back({headingOrigin, {}});
    out += rightAligned(slot, COUNT_WIDTH) + "\n";
    origins.push_back({stationOrigin, {}});
    out += stationName + "\n";
    origins.push_back({nameOrigin, {}});
    out += rightAligned(years, COUNT_WIDTH) + stationArea + "\n";
    origins.push_back(
        {cellOrigin(rows.areaCell),
         {fieldOrigin(input::YEAR_COUNT_FIELD, cellOrigin(rows.yearCell)),
          fieldOrigin(input::STATION_AREA_FIELD, cellOrigin(rows.areaCell))}});
    for (const auto& [year, months] : rows.years) {
      // The gap check has made sure of twelve months, so this is January's row; it stands for the
      // whole line where no single month is meant.
      const MonthCells& firstMonth = months.begin()->second;
      LineOrigin rowOrigin{cellOrigin(firstMonth.stationCell), {}};
      rowOrigin.fields.push_back({1, input::YEAR_ROW_FREE_COLUMNS,
                                  cellOrigin(firstMonth.stationCell)});
      rowOrigin.fields.push_back(fieldOrigin(input::YEAR_LABEL_FIELD,
                                             cellOrigin(firstMonth.yearCell)));
      // The row is free columns, year label, then the rain fields. No columns are computed: the
      // fields fall into place because the map yields months in ascending order and none is
      // missing.
      std::string row = leftAligned(code, CODE_BYTES) +
                        leftAligned(std::to_string(year), LABEL_BYTES);
      for (const auto& [month, cells] : months) {
        const Origin rain = cellOrigin(cells.rainCell);
        std::string field;
        if (!number(cells.rain, RAIN.width, RAIN.decimals,
                    "the rain of station " + order[i] + " in month " +
                        std::to_string(month) + " of " + std::to_string(year),
                    rain, field)) {
          return false;
        }
        row += field;
        rowOrigin.fields.push_back(fieldOrigin(input::monthField(month), rain));
      }
      out += row + "\n";
      origins.push_back(std::move(rowOrigin));
    }
    // The line that closes a station: 0 when another one follows, 1 after the last.
    out += i + 1 == order.size() ? "1\n" : "0\n";
    origins.push_back({stationOrigin, {}});
  }
  out += rightAligned(years, COUNT_WIDTH) + k + "\n";
  origins.push_back(
      {optionOrigin("--k"),
       {fieldOrigin(input::CLOSING_YEAR_COUNT_FIELD,
                    cellOrigin(first.yearCell)),
        fieldOrigin(input::COEFFICIENT_FIELD, optionOrigin("--k"))}});
  input = std::move(out);
  return true;
}

// A finding of check in the file made, `output`, at the cell or option its
// field came from; the place in the file made stays in its text.
Diagnostic placedFinding(const Diagnostic& finding,
                         const std::vector<LineOrigin>& origins,
                         const std::string& file, const std::string& output) {
  const Origin* origin = nullptr;
  if (finding.line >= 1 && !origins.empty()) {
    // A line past the end of the file made, such as where more input was expected, is clamped to
    // the last entry, so the index stays in range.
    const LineOrigin& line = origins[static_cast<std::size_t>(
        std::min<long>(finding.line, static_cast<long>(origins.size())) - 1)];
    origin = &line.line;
    // The line's own origin is the default; a field whose columns include the finding's column
    // replaces it.
    for (const FieldOrigin& field : line.fields) {
      if (finding.column >= field.first && finding.column <= field.last) {
        origin = &field.origin;
      }
    }
  }
  std::string where = output;
  if (finding.line > 0) {
    where += " line " + std::to_string(finding.line);
    if (finding.column > 0) {
      where += ", column " + std::to_string(finding.column);
    }
  }
  Diagnostic placed = finding;
  placed.text += " (" + where + ")";
  // Without a cell to point at, the finding goes under the program's name, led by the option when
  // one is known. Its severity is left as it was.
  if (origin == nullptr || origin->cell.line == 0) {
    placed.file = std::string(PROGRAM);
    placed.line = 0;
    placed.column = 0;
    if (origin != nullptr) placed.text = origin->option + ": " + placed.text;
  } else {
    placed.file = file;
    placed.line = origin->cell.line;
    placed.column = origin->cell.column;
  }
  return placed;
}

}  // namespace

// Does the conversion alone: the result is not passed through checkInput, so the origins are
// dropped and the messages are only those of makeInput.
bool rainTableToInput(std::string_view csv, const std::string& file,
                      const WatershedFields& watershed, std::string& input,
                      std::vector<Diagnostic>& messages) {
  std::vector<LineOrigin> origins;
  return makeInput(csv, file, watershed, input, origins, messages);
}

// Makes the file and then checks its bytes in memory under the name `output`. Warnings from either
// step leave the result usable; an error from either gives false with `input` empty.
bool convertRainTable(std::string_view csv, const std::string& file,
                      const WatershedFields& watershed,
                      const std::string& output, std::string& input,
                      std::vector<Diagnostic>& messages) {
  std::vector<LineOrigin> origins;
  if (!makeInput(csv, file, watershed, input, origins, messages)) {
    return false;
  }
  const std::vector<Diagnostic> findings = checkInput(input, output);
  for (const Diagnostic& finding : findings) {
    // Added behind makeInput's own warnings, so messages about rounding come before the findings
    // of the check.
    messages.push_back(placedFinding(finding, origins, file, output));
  }
  // Only the check's findings need to be looked at, since makeInput has returned true and so added
  // no errors.
  if (checkStatus(findings) == CHECK_ERRORS) {
    input.clear();
    return false;
  }
  return true;
}

}  // namespace kajiyama::batch
