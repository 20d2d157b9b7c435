// Comma-separated tables as spreadsheets write them: a header line naming
// the columns, fields in double quotes where they hold a comma or a quote
// ("" for a quote inside), LF or CR LF line ends, an optional UTF-8 byte
// order mark, blank lines skipped.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/diagnostics/diagnostics.h"

namespace kajiyama::batch {

// A fault in a table file, at its 1-based line (0: the file as a whole) and
// byte column (0: not known).
struct TableError {
  long line = 0;
  std::string message;
  int column = 0;
};

struct CsvRow {
  long line = 0;
  std::vector<std::string> fields;
  // The 1-based byte column of each field's first byte past the blanks
  // before it (its opening quote, for a quoted field), counted from the
  // start of the line the field starts on.
  std::vector<int> columns;
};

struct CsvTable {
  std::vector<std::string> header;
  std::vector<CsvRow> rows;

  // The index of the column named `name` (blanks around it and the case
  // of ASCII letters aside); nothing if no column has that name.
  std::optional<std::size_t> column(std::string_view name) const;
};

// Parses `bytes`, its fields separated by `separator`; false with `error`
// set when a quoted field is not closed.
bool parseCsv(std::string_view bytes, CsvTable& table, TableError& error,
              char separator = ',');

// The separator other than a comma that the header line of `bytes` seems to
// use: ';' or TAB when the line holds one of them and no comma; 0 otherwise.
char otherSeparator(std::string_view bytes);

// The columns `names` of `table`, in that order; false with `error` naming
// the first that is missing.
bool findColumns(const CsvTable& table, const std::vector<std::string>& names,
                 std::vector<std::size_t>& columns, TableError& error);

// A field of `row`, blanks around it removed; empty if the row is short.
std::string fieldOf(const CsvRow& row, std::size_t column);
// The byte column of that field; 0 if the row is short.
int columnOf(const CsvRow& row, std::size_t column);

// A decimal number: the whole text is the number (blanks around it
// allowed). Nothing for any other text.
std::optional<double> parseNumber(std::string_view text);
std::optional<long> parseWhole(std::string_view text);

// The fault as a message placed at its line and column of the table `file`.
Diagnostic tableDiagnostic(const std::string& file, const TableError& error);

}  // namespace kajiyama::batch
