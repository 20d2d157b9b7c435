// A sequential text file connected to a unit: read in blocks of 1024 bytes,
// records written with CR LF through a 1024-byte buffer.
#pragma once

#include <cstdint>
#include <string>

#include "records/system_files.h"
#include "records/units.h"

namespace kajiyama::records {

enum class FileAccess { kReadWrite, kReadOnly, kWriteOnly };

// What the open learnt of the file.
struct OpenedFile {
  int fd = -1;
  FileAccess access = FileAccess::kReadWrite;
  bool regular = false;  // a regular file, which the first write may cut
  bool created = false;  // made by this open, so empty
};

class FileUnit final : public Unit {
 public:
  FileUnit(int number, std::string name, const OpenedFile& file);
  ~FileUnit() override;

  bool beginRecord() override;
  void writeRecord(std::string_view bytes, bool lineEnd) override;
  Failure close() override;

  // Which file it is, for the same-file test of an open.
  const FileIdentity& identity() const { return identity_; }

 protected:
  bool refill() override;

 private:
  void startWriting();
  void append(std::string_view bytes);
  // Passes the buffered bytes to the file; the failure it met, if any.
  Failure writeOut();

  int fd_;
  FileAccess access_;
  bool regular_;
  bool created_;
  FileIdentity identity_;
  bool atEnd_ = false;
  bool writing_ = false;
  std::int64_t bytesFetched_ = 0;
  char readBlock_[FILE_BLOCK_BYTES] = {};
  char writeBlock_[FILE_BLOCK_BYTES] = {};
  std::size_t writeFill_ = 0;
};

}  // namespace kajiyama::records
