// Observed monthly discharge at the watershed's outlet gauge, from a table
// with the columns year, month, discharge_m3s. A month may be missing: its
// row left out, or its discharge left empty, written NA, or written as one
// of the codes the user declares missing (--missing-value -999).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "batch/inputs/csv_table.h"

namespace kajiyama::batch {

struct ObservedMonth {
  long year = 0;
  int month = 0;           // 1 to 12
  double discharge = 0.0;  // m³/s, finite and not below 0
  long line = 0;           // of the table
};

struct ObservedFlows {
  std::vector<ObservedMonth> months;   // with a discharge, in table order
  std::vector<ObservedMonth> missing;  // rows without one (discharge 0)
  std::size_t rows() const { return months.size() + missing.size(); }
};

// A discharge field that stands for no value: empty, NA (or na, N/A, n/a),
// or one of `codes`. A code that reads as a number matches every field of
// the same number (-999 matches -999.0); any other code matches its text
// exactly.
bool isMissingDischarge(std::string_view field,
                        const std::vector<std::string>& codes);

// The observed months of the table `bytes`; false with `error` at the
// first row, and the column of its field, that is not a year, a month 1 to
// 12 and a discharge (a finite number not below 0, or missing), or that
// repeats a month.
bool readObservedFlows(std::string_view bytes,
                       const std::vector<std::string>& missingCodes,
                       ObservedFlows& flows, TableError& error);

// The same with no codes declared missing, the months with a discharge
// only.
bool readObservedFlows(std::string_view bytes,
                       std::vector<ObservedMonth>& months, TableError& error);

}  // namespace kajiyama::batch
