#include "batch/inputs/input_check.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>

#include "batch/diagnostics/diagnostics.h"
#include "batch/files/file_bytes.h"
#include "batch/outputs/csv_writer.h"
#include "batch/results/run_messages.h"
#include "batch/results/run_one.h"
#include "encoding/euc_kr.h"
#include "records/failures.h"
#include "records/field_input.h"
#include "records/layout.h"
#include "watershed/month_grid.h"

namespace kajiyama::batch {

namespace {

using records::DescriptorKind;
using records::Failure;

// The layouts of the input data file's records, as the run reads them.
constexpr records::Layout NAME_RECORD = records::layout("(A80)");
constexpr records::Layout AREA_RECORD = records::layout("(I5,F10.3)");
constexpr records::Layout STATION_NUMBER_RECORD = records::layout("(I5)");
constexpr records::Layout STATION_NAME_RECORD = records::layout("(A40)");
constexpr records::Layout YEAR_ROW = records::layout("(10X,A5,12F6.1)");
constexpr records::Layout FLAG_RECORD = records::layout("(I1)");
constexpr records::Layout CLOSING_RECORD = records::layout("(I5,F10.5)");

constexpr int TEXT_ITEM_BYTES = 80;
constexpr int YEAR_ROW_FREE_COLUMNS = 10;  // 10X
constexpr int YEAR_ROW_FIRST_MONTH_COLUMN = 16;
constexpr int YEAR_ROW_READ_COLUMNS = 87;

// Plausible monthly rainfall, mm.
constexpr float LEAST_MONTHLY_RAIN = 0.0f;
constexpr float MOST_MONTHLY_RAIN = 1500.0f;
// Plausible watershed coefficients.
constexpr float LEAST_COEFFICIENT = 0.0f;
constexpr float LARGEST_COEFFICIENT = 2.0f;
// How far the station areas may add up away from the watershed area.
constexpr double AREA_SUM_TOLERANCE = 0.01;

// The record being read, with the column reached: the record source of the
// record layer's numeric field collection.
class RecordCursor {
 public:
  explicit RecordCursor(std::string_view record) : record_(record) {}
  int peek() const {
    return pos_ < record_.size() ? static_cast<unsigned char>(record_[pos_])
                                 : records::RECORD_END;
  }
  void take() { ++pos_; }
  std::size_t pos() const { return pos_; }
  std::string_view record() const { return record_; }

 private:
  std::string_view record_;
  std::size_t pos_ = 0;
};

// One field of a record as the run reads it.
struct FieldRead {
  DescriptorKind kind = DescriptorKind::kText;
  int column = 0;  // 1-based, where the field begins
  int width = 0;
  int decimals = 0;
  std::string text;     // the bytes taken (A), or the collected text (I, F)
  int commaColumn = 0;  // where a comma ended the field, 0 when none did
  int32_t integer = 0;
  float real = 0.0f;
  Failure failure = Failure::kNone;
};

// Reads the data fields of `layout` (a layout without groups) from
// `record`, under the same rules as the run's read statement.
std::vector<FieldRead> readFields(std::string_view record,
                                  const records::Layout& layout) {
  std::vector<FieldRead> fields;
  RecordCursor cursor(record);
  const auto textEnds = [&cursor] {
    return cursor.peek() == records::RECORD_END || cursor.peek() == '\r';
  };
  for (int i = 0; i < layout.size; ++i) {
    const records::Descriptor& d = layout.descriptors[i];
    if (d.kind == DescriptorKind::kSkip) {
      for (int n = 0; n < d.count && cursor.peek() != records::RECORD_END;
           ++n) {
        cursor.take();
      }
      continue;
    }
    if (!d.isData()) continue;
    for (int repeat = 0; repeat < d.count; ++repeat) {
      FieldRead field;
      field.kind = d.kind;
      field.column = static_cast<int>(cursor.pos()) + 1;
      field.width = d.width;
      field.decimals = d.decimals;
      if (d.kind == DescriptorKind::kText) {
        const int width = d.width == 0 ? TEXT_ITEM_BYTES : d.width;
        for (int n = 0; n < width - TEXT_ITEM_BYTES && !textEnds(); ++n) {
          cursor.take();
        }
        for (int n = 0; n < std::min(width, TEXT_ITEM_BYTES) && !textEnds();
             ++n) {
          field.text.push_back(static_cast<char>(cursor.peek()));
          cursor.take();
        }
      } else {
        const std::size_t start = cursor.pos();
        records::collectNumericField(cursor, d.width, field.text);
        if (cursor.pos() > start && record[cursor.pos() - 1] == ',') {
          field.commaColumn = static_cast<int>(cursor.pos());
        }
        if (d.kind == DescriptorKind::kInteger) {
          const records::IntegerField value =
              records::convertInteger(field.text);
          field.integer = value.value;
          field.failure = value.failure;
        } else {
          const records::RealField value =
              records::convertReal(field.text, d.decimals);
          field.real = value.value;
          field.failure = value.failure;
        }
      }
      fields.push_back(std::move(field));
    }
  }
  return fields;
}

// The records of the file: each ends at its LF, the last one where the file
// ends; no record follows the file's last LF.
std::vector<std::string_view> splitRecords(std::string_view bytes) {
  std::vector<std::string_view> records;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    if (end == std::string_view::npos) {
      records.push_back(bytes);
      break;
    }
    records.push_back(bytes.substr(0, end));
    bytes.remove_prefix(end + 1);
  }
  return records;
}

std::string fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// a / b with 4 decimals, or in 6 significant digits when it is large.
std::string ratio(double a, double b) {
  const double value = b == 0.0 ? 0.0 : a / b;
  if (std::fabs(value) < 1e4) return fixed(value, 4);
  char text[64];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

// An area in km² with 3 decimals, or in 4 significant digits below 0.001.
std::string areaText(double area) {
  if (area == 0.0 || std::fabs(area) >= 0.001) return fixed(area, 3);
  char text[64];
  std::snprintf(text, sizeof text, "%.4g", area);
  return text;
}

std::string trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

bool isBlankRecord(std::string_view record) {
  return std::all_of(record.begin(), record.end(),
                     [](char c) { return c == ' ' || c == '\t' || c == '\r'; });
}

// Whether `bytes` is UTF-8, allowing a last character cut short by the end
// of a field.
bool looksLikeUtf8(std::string_view bytes) {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::size_t length = encoding::utf8SequenceLength(bytes.substr(pos));
    if (length == 0) break;
    pos += length;
  }
  if (pos == bytes.size()) return true;
  const auto lead = static_cast<unsigned char>(bytes[pos]);
  const std::size_t rest = bytes.size() - pos;
  const std::size_t wanted = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  if (lead < 0xC2 || lead > 0xF4 || rest >= wanted) return false;
  for (std::size_t i = pos + 1; i < bytes.size(); ++i) {
    if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80) return false;
  }
  return true;
}

bool hasHighByte(std::string_view bytes) {
  return std::any_of(bytes.begin(), bytes.end(), [](char c) {
    return static_cast<unsigned char>(c) >= 0x80;
  });
}

std::string hexByte(unsigned char byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

class Checker {
 public:
  Checker(std::string_view bytes, const std::string& file)
      : records_(splitRecords(bytes)), file_(file) {}

  std::vector<Diagnostic> run() {
    check();
    std::stable_sort(findings_.begin(), findings_.end(),
                     [](const Diagnostic& a, const Diagnostic& b) {
                       return a.line != b.line ? a.line < b.line
                                               : a.column < b.column;
                     });
    return std::move(findings_);
  }

 private:
  // The station block being read, and what later checks need of it.
  struct Block {
    int ordinal = 0;
    long countLine = 0;
    int32_t station = 0;
    int32_t yearCount = 0;
    std::optional<float> area;
    std::vector<std::string> labels;  // trimmed, one per year row read
  };

  void error(long line, int column, std::string message) {
    findings_.push_back(
        {file_, line, column, Severity::kError, std::move(message)});
  }
  void warning(long line, int column, std::string message) {
    findings_.push_back(
        {file_, line, column, Severity::kWarning, std::move(message)});
  }

  // The next record, or nothing at the end of the file.
  std::optional<std::string_view> next() {
    if (next_ == records_.size()) return std::nullopt;
    return records_[next_++];
  }
  long line() const { return static_cast<long>(next_); }

  // The end of the file where a record other than a year row is due.
  void endOfFile(std::string_view due) {
    error(static_cast<long>(records_.size()) + 1, 1,
          "F6501 end of file encountered: the file ends where " +
              std::string(due) + " is due");
  }

  // A TAB within the columns the record's layout reads.
  void checkTab(std::string_view record, int readColumns,
                std::string_view recordName) {
    const std::size_t readEnd =
        std::min(record.size(), static_cast<std::size_t>(readColumns));
    const std::size_t tab = record.substr(0, readEnd).find('\t');
    if (tab == std::string_view::npos) return;
    warning(line(), static_cast<int>(tab) + 1,
            "a TAB in " + std::string(recordName) +
                ": every field is counted in bytes and a TAB is one byte "
                "however wide it shows, so the fields after it are not where "
                "they seem; use blanks");
  }

  // The first byte in the columns `from` to `to` (1-based, inclusive),
  // whose place decides what is read, that does not take one column per
  // byte: UTF-8 text (3 bytes for a character 2 columns wide) or a byte that
  // is neither ASCII nor part of an EUC-KR character (2 bytes, 2 columns).
  void checkAscii(std::string_view record, int from, int to,
                  std::string_view columnsName) {
    int column = from;
    while (column <= to && static_cast<std::size_t>(column) <= record.size()) {
      const std::string_view rest = record.substr(column - 1);
      const auto byte = static_cast<unsigned char>(rest[0]);
      if (byte < 0x80) {
        ++column;
        continue;
      }
      const bool utf8 = encoding::utf8SequenceLength(rest) >= 3;
      if (!utf8 && rest.size() >= 2 &&
          encoding::eucKrToUtf8(rest.substr(0, 2)).ok()) {
        column += 2;
        continue;
      }
      warning(line(), column,
              "byte " + hexByte(byte) + " in " + std::string(columnsName) +
                  (utf8 ? " starts UTF-8 text"
                        : " is neither ASCII nor EUC-KR text") +
                  ": columns count bytes, and a character of more bytes than "
                  "it shows columns moves every field after it");
      return;
    }
  }

  // A numeric field: its read failure, a comma that ends it, and a value
  // that its implied decimals divide.
  bool checkNumber(const FieldRead& field, std::string_view what,
                   std::string_view unit = {}) {
    if (field.failure != Failure::kNone) {
      error(line(), field.column,
            failureSummary(field.failure) + " in " + std::string(what) + ": `" +
                quoteBytes(field.text) + "`");
      return false;
    }
    const std::string value = field.kind == DescriptorKind::kInteger
                                  ? std::to_string(field.integer)
                                  : shortestFloat(field.real);
    if (field.commaColumn != 0) {
      warning(line(), field.commaColumn,
              "a comma ends " + std::string(what) + " (it reads as " + value +
                  ") and the next field begins right after it; write a "
                  "decimal point and no thousands separator");
    }
    if (field.kind == DescriptorKind::kReal && field.real != 0.0f &&
        field.text.find('.') == std::string::npos) {
      warning(line(), field.column,
              std::string(what) + ", `" + quoteBytes(field.text) +
                  "`, has no decimal point and reads as " + value +
                  (unit.empty() ? "" : " ") + std::string(unit) + " (" +
                  std::to_string(field.decimals) + " implied decimal" +
                  (field.decimals == 1 ? "" : "s") + "); write `" +
                  quoteBytes(field.text) + ".`");
    }
    return true;
  }

  // A name: UTF-8 where EUC-KR is read, or a character cut by the field.
  void checkName(const FieldRead& field, std::string_view what) {
    if (!hasHighByte(field.text)) return;
    const encoding::Conversion euc = encoding::eucKrToUtf8(field.text);
    if (euc.ok()) return;
    if (looksLikeUtf8(field.text)) {
      const auto first = std::find_if(
          field.text.begin(), field.text.end(),
          [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
      warning(line(),
              field.column + static_cast<int>(first - field.text.begin()),
              std::string(what) +
                  " is UTF-8, not EUC-KR: the report shows other characters "
                  "(convert the file with `kajiyama-batch convert "
                  "--from-utf8`)");
      return;
    }
    const bool cutAtEnd = euc.errorOffset + 1 == field.text.size() &&
                          static_cast<int>(field.text.size()) == field.width;
    warning(line(), field.column + static_cast<int>(euc.errorOffset),
            cutAtEnd ? std::string(what) +
                           " is cut inside a character at "
                           "its last column, " +
                           std::to_string(field.column + field.width - 1)
                     : std::string(what) + " is not valid EUC-KR text");
  }

  void check() {
    // Record 1: the watershed name.
    std::optional<std::string_view> record = next();
    if (!record) return endOfFile("the watershed name record (line 1)");
    {
      const std::vector<FieldRead> fields = readFields(*record, NAME_RECORD);
      checkTab(*record, TEXT_ITEM_BYTES, "the watershed name");
      checkName(fields[0], "the watershed name");
    }

    // Record 2: the watershed number and area.
    record = next();
    if (!record) return endOfFile("the watershed area record (line 2)");
    std::optional<float> watershedArea;
    const long areaLine = line();
    int areaColumn = 6;
    {
      const std::vector<FieldRead> fields = readFields(*record, AREA_RECORD);
      checkTab(*record, 15, "the watershed area record");
      checkAscii(*record, 1, 15, "the watershed area record");
      checkNumber(fields[0], "the watershed number");
      areaColumn = fields[1].column;
      if (checkNumber(fields[1], "the watershed area", "km\xC2\xB2")) {
        watershedArea = fields[1].real;
      }
    }

    std::vector<Block> blocks;
    std::map<int32_t, long> slots;  // station number -> its first block's line
    for (;;) {
      Block block;
      block.ordinal = static_cast<int>(blocks.size()) + 1;
      const std::string name = "station block " + std::to_string(block.ordinal);

      // Record 3: the station heading.
      record = next();
      if (!record) return endOfFile("the heading record of " + name);
      {
        const std::vector<FieldRead> fields = readFields(*record, NAME_RECORD);
        checkTab(*record, TEXT_ITEM_BYTES, "the heading of " + name);
        checkName(fields[0], "the heading of " + name);
      }

      // Record 4: the station number.
      record = next();
      if (!record) return endOfFile("the station number record of " + name);
      {
        const std::vector<FieldRead> fields =
            readFields(*record, STATION_NUMBER_RECORD);
        checkTab(*record, 5, "the station number record");
        checkAscii(*record, 1, 5, "the station number record");
        if (checkNumber(fields[0], "the station number of " + name)) {
          block.station = fields[0].integer;
          if (block.station < 1 || block.station > MAX_STATIONS) {
            error(line(), fields[0].column,
                  "station number " + std::to_string(block.station) + " of " +
                      name + " is outside 1 to " +
                      std::to_string(MAX_STATIONS));
          } else if (const auto earlier = slots.find(block.station);
                     earlier != slots.end()) {
            warning(line(), fields[0].column,
                    "station number " + std::to_string(block.station) +
                        " is also the number of the station block at line " +
                        std::to_string(earlier->second) + ": " + name +
                        "'s weighted rainfall replaces the earlier block's in "
                        "its years, and the earlier station drops out of the "
                        "area rainfall there");
          } else {
            slots.emplace(block.station, line());
          }
        }
      }

      // Record 5: the station name.
      record = next();
      if (!record) return endOfFile("the station name record of " + name);
      {
        const std::vector<FieldRead> fields =
            readFields(*record, STATION_NAME_RECORD);
        checkTab(*record, 40, "the station name of " + name);
        checkName(fields[0], "the station name of " + name);
      }

      // Record 6: the year count and the station area.
      record = next();
      if (!record) {
        return endOfFile("the year count and station area record of " + name);
      }
      block.countLine = line();
      {
        const std::vector<FieldRead> fields = readFields(*record, AREA_RECORD);
        checkTab(*record, 15, "the year count and station area record");
        checkAscii(*record, 1, 15, "the year count and station area record");
        if (!checkNumber(fields[0], "the year count of " + name)) return;
        block.yearCount = fields[0].integer;
        if (block.yearCount > MAX_YEARS) {
          return error(line(), fields[0].column,
                       "year count " + std::to_string(block.yearCount) +
                           " of " + name + " is above " +
                           std::to_string(MAX_YEARS));
        }
        if (checkNumber(fields[1], "the station area of " + name,
                        "km\xC2\xB2")) {
          block.area = fields[1].real;
        }
      }

      // Records 7: the year rows.
      for (int year = 1; year <= block.yearCount; ++year) {
        record = next();
        if (!record) {
          return error(static_cast<long>(records_.size()) + 1, 1,
                       "the file ends before year row " + std::to_string(year) +
                           " of " + std::to_string(block.yearCount) + " of " +
                           name);
        }
        checkYearRow(*record, block, year, blocks);
      }

      // Record 8: the continuation flag.
      record = next();
      if (!record) return endOfFile("the continuation flag record of " + name);
      int32_t flag = 0;
      {
        const std::vector<FieldRead> fields = readFields(*record, FLAG_RECORD);
        checkTab(*record, 1, "the continuation flag record");
        checkAscii(*record, 1, 1, "the continuation flag record");
        if (!checkNumber(fields[0], "the continuation flag of " + name)) {
          return;
        }
        flag = fields[0].integer;
      }
      blocks.push_back(std::move(block));
      if (flag != 0) break;
    }

    // The watershed area against the station areas.
    bool rowsToWeigh = false;
    double stationAreas = 0.0;
    bool everyArea = true;
    for (const Block& block : blocks) {
      rowsToWeigh = rowsToWeigh || block.yearCount >= 1;
      if (block.area) {
        stationAreas += static_cast<double>(*block.area);
      } else {
        everyArea = false;
      }
    }
    if (watershedArea && *watershedArea == 0.0f && rowsToWeigh) {
      error(areaLine, areaColumn,
            "the watershed area is 0: the Thiessen weights divide by it and "
            "the run stops with a floating-point fault");
    } else if (watershedArea && everyArea) {
      const double area = static_cast<double>(*watershedArea);
      if (std::fabs(stationAreas - area) >
          AREA_SUM_TOLERANCE * std::fabs(area)) {
        warning(areaLine, areaColumn,
                "the station areas add up to " + areaText(stationAreas) +
                    " km\xC2\xB2 and the watershed area is " + areaText(area) +
                    " km\xC2\xB2: the area rainfall comes out scaled by " +
                    ratio(stationAreas, area));
      }
    }

    // Record 9: the closing record.
    record = next();
    if (!record) return endOfFile("the closing record");
    {
      const std::vector<FieldRead> fields = readFields(*record, CLOSING_RECORD);
      checkTab(*record, 15, "the closing record");
      checkAscii(*record, 1, 15, "the closing record");
      if (checkNumber(fields[0], "the year count of the closing record")) {
        const int32_t count = fields[0].integer;
        if (count < 1 || count > MAX_YEARS) {
          error(line(), fields[0].column,
                "year count " + std::to_string(count) +
                    " of the closing record is outside 1 to " +
                    std::to_string(MAX_YEARS));
        } else {
          for (const Block& block : blocks) {
            if (block.yearCount == count) continue;
            warning(line(), fields[0].column,
                    "the closing record counts " + years(count) +
                        " and station block " + std::to_string(block.ordinal) +
                        " (line " + std::to_string(block.countLine) + ") " +
                        years(block.yearCount) + ": " +
                        countEffect(block, &block == &blocks.back(), count));
          }
        }
      }
      if (checkNumber(fields[1], "the watershed coefficient K")) {
        const float k = fields[1].real;
        if (!(k >= LEAST_COEFFICIENT && k <= LARGEST_COEFFICIENT)) {
          warning(line(), fields[1].column,
                  "the watershed coefficient K is " + shortestFloat(k) +
                      ", outside 0 to 2");
        }
      }
    }

    // Nothing after the closing record is read.
    for (std::size_t i = next_; i < records_.size(); ++i) {
      if (isBlankRecord(records_[i])) continue;
      warning(static_cast<long>(i) + 1, 1,
              "this record and any after it follow the closing record and "
              "are not read");
      break;
    }
  }

  static std::string years(int32_t count) {
    return std::to_string(count) + (count == 1 ? " year" : " years");
  }

  // What a station block's year count other than the closing count does.
  static std::string countEffect(const Block& block, bool last, int32_t count) {
    const std::string own = std::to_string(block.yearCount);
    const std::string closing = std::to_string(count);
    if (last) {
      return block.yearCount < count
                 ? "the runoff stages run over " + closing +
                       " years and the area rainfall of the years above " +
                       own + " is 0"
                 : "the runoff stages leave out the years above " + closing;
    }
    return block.yearCount < count ? "the area rainfall of the years above " +
                                         own + " lacks this station's share"
                                   : "this station's years above " + closing +
                                         " are left out of the runoff stages";
  }

  void checkYearRow(std::string_view record, Block& block, int year,
                    const std::vector<Block>& earlier) {
    const std::string where = "year row " + std::to_string(year) +
                              " of station block " +
                              std::to_string(block.ordinal);
    const std::vector<FieldRead> fields = readFields(record, YEAR_ROW);
    checkTab(record, YEAR_ROW_READ_COLUMNS, where);
    checkAscii(record, 1, YEAR_ROW_FREE_COLUMNS,
               "the free columns 1-10 of a year row");
    checkAscii(record, YEAR_ROW_FIRST_MONTH_COLUMN, YEAR_ROW_READ_COLUMNS,
               "the rainfall columns 16-87 of a year row");

    const FieldRead& label = fields[0];
    const std::string trimmedLabel = trimmed(label.text);
    block.labels.push_back(trimmedLabel);
    for (const Block& other : earlier) {
      if (static_cast<int>(other.labels.size()) < year) continue;
      const std::string& otherLabel = other.labels[year - 1];
      if (otherLabel != trimmedLabel) {
        warning(line(), label.column,
                "year `" + quoteBytes(trimmedLabel) + "` in " + where +
                    " where station block " + std::to_string(other.ordinal) +
                    " has `" + quoteBytes(otherLabel) +
                    "`: the stations are summed row by row, whatever the year");
      }
      break;
    }

    for (int month = 1; month <= MONTHS; ++month) {
      const FieldRead& field = fields[static_cast<std::size_t>(month)];
      const std::string what =
          "month " + std::to_string(month) + " of " + where;
      if (!checkNumber(field, what, "mm")) continue;
      if (field.real < LEAST_MONTHLY_RAIN || field.real > MOST_MONTHLY_RAIN) {
        warning(line(), field.column,
                "the rainfall of " + what + " is " + shortestFloat(field.real) +
                    " mm, outside 0 to 1500 mm");
      }
    }
  }

  std::vector<std::string_view> records_;
  std::size_t next_ = 0;
  std::string file_;
  std::vector<Diagnostic> findings_;
};

}  // namespace

std::vector<Diagnostic> checkInput(std::string_view bytes,
                                   const std::string& file) {
  return Checker(bytes, file).run();
}

std::vector<Diagnostic> checkInputFile(const std::string& path) {
  std::string bytes;
  const Failure failure = readWholeFile(path, bytes);
  if (failure != Failure::kNone) {
    return {{path, 0, 0, Severity::kError, failureSummary(failure)}};
  }
  std::vector<Diagnostic> findings = checkInput(bytes, path);
  if (checkStatus(findings) == CHECK_ERRORS) return findings;
  // Every field reads: what is left to fail is the arithmetic of the run (a
  // rainfall of 1.E+38, a watershed area of 1.E-38), so the stages run in
  // memory, the report going nowhere.
  const RunOutcome outcome = runOne(path, discardedReport());
  // A failure to open (the file gone since it was read above) says nothing
  // of the input.
  const bool openFailed =
      !outcome.failures.empty() &&
      outcome.failures.front().kind == records::RunFailure::Kind::kRecord &&
      outcome.failures.front().statement == records::Statement::kOpen;
  if (outcome.status != 0 && !openFailed) {
    for (Diagnostic message : runDiagnostics(outcome, path, path)) {
      message.text +=
          " in the run's arithmetic: a number of the file is too large for "
          "it, or an area too small";
      findings.push_back(std::move(message));
    }
  }
  return findings;
}

int checkStatus(const std::vector<Diagnostic>& findings) {
  int status = CHECK_CLEAN;
  for (const Diagnostic& finding : findings) {
    if (finding.severity == Severity::kError) return CHECK_ERRORS;
    status = CHECK_WARNINGS;
  }
  return status;
}

std::string quoteBytes(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      text.push_back(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      text += escaped;
    }
  }
  return text;
}

}  // namespace kajiyama::batch
