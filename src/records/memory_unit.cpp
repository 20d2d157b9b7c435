/*
 * Presents all the bytes as one block set up at construction, so refill has nothing to add.
 */
#include "records/memory_unit.h"

#include "records/run_end.h"

namespace kajiyama::records {

MemoryUnit::MemoryUnit(int number, std::string name, std::string_view bytes)
    : Unit(number, std::move(name)), bytes_(bytes) {
  block_ = bytes_.data();
  pos_ = block_;
  end_ = block_ + bytes_.size();
}

bool MemoryUnit::beginRecord() {
  // At the end the record start and count stay unchanged, so record() still returns the last
  // record.
  if (pos_ == end_) return false;
  markRecordStart();
  ++recordsBegun_;
  return true;
}

void MemoryUnit::writeRecord(std::string_view, bool) {
  failureStop(Failure::kReadOnly, Statement::kWrite, *this);
}

std::string_view MemoryUnit::record() const {
  if (recordsBegun_ == 0) return {};
  const std::string_view rest =
      bytes_.substr(static_cast<std::size_t>(recordStart_));
  // Without an LF, find returns npos and substr keeps the rest: "ab\ncd" from offset 3 gives "cd".
  return rest.substr(0, rest.find('\n'));
}

}  // namespace kajiyama::records
