// A unit over bytes in memory: records read from them as a file unit reads
// its file, each ending at its LF or where the bytes end.
#pragma once

#include <string>
#include <string_view>

#include "records/units.h"

namespace kajiyama::records {

class MemoryUnit final : public Unit {
 public:
  // `bytes` must outlive the unit.
  MemoryUnit(int number, std::string name, std::string_view bytes);

  bool beginRecord() override;
  // A unit over bytes is only read: a write is refused as on a file that
  // the system lets no one write.
  void writeRecord(std::string_view bytes, bool lineEnd) override;
  Failure close() override { return Failure::kNone; }

  // The bytes of the record begun last, without its LF; empty before the
  // first.
  std::string_view record() const;

 protected:
  bool refill() override { return false; }

 private:
  std::string_view bytes_;
};

}  // namespace kajiyama::records
