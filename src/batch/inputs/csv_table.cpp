/*
 * Splits table bytes into a header and rows in a single forward pass, then offers lookups that
 * turn column names into indexes and field text into numbers. parseCsv comes first; findColumns
 * resolves names against its header, and fieldOf and columnOf take the resulting indexes. Each row
 * keeps its line and the byte column of each field, so that a later fault in a value can still be
 * placed in the source text.
 */
#include "batch/inputs/csv_table.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "arithmetic/decimal_text.h"
#include "batch/diagnostics/diagnostics.h"

namespace kajiyama::batch {

namespace {

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  // Takes off the CR of a CR LF line end as well: parseCsv splits at the LF only, which leaves the
  // CR on the line's last field.
  while (!text.empty() &&
         (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

bool sameName(std::string_view a, std::string_view b) {
  a = trim(a);
  b = trim(b);
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // tolower is undefined for a negative char, which a byte of 0x80 or more may be, hence the
    // casts.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<std::size_t> CsvTable::column(std::string_view name) const {
  for (std::size_t i = 0; i < header.size(); ++i) {
    // The first match wins when the header repeats a name.
    if (sameName(header[i], name)) return i;
  }
  return std::nullopt;
}

char otherSeparator(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  const std::string_view header = bytes.substr(0, bytes.find('\n'));
  // A comma anywhere in the first line settles it, even beside semicolons: `a;b,c` gives 0.
  if (header.find(',') != std::string_view::npos) return 0;
  if (header.find(';') != std::string_view::npos) return ';';
  if (header.find('\t') != std::string_view::npos) return '\t';
  return 0;
}

bool parseCsv(std::string_view bytes, CsvTable& table, TableError& error,
              char separator) {
  table = {};
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  std::size_t pos = 0;
  long line = 1;
  std::size_t lineStart = 0;
  bool headerRead = false;
  while (pos < bytes.size()) {
    CsvRow row;
    row.line = line;
    std::string field;
    bool ended = false;
    while (!ended) {
      std::size_t first = pos;
      // With TAB as the separator, a TAB ends an empty field and must not be skipped as a blank.
      while (first < bytes.size() &&
             (bytes[first] == ' ' ||
              (bytes[first] == '\t' && separator != '\t'))) {
        ++first;
      }
      // For `2001, 5` the second field starts at offset 5, the blank moves first to 6, and the
      // column is 7. Each pass adds one column and one field, so the two vectors stay parallel.
      row.columns.push_back(static_cast<int>(first - lineStart + 1));
      if (pos < bytes.size() && bytes[pos] == '"') {
        ++pos;
        for (;;) {
          if (pos == bytes.size()) {
            error = {row.line, "a quoted field is not closed"};
            return false;
          }
          const char c = bytes[pos++];
          if (c == '"') {
            if (pos < bytes.size() && bytes[pos] == '"') {
              field.push_back('"');
              ++pos;
              continue;
            }
            break;
          }
          // A quoted field may run over several lines. row.line stays at the row's first line,
          // while lineStart moves so that later columns count from the line they stand on.
          if (c == '\n') {
            ++line;
            lineStart = pos;
          }
          field.push_back(c);
        }
      }
      // Reads an unquoted field whole, or whatever follows a closing quote, which is appended to
      // the quoted text: `"a"b` gives ab.
      while (pos < bytes.size() && bytes[pos] != separator &&
             bytes[pos] != '\n') {
        field.push_back(bytes[pos++]);
      }
      // A separator as the very last byte still leads to one more pass, which adds the empty last
      // field.
      if (pos < bytes.size() && bytes[pos] == separator) {
        ++pos;
      } else {
        if (pos < bytes.size()) ++pos;  // the LF
        ++line;
        lineStart = pos;
        ended = true;
      }
      row.fields.push_back(std::string(trim(field)));
      field.clear();
    }
    const bool blank = row.fields.size() == 1 && row.fields[0].empty();
    // Comes after line has advanced, so skipped lines still count in later row numbers. A line of
    // separators alone has several fields and is kept as a row.
    if (blank) continue;
    if (!headerRead) {
      table.header = std::move(row.fields);
      headerRead = true;
    } else {
      table.rows.push_back(std::move(row));
    }
  }
  return true;
}

bool findColumns(const CsvTable& table, const std::vector<std::string>& names,
                 std::vector<std::size_t>& columns, TableError& error) {
  columns.clear();
  for (const std::string& name : names) {
    const std::optional<std::size_t> column = table.column(name);
    if (!column) {
      std::string wanted;
      for (const std::string& each : names) {
        wanted += (wanted.empty() ? "" : ",") + each;
      }
      error = {1, "no column `" + name +
                      "`: the header line must name the "
                      "columns " +
                      wanted};
      return false;
    }
    columns.push_back(*column);
  }
  return true;
}

std::string fieldOf(const CsvRow& row, std::size_t column) {
  return column < row.fields.size() ? row.fields[column] : std::string();
}

int columnOf(const CsvRow& row, std::size_t column) {
  return column < row.columns.size() ? row.columns[column] : 0;
}

std::optional<double> parseNumber(std::string_view text) {
  text = trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  const std::optional<double> value = readDecimal(text);
  // A value that is not finite is refused here, so callers need no test of their own.
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

std::optional<long> parseWhole(std::string_view text) {
  text = trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  long value = 0;
  const auto [end, fault] =
      std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up: `5.0` stops at the point and gives nothing, as does a number
  // too large for long.
  if (fault != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

Diagnostic tableDiagnostic(const std::string& file, const TableError& error) {
  return {file, error.line, error.column, Severity::kError, error.message};
}

}  // namespace kajiyama::batch
