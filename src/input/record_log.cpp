/*
 * Records places in two steps: begin announces a record, then read gives it its line and stores
 * it. A record begun but not read stays due, where at can still find it.
 */
#include "input/record_log.h"

#include <algorithm>

namespace kajiyama::input {

namespace {

bool inBlock(RecordKind kind) {
  return kind != RecordKind::kWatershedName &&
         kind != RecordKind::kWatershedArea && kind != RecordKind::kClosing;
}

}  // namespace

void RecordLog::begin(RecordKind kind, int yearRow) {
  if (kind == RecordKind::kStationHeading) ++blocks_;
  due_ = RecordPlace{kind, inBlock(kind) ? blocks_ : 0, yearRow, 0};
}

void RecordLog::read(long line) {
  // A read with no begin before it adds nothing.
  if (!due_) return;
  due_->line = line;
  records_.push_back(*due_);
  due_.reset();
}

const RecordPlace* RecordLog::at(long line) const {
  // The binary search needs rising lines, so read must be called with growing line numbers.
  const auto found =
      std::lower_bound(records_.begin(), records_.end(), line,
                       [](const RecordPlace& place, long wanted) {
                         return place.line < wanted;
                       });
  if (found != records_.end() && found->line == line) return &*found;
  // The record being read is the line after the last one read whole.
  const long last = records_.empty() ? 0 : records_.back().line;
  if (due_ && line == last + 1) return &*due_;
  return nullptr;
}

long RecordLog::lineOf(RecordKind kind, int block) const {
  for (const RecordPlace& place : records_) {
    if (place.kind == kind && place.block == block) return place.line;
  }
  return 0;
}

}  // namespace kajiyama::input
