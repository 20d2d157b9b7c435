// Observed monthly discharge at the watershed's outlet gauge, from a table
// with the columns year, month, discharge_m3s. A month may be missing: its
// row left out, or its discharge left empty or written NA.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "batch/inputs/csv_table.h"

namespace kajiyama::batch {

struct ObservedMonth {
  long year = 0;
  int month = 0;           // 1 to 12
  double discharge = 0.0;  // m³/s
};

// The observed months of the table `bytes`, in the order of the table;
// false with `error` at the first row that is not a year, a month 1 to 12
// and a number, or that repeats a month.
bool readObservedFlows(std::string_view bytes,
                       std::vector<ObservedMonth>& months, TableError& error);

}  // namespace kajiyama::batch
