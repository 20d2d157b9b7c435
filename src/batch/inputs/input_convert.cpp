#include "batch/inputs/input_convert.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

#include "arithmetic/decimal_text.h"
#include "batch/inputs/csv_table.h"
#include "encoding/euc_kr.h"
#include "input/input_format.h"
#include "records/field_input.h"
#include "watershed/month_grid.h"

namespace kajiyama::batch {

namespace {

// The fields written, as the run reads them.
constexpr input::FieldColumns AREA = input::STATION_AREA_FIELD;
constexpr input::FieldColumns RAIN = input::monthField(1);
constexpr input::FieldColumns K = input::COEFFICIENT_FIELD;
constexpr int COUNT_WIDTH = input::YEAR_COUNT_FIELD.width;
constexpr auto NAME_BYTES = static_cast<std::size_t>(input::NAME_FIELD.width);
constexpr auto STATION_NAME_BYTES =
    static_cast<std::size_t>(input::STATION_NAME_FIELD.width);
constexpr auto CODE_BYTES =
    static_cast<std::size_t>(input::YEAR_ROW_FREE_COLUMNS);
constexpr auto LABEL_BYTES =
    static_cast<std::size_t>(input::YEAR_LABEL_FIELD.width);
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
  const auto byte = [&bytes](std::size_t i) {
    return static_cast<unsigned>(static_cast<unsigned char>(bytes[i]));
  };
  if (length == 1) return byte(0);
  unsigned value = byte(0) & (0xFFu >> (length + 1));
  for (std::size_t i = 1; i < length; ++i)
    value = (value << 6) | (byte(i) & 0x3Fu);
  return value;
}

std::string rightAligned(const std::string& text, std::size_t width) {
  return text.size() >= width ? text
                              : std::string(width - text.size(), ' ') + text;
}

std::string leftAligned(const std::string& text, std::size_t width) {
  std::string padded = text;
  if (padded.size() < width) padded.resize(width, ' ');
  return padded;
}

std::string shortestDouble(double value) { return shortestText(value); }

struct StationRows {
  std::string code;
  std::string name;
  double area = 0.0;
  std::string areaText;
  std::string heading;  // UTF-8; empty: "STATION n : name"
  long firstLine = 0;
  // year -> month -> the rain and the line it came from
  std::map<long, std::map<int, std::pair<double, long>>> years;
};

}  // namespace

bool utf8ToEucKrFile(std::string_view utf8, const std::string& file,
                     std::string& euc, std::vector<Diagnostic>& messages) {
  euc.clear();
  const std::string_view text = utf8;
  std::size_t pos = utf8.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  // A file that is not UTF-8 throughout is most likely EUC-KR already:
  // one error at its first byte that is not UTF-8, and nothing converted.
  for (std::size_t at = pos; at < text.size();) {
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
  while (pos < text.size()) {
    const encoding::Conversion part = encoding::utf8ToEucKr(text.substr(pos));
    euc += part.bytes;
    if (part.ok()) break;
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
    pos = at + length;
  }
  if (!ok) euc.clear();
  return ok;
}

std::string fieldText(double value, int width, int decimals, bool& rounded) {
  rounded = false;
  const float wanted = static_cast<float>(value);
  std::string best;
  for (int d = decimals; d <= width - 2; ++d) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", d, value);
    const std::string candidate = text;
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

bool rainTableToInput(std::string_view csv, const std::string& file,
                      const WatershedFields& watershed, std::string& input,
                      std::vector<Diagnostic>& messages) {
  input.clear();
  const auto fail = [&](long line, std::string text) {
    messages.push_back({file, line, 0, Severity::kError, std::move(text)});
    return false;
  };
  const auto warn = [&](long line, std::string text) {
    messages.push_back({file, line, 0, Severity::kWarning, std::move(text)});
  };

  CsvTable table;
  TableError tableError;
  std::vector<std::size_t> columns;
  if (!parseCsv(csv, table, tableError) ||
      !findColumns(table,
                   {"station", "name", "area_km2", "year", "month", "rain_mm"},
                   columns, tableError)) {
    return fail(tableError.line, tableError.message);
  }

  const std::optional<std::size_t> headingColumn = table.column("heading");
  std::vector<std::string> order;
  std::map<std::string, StationRows> stations;
  for (const CsvRow& row : table.rows) {
    const std::string station = fieldOf(row, columns[0]);
    const std::string name = fieldOf(row, columns[1]);
    const std::string areaText = fieldOf(row, columns[2]);
    const std::string yearText = fieldOf(row, columns[3]);
    const std::string monthText = fieldOf(row, columns[4]);
    const std::string rainText = fieldOf(row, columns[5]);
    if (station.empty()) return fail(row.line, "the station is empty");
    const std::optional<double> area = parseNumber(areaText);
    if (!area) {
      return fail(row.line, "the area_km2 `" + areaText + "` is not a number");
    }
    const std::optional<long> year = parseWhole(yearText);
    if (!year || *year < 0 || *year > 99999) {
      return fail(row.line, "the year `" + yearText +
                                "` is not a whole number of up to 5 digits");
    }
    const std::optional<long> month = parseWhole(monthText);
    if (!month || *month < 1 || *month > MONTHS) {
      return fail(row.line, "the month `" + monthText + "` is not 1 to 12");
    }
    const std::optional<double> rain = parseNumber(rainText);
    if (!rain) {
      return fail(row.line, "the rain_mm `" + rainText + "` is not a number");
    }
    auto [entry, added] = stations.try_emplace(station);
    StationRows& rows = entry->second;
    if (added) {
      order.push_back(station);
      rows.code = station;
      rows.name = name;
      rows.area = *area;
      rows.areaText = areaText;
      if (headingColumn) rows.heading = fieldOf(row, *headingColumn);
      rows.firstLine = row.line;
    } else if (rows.name != name || rows.area != *area) {
      return fail(row.line, "station " + station + " has the name `" + name +
                                "` and area " + areaText + " here and `" +
                                rows.name + "` and " + rows.areaText +
                                " at line " + std::to_string(rows.firstLine) +
                                ": every row of a station gives the same name "
                                "and area");
    }
    auto& months = rows.years[*year];
    if (!months
             .emplace(static_cast<int>(*month), std::make_pair(*rain, row.line))
             .second) {
      return fail(row.line, "station " + station + " has month " +
                                std::to_string(*month) + " of " +
                                std::to_string(*year) + " twice");
    }
  }
  if (order.empty()) return fail(0, "the table has no rows");
  if (order.size() > static_cast<std::size_t>(MAX_STATIONS)) {
    return fail(0, "the table has " + std::to_string(order.size()) +
                       " stations; an input data file takes at most 10");
  }

  // Slots: the stations' own numbers when every one is 1 to 10.
  std::vector<int> slots;
  std::set<int> taken;
  for (const std::string& station : order) {
    const std::optional<long> number = parseWhole(station);
    if (!number || *number < 1 || *number > MAX_STATIONS ||
        !taken.insert(static_cast<int>(*number)).second) {
      slots.clear();
      break;
    }
    slots.push_back(static_cast<int>(*number));
  }
  const bool ownSlots = !slots.empty();
  if (!ownSlots) {
    for (std::size_t i = 0; i < order.size(); ++i) {
      slots.push_back(static_cast<int>(i) + 1);
    }
  }

  // Every station the same years, each year twelve months.
  const StationRows& first = stations[order[0]];
  for (const std::string& station : order) {
    const StationRows& rows = stations[station];
    std::vector<long> years, firstYears;
    for (const auto& [year, months] : rows.years) years.push_back(year);
    for (const auto& [year, months] : first.years) firstYears.push_back(year);
    if (years != firstYears) {
      const auto range = [](const std::vector<long>& list) {
        return std::to_string(list.front()) + " to " +
               std::to_string(list.back()) + " (" +
               std::to_string(list.size()) +
               (list.size() == 1 ? " year)" : " years)");
      };
      return fail(rows.firstLine,
                  "station " + station + " has the years " + range(years) +
                      " and station " + order[0] + " " + range(firstYears) +
                      ": the stations are summed year row by year row, so "
                      "every station needs the same years");
    }
    for (const auto& [year, months] : rows.years) {
      for (int month = 1; month <= MONTHS; ++month) {
        if (months.count(month) == 0) {
          return fail(rows.firstLine, "station " + station +
                                          " has no rain for month " +
                                          std::to_string(month) + " of " +
                                          std::to_string(year));
        }
      }
    }
  }
  if (first.years.size() > static_cast<std::size_t>(MAX_YEARS)) {
    return fail(first.firstLine,
                "the stations have " + std::to_string(first.years.size()) +
                    " years; an input data file takes at most 30");
  }

  const auto euc = [&](const std::string& text, std::size_t limit,
                       const std::string& what, long line, std::string& out) {
    const encoding::Conversion converted = encoding::utf8ToEucKr(text);
    if (!converted.ok()) {
      return fail(line, what + " `" + text +
                            "` has a character without an "
                            "EUC-KR code");
    }
    if (converted.bytes.size() > limit) {
      return fail(line, what + " `" + text + "` is " +
                            std::to_string(converted.bytes.size()) +
                            " bytes in EUC-KR; its field holds " +
                            std::to_string(limit));
    }
    out = converted.bytes;
    return true;
  };
  const auto number = [&](double value, int width, int decimals,
                          const std::string& what, long line,
                          std::string& out) {
    bool rounded = false;
    out = fieldText(value, width, decimals, rounded);
    if (out.empty()) {
      return fail(line, what + " " + shortestDouble(value) +
                            " does not fit the " + std::to_string(width) +
                            " columns of its field");
    }
    if (rounded) {
      std::string shown = out;
      shown.erase(0, shown.find_first_not_of(' '));
      warn(line, what + " is written " + shown + " to fit the " +
                     std::to_string(width) + " columns of its field");
    }
    return true;
  };

  std::string name, area, k;
  if (!euc(watershed.name, NAME_BYTES, "the watershed name", 0, name) ||
      !number(watershed.area, AREA.width, AREA.decimals, "the watershed area",
              0, area) ||
      !number(watershed.k, K.width, K.decimals, "the watershed coefficient K",
              0, k)) {
    return false;
  }
  const std::string numberText = std::to_string(watershed.number);
  if (numberText.size() > COUNT_WIDTH) {
    return fail(0, "the watershed number " + numberText + " does not fit the " +
                       std::to_string(COUNT_WIDTH) + " columns of its field");
  }
  std::string out =
      name + "\n" + rightAligned(numberText, COUNT_WIDTH) + area + "\n";

  const std::string years = std::to_string(first.years.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    const StationRows& rows = stations[order[i]];
    const std::string slot = std::to_string(slots[i]);
    std::string stationName, stationArea, heading;
    if (!euc(rows.name, STATION_NAME_BYTES, "the name of station " + order[i],
             rows.firstLine, stationName) ||
        !euc(rows.heading.empty() ? "STATION " + slot + " : " + rows.name
                                  : rows.heading,
             NAME_BYTES, "the heading of station " + order[i], rows.firstLine,
             heading) ||
        !number(rows.area, AREA.width, AREA.decimals,
                "the area of station " + order[i], rows.firstLine,
                stationArea)) {
      return false;
    }
    const bool codeFits =
        !ownSlots && rows.code.size() <= CODE_BYTES &&
        std::all_of(rows.code.begin(), rows.code.end(),
                    [](char c) { return c >= 0x20 && c < 0x7F; });
    const std::string code = codeFits ? rows.code : std::string();
    out += heading + "\n";
    out += rightAligned(slot, COUNT_WIDTH) + "\n";
    out += stationName + "\n";
    out += rightAligned(years, COUNT_WIDTH) + stationArea + "\n";
    for (const auto& [year, months] : rows.years) {
      std::string row = leftAligned(code, CODE_BYTES) +
                        leftAligned(std::to_string(year), LABEL_BYTES);
      for (const auto& [month, rain] : months) {
        std::string field;
        if (!number(rain.first, RAIN.width, RAIN.decimals,
                    "the rain of station " + order[i] + " in month " +
                        std::to_string(month) + " of " + std::to_string(year),
                    rain.second, field)) {
          return false;
        }
        row += field;
      }
      out += row + "\n";
    }
    out += i + 1 == order.size() ? "1\n" : "0\n";
  }
  out += rightAligned(years, COUNT_WIDTH) + k + "\n";
  input = std::move(out);
  return true;
}

}  // namespace kajiyama::batch
