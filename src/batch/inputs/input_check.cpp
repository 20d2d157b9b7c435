#include "batch/inputs/input_check.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "batch/diagnostics/diagnostics.h"
#include "batch/files/file_bytes.h"
#include "batch/inputs/input_convert.h"
#include "batch/outputs/csv_writer.h"
#include "batch/results/run_messages.h"
#include "batch/results/run_one.h"
#include "encoding/euc_kr.h"
#include "input/input_format.h"
#include "input/record_log.h"
#include "records/failures.h"
#include "records/field_input.h"
#include "records/layout.h"
#include "records/memory_unit.h"
#include "records/run_end.h"
#include "records/statement.h"
#include "watershed/month_grid.h"

namespace kajiyama::batch {

namespace {

using records::DescriptorKind;
using records::Failure;

using input::RecordKind;

// Plausible monthly rainfall, mm.
constexpr float LEAST_MONTHLY_RAIN = 0.0f;
constexpr float MOST_MONTHLY_RAIN = 1500.0f;
// Plausible watershed coefficients.
constexpr float LEAST_COEFFICIENT = 0.0f;
constexpr float LARGEST_COEFFICIENT = 2.0f;
// How far the station areas may add up away from the watershed area.
constexpr double AREA_SUM_TOLERANCE = 0.01;

// The unit number the file is read on, as the run reads it.
constexpr int INPUT_UNIT = 5;

// One field of a record as the run's read statement read it.
struct Field {
  DescriptorKind kind = DescriptorKind::kText;
  int column = 0;  // 1-based, where the field begins
  int width = 0;
  int decimals = 0;
  // The bytes taken (A), or the collected text (I, F); for a plain F field
  // read in one pass, its bytes as they stand. Valid until the next record
  // is read.
  std::string_view text;
  bool plain = false;
  int commaColumn = 0;  // where a comma ended the field, 0 when none did
  int32_t integer = 0;
  float real = 0.0f;
  Failure failure = Failure::kNone;
};

// Room for the texts of one record's fields that only the record layer
// held: the longest record has 13 fields of up to 64 bytes.
using FieldTexts = std::array<char, 1024>;

// Keeps the fields of one record as the record layer reads them, each with
// its width and decimals from the record's layout, in `fields` (whose
// elements it reuses from one record to the next) and `texts`.
class FieldCollector final : public records::FieldObserver {
 public:
  FieldCollector(const records::Layout& layout, std::vector<Field>& fields,
                 FieldTexts& texts)
      : layout_(layout), fields_(fields), texts_(texts) {}

  void fieldRead(const records::FieldRead& read) override {
    const input::FieldColumns columns =
        input::fieldColumns(layout_, static_cast<int>(count_));
    if (count_ == fields_.size()) fields_.emplace_back();
    Field& field = fields_[count_++];
    field.kind = read.kind;
    field.column = read.column;
    field.width = columns.width;
    field.decimals = columns.decimals;
    if (read.kind == DescriptorKind::kText) {
      field.text = read.text;  // in the item, which the record layer filled
    } else {
      const std::size_t size =
          std::min(read.text.size(), texts_.size() - textsUsed_);
      std::copy_n(read.text.data(), size, texts_.data() + textsUsed_);
      field.text = {texts_.data() + textsUsed_, size};
      textsUsed_ += size;
    }
    field.plain = false;
    field.commaColumn = read.endedByComma ? read.column + read.taken - 1 : 0;
    field.integer = read.integer;
    field.real = read.real;
    field.failure = read.failure;
  }

  void plainFields(const records::PlainFields& read) override {
    const int decimals =
        input::fieldColumns(layout_, static_cast<int>(count_)).decimals;
    for (int i = 0; i < read.count; ++i) {
      if (count_ == fields_.size()) fields_.emplace_back();
      Field& field = fields_[count_++];
      field.kind = DescriptorKind::kReal;
      field.column = read.column + i * read.width;
      field.width = read.width;
      field.decimals = decimals;
      field.text = {read.bytes + static_cast<std::ptrdiff_t>(i) * read.width,
                    static_cast<std::size_t>(read.width)};
      field.plain = true;
      field.commaColumn = 0;
      field.integer = 0;
      field.real = read.values[i];
      field.failure = Failure::kNone;
    }
  }

  // The fields of the record read.
  std::span<const Field> fields() const { return {fields_.data(), count_}; }

 private:
  const records::Layout& layout_;
  std::vector<Field>& fields_;
  FieldTexts& texts_;
  std::size_t count_ = 0;
  std::size_t textsUsed_ = 0;
};

// A record read, or the end of the file where it was due.
struct RecordRead {
  bool ended = false;      // the file ended where the record was due
  long endLine = 0;        // then: the line that was due
  std::string_view bytes;  // the record, without its LF
  // In the order read; one that failed is the last. Valid until the next
  // record is read.
  std::span<const Field> fields;
};

// `what` when it is a text; what it gives when it is a function: the names
// of the fields of a year row are made only for a finding.
template <class What>
std::string nameOf(const What& what) {
  if constexpr (std::is_invocable_v<const What&>) {
    return what();
  } else {
    return std::string(what);
  }
}

std::string fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// a / b with 4 decimals, or in 6 significant digits when it is large or
// so small that 4 decimals would show 0.0000.
std::string ratio(double a, double b) {
  const double value = b == 0.0 ? 0.0 : a / b;
  if (value == 0.0 || (std::fabs(value) < 1e4 && std::fabs(value) >= 1e-4)) {
    return fixed(value, 4);
  }
  char text[64];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

// An area in km² with 3 decimals, or in 4 significant digits below 0.001
// and from 10^7 km² (more than any watershed) on, so that a number the
// record layer reads as 10^38 takes a few bytes of the message.
std::string areaText(double area) {
  constexpr double LARGEST_FIXED_AREA = 1e7;
  if (area == 0.0 ||
      (std::fabs(area) >= 0.001 && std::fabs(area) < LARGEST_FIXED_AREA)) {
    return fixed(area, 3);
  }
  char text[64];
  std::snprintf(text, sizeof text, "%.4g", area);
  return text;
}

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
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
  // Eight bytes at a time: the top bit of any of them.
  std::uint64_t any = 0;
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    any |= word;
  }
  for (; i < bytes.size(); ++i) any |= static_cast<unsigned char>(bytes[i]);
  return (any & 0x8080808080808080u) != 0;
}

std::string hexByte(unsigned char byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

class Checker {
 public:
  Checker(std::string_view bytes, const std::string& file)
      : unit_(INPUT_UNIT, file, bytes), bytes_(bytes), file_(file) {}

  std::vector<Diagnostic> run() {
    check();
    if (slip_ && !slipShown_) {
      warning(slip_->line, 1,
              slip_->text +
                  "; the records after it are read as other records than "
                  "they are");
    }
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
    int32_t station = 0;
    int32_t yearCount = 0;
    std::optional<float> area;
    // Trimmed, one per year row read, in the bytes of the file.
    std::vector<std::string_view> labels;
    // The year rows read, in the bytes of the file, and their lines.
    std::vector<std::string_view> rows;
    std::vector<long> rowLines;
    // The first blank year row, 0 when none is.
    int blankRow = 0;
  };

  // A record out of its place that the run reads on from, failing only
  // further on: a blank line among the year rows or where the continuation
  // flag is due, a year count one short or one over. The first error after it
  // is the run failing on what follows from it, and is shown at the slip, which
  // says what was due there.
  struct Slip {
    long line = 0;
    std::string text;
  };

  void error(long line, int column, std::string message) {
    if (slip_ && !slipShown_) {
      slipShown_ = true;
      message = slip_->text + "; the run stops " +
                (line == slip_->line ? std::string("here")
                                     : "at line " + std::to_string(line)) +
                ": " + message;
      line = slip_->line;
      column = 1;
    }
    findings_.push_back(
        {file_, line, column, Severity::kError, std::move(message)});
  }
  // The first slip found stands; later ones follow from it.
  void slip(long line, std::string text) {
    if (!slip_) slip_ = Slip{line, std::move(text)};
  }
  void warning(long line, int column, std::string message) {
    findings_.push_back(
        {file_, line, column, Severity::kWarning, std::move(message)});
  }

  // Reads the next record, a record of `kind` (year row `yearRow` of its
  // block), through its layout as the run reads it, and notes where it is.
  RecordRead read(RecordKind kind, int yearRow = 0) {
    const records::Layout& layout = input::layoutOf(kind);
    // Items for the layout's data descriptors, in their order.
    std::array<records::Target, 3> targets;
    std::size_t items = 0;
    int integers = 0;
    int reals = 0;
    for (int i = 0; i < layout.size; ++i) {
      const records::Descriptor& d = layout.descriptors[i];
      if (d.kind == DescriptorKind::kText) {
        targets[items++] = records::text(text_);
      } else if (d.kind == DescriptorKind::kInteger) {
        targets[items++] = records::integer(integers_[integers++]);
      } else if (d.kind == DescriptorKind::kReal) {
        targets[items++] = records::reals(std::span<float>(
            reals_.data() + reals, static_cast<std::size_t>(d.count)));
        reals += d.count;
      }
    }

    log_.begin(kind, yearRow);
    FieldCollector collector(layout, fields_, fieldTexts_);
    RecordRead record;
    const long before = unit_.recordsBegun();
    try {
      const records::ReadResult result = records::readUnit(
          unit_, layout, std::span(targets.data(), items),
          /*endBranch=*/kind == RecordKind::kYearRow, &collector);
      if (result == records::ReadResult::kEndOfFile) {
        record.ended = true;
        record.endLine = before + 1;
        return record;
      }
      log_.read(unit_.recordsBegun());
    } catch (const records::RunEnd& end) {
      if (end.failure && end.failure->failure == Failure::kEndOfFile) {
        record.ended = true;
        record.endLine = end.failure->line;
        return record;
      }
      // The rest of the record is not read.
      unit_.skipRecord();
    }
    record.bytes = unit_.record();
    record.fields = collector.fields();
    return record;
  }
  // The line of the record read last.
  long line() const { return unit_.recordsBegun(); }

  // The end of the file where a record other than a year row is due.
  void endOfFile(const RecordRead& record, std::string_view due) {
    error(record.endLine, 1,
          "F6501 end of file encountered: the file ends where " +
              std::string(due) + " is due");
  }

  // A TAB within the columns the record's layout reads.
  template <class What>
  void checkTab(std::string_view record, int readColumns,
                const What& recordName) {
    const std::size_t readEnd =
        std::min(record.size(), static_cast<std::size_t>(readColumns));
    const std::size_t tab = record.substr(0, readEnd).find('\t');
    if (tab == std::string_view::npos) return;
    warning(line(), static_cast<int>(tab) + 1,
            "a TAB in " + nameOf(recordName) +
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
    if (static_cast<std::size_t>(from) > record.size() ||
        !hasHighByte(record.substr(static_cast<std::size_t>(from - 1),
                                   static_cast<std::size_t>(to - from + 1)))) {
      return;
    }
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

  // The columns of a record that its layout reads, as a text for a message:
  // "columns 16-87".
  static std::string columnsText(int from, int to) {
    return "columns " + std::to_string(from) + "-" + std::to_string(to);
  }

  // A numeric field: its read failure, a comma that ends it, and a value
  // that its implied decimals divide. False when it could not be read, or
  // was not read at all (a field before it failed).
  template <class What>
  bool checkNumber(const Field* field, const What& what,
                   std::string_view unit = {}) {
    if (field == nullptr) return false;
    if (field->failure != Failure::kNone) {
      error(line(), field->column,
            failureSummary(field->failure) + " in " + nameOf(what) + ": `" +
                quoteBytes(field->text) + "`");
      return false;
    }
    const bool noPoint = field->kind == DescriptorKind::kReal &&
                         field->real != 0.0f &&
                         field->text.find('.') == std::string_view::npos;
    if (field->commaColumn == 0 && !noPoint) return true;
    const std::string text = collectedText(*field);
    const std::string value = field->kind == DescriptorKind::kInteger
                                  ? std::to_string(field->integer)
                                  : shortestFloat(field->real);
    if (field->commaColumn != 0) {
      warning(line(), field->commaColumn,
              "a comma ends " + nameOf(what) + " (it reads as " + value +
                  ") and the next field begins right after it; write a "
                  "decimal point and no thousands separator");
    }
    if (noPoint) {
      // The same value with its point, so that the advice changes nothing
      // the run reads: `35` in the K field is 0.00035, and `35.` would be 35.
      bool rounded = false;
      const std::string inField =
          fieldText(static_cast<double>(field->real), field->width,
                    field->decimals, rounded);
      const std::string written(trimmed(inField));
      const std::string advice =
          written.empty() || rounded
              ? "; with a point, that value takes more than the " +
                    std::to_string(field->width) + " columns of the field"
              : "; write `" + written + "`";
      warning(line(), field->column,
              nameOf(what) + ", `" + quoteBytes(text) +
                  "`, has no decimal point and reads as " + value +
                  (unit.empty() ? "" : " ") + std::string(unit) + " (" +
                  std::to_string(field->decimals) + " implied decimal" +
                  (field->decimals == 1 ? "" : "s") + ")" + advice);
    }
    return true;
  }

  // The text the record layer collected from a numeric field.
  static std::string collectedText(const Field& field) {
    if (!field.plain) return std::string(field.text);
    std::string text(field.text.size(), ' ');
    const records::CollectedField collected = records::collectNumericField(
        field.text.data(), field.width, text.data());
    text.resize(collected.length);
    return text;
  }

  // A name: UTF-8 where EUC-KR is read, or a character cut by the field.
  void checkName(const Field* field, std::string_view what) {
    if (field == nullptr || !hasHighByte(field->text)) return;
    const encoding::Conversion euc = encoding::eucKrToUtf8(field->text);
    if (euc.ok()) return;
    if (looksLikeUtf8(field->text)) {
      const auto first = std::find_if(
          field->text.begin(), field->text.end(),
          [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
      warning(line(),
              field->column + static_cast<int>(first - field->text.begin()),
              std::string(what) +
                  " is UTF-8, not EUC-KR: the report shows other characters "
                  "(convert the file with `kajiyama-batch convert "
                  "--from-utf8`)");
      return;
    }
    const bool cutAtEnd = euc.errorOffset + 1 == field->text.size() &&
                          static_cast<int>(field->text.size()) == field->width;
    warning(line(), field->column + static_cast<int>(euc.errorOffset),
            cutAtEnd ? std::string(what) +
                           " is cut inside a character at "
                           "its last column, " +
                           std::to_string(field->column + field->width - 1)
                     : std::string(what) + " is not valid EUC-KR text");
  }

  // Field `index` of a record as read; null when the read stopped before it.
  static const Field* fieldOf(const RecordRead& record, std::size_t index) {
    return index < record.fields.size() ? &record.fields[index] : nullptr;
  }

  // The columns of the fixed-column records that hold numbers.
  static constexpr int AREA_COLUMNS = input::readColumns(input::AREA_RECORD);
  static constexpr int NUMBER_COLUMNS =
      input::readColumns(input::STATION_NUMBER_RECORD);
  static constexpr int FLAG_COLUMNS = input::readColumns(input::FLAG_RECORD);
  static constexpr int CLOSING_COLUMNS =
      input::readColumns(input::CLOSING_RECORD);

  void check() {
    // Record 1: the watershed name.
    RecordRead record = read(RecordKind::kWatershedName);
    if (record.ended) {
      return endOfFile(record, "the watershed name record (line 1)");
    }
    checkTab(record.bytes, input::NAME_FIELD.width, "the watershed name");
    checkName(fieldOf(record, 0), "the watershed name");

    // Record 2: the watershed number and area.
    record = read(RecordKind::kWatershedArea);
    if (record.ended) {
      return endOfFile(record, "the watershed area record (line 2)");
    }
    std::optional<float> watershedArea;
    int areaColumn = input::WATERSHED_AREA_FIELD.first;
    {
      checkTab(record.bytes, AREA_COLUMNS, "the watershed area record");
      checkAscii(record.bytes, 1, AREA_COLUMNS, "the watershed area record");
      checkNumber(fieldOf(record, 0), "the watershed number");
      if (const Field* area = fieldOf(record, 1)) areaColumn = area->column;
      if (checkNumber(fieldOf(record, 1), "the watershed area", "km\xC2\xB2")) {
        watershedArea = record.fields[1].real;
      }
    }

    std::vector<Block> blocks;
    std::map<int32_t, int> slots;  // station number -> its first block
    for (;;) {
      Block block;
      block.ordinal = static_cast<int>(blocks.size()) + 1;
      const std::string name = "station block " + std::to_string(block.ordinal);

      // Record 3: the station heading.
      record = read(RecordKind::kStationHeading);
      if (record.ended) {
        return endOfFile(record, "the heading record of " + name);
      }
      if (blankFlagLine_ != 0 && readsAsFlag(record.bytes)) {
        slip(blankFlagLine_,
             "a blank line where the continuation flag of station block " +
                 std::to_string(block.ordinal - 1) +
                 " is due: it reads as 0, so another station block follows, "
                 "and the flag at line " +
                 std::to_string(line()) + " is read as its heading");
      }
      blankFlagLine_ = 0;
      checkTab(record.bytes, input::NAME_FIELD.width, "the heading of " + name);
      checkName(fieldOf(record, 0), "the heading of " + name);

      // Record 4: the station number.
      record = read(RecordKind::kStationNumber);
      if (record.ended) {
        return endOfFile(record, "the station number record of " + name);
      }
      checkTab(record.bytes, NUMBER_COLUMNS, "the station number record");
      checkAscii(record.bytes, 1, NUMBER_COLUMNS, "the station number record");
      if (checkNumber(fieldOf(record, 0), "the station number of " + name)) {
        const Field& number = record.fields[0];
        block.station = number.integer;
        if (block.station < 1 || block.station > MAX_STATIONS) {
          error(line(), number.column,
                "station number " + std::to_string(block.station) + " of " +
                    name + " is outside 1 to " + std::to_string(MAX_STATIONS));
        } else if (const auto earlier = slots.find(block.station);
                   earlier != slots.end()) {
          warning(line(), number.column,
                  "station number " + std::to_string(block.station) +
                      " is also the number of the station block at line " +
                      std::to_string(log_.lineOf(RecordKind::kStationNumber,
                                                 earlier->second)) +
                      ": " + name +
                      "'s weighted rainfall replaces the earlier block's in "
                      "its years, and the earlier station drops out of the "
                      "area rainfall there");
        } else {
          slots.emplace(block.station, block.ordinal);
        }
      }

      // Record 5: the station name.
      record = read(RecordKind::kStationName);
      if (record.ended) {
        return endOfFile(record, "the station name record of " + name);
      }
      checkTab(record.bytes, input::STATION_NAME_FIELD.width,
               "the station name of " + name);
      checkName(fieldOf(record, 0), "the station name of " + name);

      // Record 6: the year count and the station area.
      record = read(RecordKind::kYearCount);
      if (record.ended) {
        return endOfFile(record,
                         "the year count and station area record of " + name);
      }
      checkTab(record.bytes, AREA_COLUMNS,
               "the year count and station area record");
      checkAscii(record.bytes, 1, AREA_COLUMNS,
                 "the year count and station area record");
      if (!checkNumber(fieldOf(record, 0), "the year count of " + name)) return;
      block.yearCount = record.fields[0].integer;
      if (block.yearCount > MAX_YEARS) {
        return error(line(), record.fields[0].column,
                     "year count " + std::to_string(block.yearCount) + " of " +
                         name + " is above " + std::to_string(MAX_YEARS));
      }
      if (checkNumber(fieldOf(record, 1), "the station area of " + name,
                      "km\xC2\xB2")) {
        block.area = record.fields[1].real;
      }

      // Records 7: the year rows.
      for (int year = 1; year <= block.yearCount; ++year) {
        record = read(RecordKind::kYearRow, year);
        if (record.ended) {
          return error(record.endLine, 1,
                       "the file ends before year row " + std::to_string(year) +
                           " of " + std::to_string(block.yearCount) + " of " +
                           name);
        }
        if (isBlankRecord(record.bytes)) {
          if (block.blankRow == 0) block.blankRow = year;
        } else if (readsAsFlag(record.bytes)) {
          slip(line(), "`" + quoteBytes(record.bytes.substr(0, 1)) +
                           "`, a continuation flag, where year row " +
                           std::to_string(year) + " of " +
                           std::to_string(block.yearCount) + " of " + name +
                           " is due: the year count at line " +
                           std::to_string(log_.lineOf(RecordKind::kYearCount,
                                                      block.ordinal)) +
                           " says " + years(block.yearCount) +
                           ", and the block has " + yearRows(block, year - 1));
        }
        block.rows.push_back(record.bytes);
        block.rowLines.push_back(line());
        checkYearRow(record, block, year, blocks);
      }
      checkAlignment(block, name);

      // Record 8: the continuation flag.
      record = read(RecordKind::kContinuationFlag);
      if (record.ended) {
        return endOfFile(record, "the continuation flag record of " + name);
      }
      checkOrder(record.bytes, block, name);
      checkTab(record.bytes, FLAG_COLUMNS, "the continuation flag record");
      checkAscii(record.bytes, 1, FLAG_COLUMNS, "the continuation flag record");
      if (!checkNumber(fieldOf(record, 0),
                       "the continuation flag of " + name)) {
        return;
      }
      const int32_t flag = record.fields[0].integer;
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
    const long areaLine = log_.lineOf(RecordKind::kWatershedArea);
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
    record = read(RecordKind::kClosing);
    if (record.ended) return endOfFile(record, "the closing record");
    checkTab(record.bytes, CLOSING_COLUMNS, "the closing record");
    checkAscii(record.bytes, 1, CLOSING_COLUMNS, "the closing record");
    if (checkNumber(fieldOf(record, 0),
                    "the year count of the closing record")) {
      const Field& countField = record.fields[0];
      const int32_t count = countField.integer;
      if (count < 1 || count > MAX_YEARS) {
        error(line(), countField.column,
              "year count " + std::to_string(count) +
                  " of the closing record is outside 1 to " +
                  std::to_string(MAX_YEARS));
      } else {
        for (const Block& block : blocks) {
          if (block.yearCount == count) continue;
          warning(line(), countField.column,
                  "the closing record counts " + years(count) +
                      " and station block " + std::to_string(block.ordinal) +
                      " (line " +
                      std::to_string(
                          log_.lineOf(RecordKind::kYearCount, block.ordinal)) +
                      ") " + years(block.yearCount) + ": " +
                      countEffect(block, &block == &blocks.back(), count));
        }
      }
    }
    if (checkNumber(fieldOf(record, 1), "the watershed coefficient K")) {
      const Field& coefficient = record.fields[1];
      const float k = coefficient.real;
      if (!(k >= LEAST_COEFFICIENT && k <= LARGEST_COEFFICIENT)) {
        warning(line(), coefficient.column,
                "the watershed coefficient K is " + shortestFloat(k) +
                    ", outside 0 to 2");
      }
    }

    // Nothing after the closing record is read.
    while (unit_.beginRecord()) {
      if (!isBlankRecord(unit_.record())) {
        warning(line(), 1,
                "this record and any after it follow the closing record and "
                "are not read");
        break;
      }
      unit_.skipRecord();
    }
  }

  // Whether `record` reads as a year row with rainfall: something in the
  // month columns, and every month field readable, as the run reads them.
  bool readsAsYearRow(std::string_view record) const {
    constexpr auto FIRST_MONTH_COLUMN =
        static_cast<std::size_t>(input::monthField(1).first);
    if (record.size() < FIRST_MONTH_COLUMN ||
        isBlankRecord(record.substr(FIRST_MONTH_COLUMN - 1))) {
      return false;
    }
    records::MemoryUnit unit(INPUT_UNIT, file_, record);
    records::Text80 label{};
    std::array<float, MONTHS> rain{};
    const std::array<records::Target, 2> targets = {records::text(label),
                                                    records::reals(rain)};
    try {
      records::readUnit(unit, input::layoutOf(RecordKind::kYearRow), targets);
    } catch (const records::RunEnd&) {
      return false;
    }
    return true;
  }

  // Whether `record` is a continuation flag: one digit in column 1 and
  // blanks after it.
  static bool readsAsFlag(std::string_view record) {
    return !record.empty() && record[0] >= '0' && record[0] <= '9' &&
           isBlankRecord(record.substr(1));
  }

  // "2 year rows, lines 7 to 8": the first `count` year rows of `block`.
  std::string yearRows(const Block& block, int count) const {
    if (count <= 0) return "no year row";
    const long first = block.rowLines.front();
    const long last = block.rowLines[static_cast<std::size_t>(count - 1)];
    return std::to_string(count) +
           (count == 1 ? " year row, line " : " year rows, lines ") +
           std::to_string(first) +
           (count == 1 ? "" : " to " + std::to_string(last));
  }

  // The records from line `from` on that read as year rows, one after
  // another: how many, and the line of the last. Read by a unit of their
  // own, so the run's reading goes on where it stands.
  struct YearRowsAhead {
    long count = 0;
    long lastLine = 0;
  };
  YearRowsAhead yearRowsFrom(long from) const {
    records::MemoryUnit ahead(INPUT_UNIT, file_, bytes_);
    YearRowsAhead rows;
    while (ahead.beginRecord()) {
      const long line = ahead.recordsBegun();
      const bool yearRow = line >= from && readsAsYearRow(ahead.record());
      ahead.skipRecord();
      if (line < from) continue;
      if (!yearRow) break;
      ++rows.count;
      rows.lastLine = line;
    }
    return rows;
  }

  // The continuation flag record of `block` just read, `record`: a year row
  // there, after a blank one among the year rows or in place of a flag, is
  // a slip the run reads on from; a blank year row without one a warning.
  void checkOrder(std::string_view record, const Block& block,
                  const std::string& name) {
    const bool yearRow = readsAsYearRow(record);
    blankFlagLine_ = isBlankRecord(record) ? line() : 0;
    if (yearRow && block.blankRow != 0) {
      slip(block.rowLines[static_cast<std::size_t>(block.blankRow - 1)],
           "a blank line where year row " + std::to_string(block.blankRow) +
               " of " + std::to_string(block.yearCount) + " of " + name +
               " is due: the year rows after it are read one line late, "
               "and the year row at line " +
               std::to_string(line()) + " as the continuation flag");
      return;
    }
    if (yearRow) {
      const YearRowsAhead more = yearRowsFrom(line());
      const long first =
          block.rowLines.empty() ? line() : block.rowLines.front();
      slip(line(), "a year row where the continuation flag of " + name +
                       " is due: the year count at line " +
                       std::to_string(
                           log_.lineOf(RecordKind::kYearCount, block.ordinal)) +
                       " says " + years(block.yearCount) +
                       ", and the block has " +
                       std::to_string(static_cast<long>(block.rows.size()) +
                                      more.count) +
                       " year rows, lines " + std::to_string(first) + " to " +
                       std::to_string(more.lastLine));
      return;
    }
    if (block.blankRow != 0) {
      warning(block.rowLines[static_cast<std::size_t>(block.blankRow - 1)], 1,
              "year row " + std::to_string(block.blankRow) + " of " + name +
                  " is blank: it reads as a year without a label and with "
                  "0 mm in every month");
    }
  }

  // The `width` bytes of `row` from column `first` on, blanks past its end
  // (where the record layer ends the field).
  static std::string fieldBytes(std::string_view row, int first, int width) {
    std::string bytes(static_cast<std::size_t>(width), ' ');
    for (int i = 0; i < width; ++i) {
      const auto at = static_cast<std::size_t>(first - 1 + i);
      if (at < row.size()) bytes[static_cast<std::size_t>(i)] = row[at];
    }
    return bytes;
  }

  // What the record layer reads from the bytes of an F field; nothing when
  // it can't read them.
  static std::optional<float> readField(const std::string& bytes,
                                        int decimals) {
    std::string text(bytes.size(), ' ');
    const records::CollectedField collected = records::collectNumericField(
        bytes.data(), static_cast<int>(bytes.size()), text.data());
    text.resize(collected.length);
    const records::RealField read = records::convertReal(text, decimals);
    if (read.failure != Failure::kNone) return std::nullopt;
    return read.value;
  }

  // A month whose decimal point stands in another column than in the rows
  // above and below it, where that is no mere matter of blanks: written in
  // line with them, it or the month beside it, into which its number
  // reaches, reads another value. Likely a column shift, as when a value is
  // typed one column right and its last digit becomes the first of the
  // next month: `   21.` and `1 17.7` read 21 and 117.7 mm for 21.1 and
  // 17.7.
  void checkAlignment(const Block& block, const std::string& name) {
    const std::size_t rows = block.rows.size();
    if (rows < 3) return;
    // The column of the first point in each month of each row, 0 for none:
    // one pass over the month columns of a row.
    constexpr int FIRST_COLUMN = input::monthField(1).first;
    constexpr int LAST_COLUMN = input::readColumns(input::YEAR_ROW);
    constexpr int WIDTH = input::monthField(1).width;
    static_assert(input::monthField(MONTHS).first ==
                  FIRST_COLUMN + (MONTHS - 1) * WIDTH);
    std::vector<std::array<int, MONTHS>> pointsOf(rows);
    bool ragged = false;
    for (std::size_t y = 0; y < rows; ++y) {
      const std::string_view row = block.rows[y];
      std::array<int, MONTHS>& points = pointsOf[y];
      points.fill(0);
      const int end = std::min(LAST_COLUMN, static_cast<int>(row.size()));
      const auto mark = [&points](int column) {
        int& point =
            points[static_cast<std::size_t>((column - FIRST_COLUMN) / WIDTH)];
        if (point == 0) point = column;
      };
      int column = FIRST_COLUMN;
      if constexpr (std::endian::native == std::endian::little) {
        // Eight bytes at a time: the bytes equal to '.' are those whose
        // XOR with it is 0 (the zero-byte test without carries between
        // bytes), the first in the lowest bits.
        constexpr std::uint64_t POINTS = 0x2E2E2E2E2E2E2E2Eu;
        constexpr std::uint64_t LOW = 0x7F7F7F7F7F7F7F7Fu;
        for (; column + 7 <= end; column += 8) {
          std::uint64_t word;
          std::memcpy(&word, row.data() + column - 1, 8);
          const std::uint64_t x = word ^ POINTS;
          std::uint64_t found = ~(((x & LOW) + LOW) | x | LOW);
          for (; found != 0; found &= found - 1) {
            mark(column + std::countr_zero(found) / 8);
          }
        }
      }
      for (; column <= end; ++column) {
        if (row[static_cast<std::size_t>(column - 1)] == '.') mark(column);
      }
      ragged = ragged || (y > 0 && points != pointsOf[y - 1]);
    }
    // Every row's points in the same columns, as in most files: nothing is
    // out of line.
    if (!ragged) return;
    std::vector<int> points(rows);
    for (int month = 1; month <= MONTHS; ++month) {
      for (std::size_t y = 0; y < rows; ++y) {
        points[y] = pointsOf[y][static_cast<std::size_t>(month - 1)];
      }
      for (std::size_t y = 1; y + 1 < rows; ++y) {
        if (points[y] == 0) continue;
        // The nearest rows above and below with a point in this month.
        std::size_t above = y;
        while (above > 0 && points[above - 1] == 0) --above;
        if (above == 0) continue;
        std::size_t below = y + 1;
        while (below < rows && points[below] == 0) ++below;
        if (below == rows) continue;
        const int inLine = points[above - 1];
        if (inLine != points[below] || inLine == points[y]) continue;
        checkShift(block, name, y, month, points[y] - inLine, inLine);
      }
    }
  }

  // Month `month` of year row `y + 1` of `block`, its point `shift` columns
  // right of `inLine` (left when below 0), read as if its number stood in
  // line. The number is the bytes around the point up to a blank, reaching
  // at most `shift` columns into the month beside it.
  void checkShift(const Block& block, const std::string& name, std::size_t y,
                  int month, int shift, int inLine) {
    const std::string_view row = block.rows[y];
    const input::FieldColumns field = input::monthField(month);
    const int last = field.first + field.width - 1;
    const int point = inLine + shift;
    const auto inNumber = [&row](int column) {
      if (column < 1 || static_cast<std::size_t>(column) > row.size()) {
        return false;
      }
      const char byte = row[static_cast<std::size_t>(column - 1)];
      return byte != ' ' && byte != '\t' && byte != '\r';
    };
    const int lowest = field.first + std::min(shift, 0);
    const int highest = last + std::max(shift, 0);
    int from = point;
    while (from > lowest && inNumber(from - 1)) --from;
    int to = point;
    while (to < highest && inNumber(to + 1)) ++to;
    // Bytes in the month beside are the number's only when a blank parts
    // them from that month's own number: in `847.3711.56` the 7 begins
    // 711.56, in `   21.1 17.7` the second 1 ends 21.1.
    if (from < field.first && inNumber(from - 1)) from = field.first;
    if (to > last && inNumber(to + 1)) to = last;

    // The month as read, and with its number moved in line.
    const std::optional<float> read =
        readField(fieldBytes(row, field.first, field.width), field.decimals);
    std::string moved(static_cast<std::size_t>(field.width), ' ');
    for (int column = from; column <= to; ++column) {
      const int target = column - shift;
      if (target < field.first || target > last) return;
      moved[static_cast<std::size_t>(target - field.first)] =
          row[static_cast<std::size_t>(column - 1)];
    }
    const std::optional<float> meant = readField(moved, field.decimals);
    if (!read || !meant) return;

    // The month beside it, read with and without the bytes of the number.
    const int beside = shift > 0 ? month + 1 : month - 1;
    std::optional<float> besideRead;
    std::optional<float> besideMeant;
    if (beside >= 1 && beside <= MONTHS) {
      const input::FieldColumns other = input::monthField(beside);
      std::string bytes = fieldBytes(row, other.first, other.width);
      besideRead = readField(bytes, other.decimals);
      for (int column = from; column <= to; ++column) {
        const int at = column - other.first;
        if (at >= 0 && at < other.width) {
          bytes[static_cast<std::size_t>(at)] = ' ';
        }
      }
      besideMeant = readField(bytes, other.decimals);
    }
    const bool besideDiffers =
        besideRead && besideMeant && *besideRead != *besideMeant;
    if (*read == *meant && !besideDiffers) return;

    const int columns = shift > 0 ? shift : -shift;
    std::string text =
        "month " + std::to_string(month) + " of year row " +
        std::to_string(y + 1) + " of " + name + " reads as " +
        shortestFloat(*read) + " mm, its decimal point in column " +
        std::to_string(point) + ", " + std::to_string(columns) +
        (columns == 1 ? " column " : " columns ") +
        (shift > 0 ? "right" : "left") +
        " of the rows above and below: likely a column shift; in line with "
        "them it reads " +
        shortestFloat(*meant) + " mm";
    if (besideDiffers) {
      text += ", and month " + std::to_string(beside) + " reads as " +
              shortestFloat(*besideRead) + " mm where it would read " +
              shortestFloat(*besideMeant) + " mm";
    }
    warning(block.rowLines[y], point, std::move(text));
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

  void checkYearRow(const RecordRead& record, Block& block, int year,
                    const std::vector<Block>& earlier) {
    const auto where = [&] {
      return "year row " + std::to_string(year) + " of station block " +
             std::to_string(block.ordinal);
    };
    constexpr int FIRST_MONTH_COLUMN = input::monthField(1).first;
    constexpr int READ_COLUMNS = input::readColumns(input::YEAR_ROW);
    static const std::string FREE_COLUMNS =
        "the free " + columnsText(1, input::YEAR_ROW_FREE_COLUMNS) +
        " of a year row";
    static const std::string RAIN_COLUMNS =
        "the rainfall " + columnsText(FIRST_MONTH_COLUMN, READ_COLUMNS) +
        " of a year row";
    checkTab(record.bytes, READ_COLUMNS, where);
    checkAscii(record.bytes, 1, input::YEAR_ROW_FREE_COLUMNS, FREE_COLUMNS);
    checkAscii(record.bytes, FIRST_MONTH_COLUMN, READ_COLUMNS, RAIN_COLUMNS);

    const Field* label = fieldOf(record, 0);
    // The label's bytes in the record, which outlive the read.
    const std::string_view trimmedLabel =
        label ? trimmed(record.bytes.substr(
                    static_cast<std::size_t>(label->column - 1),
                    label->text.size()))
              : std::string_view();
    block.labels.push_back(trimmedLabel);
    for (const Block& other : earlier) {
      if (label == nullptr) break;
      if (static_cast<int>(other.labels.size()) < year) continue;
      const std::string_view otherLabel = other.labels[year - 1];
      if (otherLabel != trimmedLabel) {
        warning(line(), label->column,
                "year `" + quoteBytes(trimmedLabel) + "` in " + where() +
                    " where station block " + std::to_string(other.ordinal) +
                    " has `" + quoteBytes(otherLabel) +
                    "`: the stations are summed row by row, whatever the year");
      }
      break;
    }

    for (int month = 1; month <= MONTHS; ++month) {
      const Field* field = fieldOf(record, static_cast<std::size_t>(month));
      // The common case at once: a plain number with its point, or 0, in
      // the plausible range.
      if (field != nullptr && field->plain &&
          field->real >= LEAST_MONTHLY_RAIN &&
          field->real <= MOST_MONTHLY_RAIN &&
          (field->real == 0.0f ||
           std::find(field->text.begin(), field->text.end(), '.') !=
               field->text.end())) {
        continue;
      }
      const auto what = [&] {
        return "month " + std::to_string(month) + " of " + where();
      };
      if (!checkNumber(field, what, "mm")) continue;
      if (field->real < LEAST_MONTHLY_RAIN || field->real > MOST_MONTHLY_RAIN) {
        warning(line(), field->column,
                "the rainfall of " + what() + " is " +
                    shortestFloat(field->real) + " mm, outside 0 to 1500 mm");
      }
    }
  }

  records::MemoryUnit unit_;
  std::string_view bytes_;
  input::RecordLog log_;
  // What a record's fields are read into, and what the record layer told of
  // them.
  records::Text80 text_{};
  std::array<int32_t, 2> integers_{};
  std::array<float, MONTHS> reals_{};
  std::vector<Field> fields_;
  FieldTexts fieldTexts_{};
  std::string file_;
  std::vector<Diagnostic> findings_;
  std::optional<Slip> slip_;
  bool slipShown_ = false;
  // The line of a blank continuation flag record, while the heading of the
  // block it lets follow is due; 0 otherwise.
  long blankFlagLine_ = 0;
};

}  // namespace

std::vector<Diagnostic> checkInput(std::string_view bytes,
                                   const std::string& file) {
  return Checker(bytes, file).run();
}

namespace {

// Every field reads: what is left to fail is the arithmetic of the run (a
// rainfall of 1.E+38, a watershed area of 1.E-38), which `outcome`, the run
// of the file with its report going nowhere, shows.
void addRunFaults(std::vector<Diagnostic>& findings, const RunOutcome& outcome,
                  const std::string& path) {
  // A failure to open (the file gone since it was read) says nothing of the
  // input.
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
}

}  // namespace

std::vector<Diagnostic> checkInputFile(const std::string& path) {
  std::string bytes;
  if (const std::optional<FileFailure> failure = readWholeFile(path, bytes)) {
    // Worded as the run words the same failure of its input data file.
    return {{path, 0, 0, Severity::kError, runFailureText(*failure)}};
  }
  std::vector<Diagnostic> findings = checkInput(bytes, path);
  if (checkStatus(findings) == CHECK_ERRORS) return findings;
  addRunFaults(findings, runOne(path, discardedReport()), path);
  return findings;
}

std::vector<Diagnostic> checkInputRun(std::string_view bytes,
                                      const std::string& path,
                                      const RunOutcome& outcome) {
  std::vector<Diagnostic> findings = checkInput(bytes, path);
  if (checkStatus(findings) == CHECK_ERRORS) return findings;
  addRunFaults(findings, outcome, path);
  return findings;
}

std::vector<Diagnostic> inputWarnings(const std::string& path) {
  std::string bytes;
  // A pipe, a FIFO or a device gave the run its bytes already, and would
  // give other bytes, or none, a second time.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return {};
  if (readWholeFile(path, bytes)) return {};
  std::vector<Diagnostic> warnings = checkInput(bytes, path);
  std::erase_if(warnings, [](const Diagnostic& finding) {
    return finding.severity != Severity::kWarning;
  });
  return warnings;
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
