// Where each record of an input data file is, as its reader met it: the
// record's kind, its station block and year row, and its line, the record
// layer's count of the records read. Whoever needs a record's line (a
// message about it, a rewrite of it) takes it from here, never from counts.
#pragma once

#include <optional>
#include <vector>

#include "input/input_format.h"

namespace kajiyama::input {

struct RecordPlace {
  RecordKind kind = RecordKind::kWatershedName;
  int block = 0;    // the station block, 1-based; 0 outside the blocks
  int yearRow = 0;  // the year row of the block, 1-based; 0 for other records
  long line = 0;    // 1-based line in the file
};

class RecordLog {
 public:
  // A record of `kind` (year row `yearRow` of its block) is about to be
  // read; a station heading begins the next block.
  void begin(RecordKind kind, int yearRow = 0);
  // The record begun was read whole; it is line `line` of the file.
  void read(long line);

  // Every record read whole, in the order of the file.
  const std::vector<RecordPlace>& records() const { return records_; }
  // The record of line `line`: one read whole, or the one being read when
  // the reading stopped there (the record a read failed in, or the record
  // due where the file ended). Null for a line the reader never reached.
  const RecordPlace* at(long line) const;
  // The line of the first record of `kind` in station block `block` (0 for
  // the records outside the blocks), read whole; 0 when there is none.
  long lineOf(RecordKind kind, int block = 0) const;

 private:
  std::vector<RecordPlace> records_;
  std::optional<RecordPlace> due_;
  int blocks_ = 0;
};

}  // namespace kajiyama::input
