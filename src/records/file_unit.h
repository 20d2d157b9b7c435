// A sequential text file connected to a unit: read in blocks (of 1024 bytes
// in the console program), records written with CR LF through a buffer of
// the same size; or a new file written in the place of one, which takes
// its name when the unit is closed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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
  // A new file of createNewFile, written in the place of the unit's name
  // and given it when the unit is closed; `temporary` its temporary name,
  // empty if it has none.
  bool replacing = false;
  std::string temporary;
  // Replacing: something has the unit's name already, which a unit that
  // writes nothing leaves as it is.
  bool nameTaken = false;
};

class FileUnit final : public Unit {
 public:
  FileUnit(int number, std::string name, const OpenedFile& file,
           std::size_t blockBytes);
  ~FileUnit() override;

  bool beginRecord() override;
  void writeRecord(std::string_view bytes, bool lineEnd) override;
  // A new file in the place of the name is given the name when every
  // record was written out, or else left nothing of, the file of that name
  // then as it was. The failure of the last write, the close or the rename.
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
  // Gives the new file the unit's name, or leaves nothing of it; closes it.
  Failure putInPlace(Failure failure);

  int fd_;
  FileAccess access_;
  bool regular_;
  bool created_;
  bool replacing_;
  std::string temporary_;
  bool nameTaken_;
  bool writeFailed_ = false;  // a write failed: what the file holds is cut
  FileIdentity identity_;
  bool atEnd_ = false;
  bool writing_ = false;
  std::int64_t bytesFetched_ = 0;
  std::size_t blockBytes_;
  // Each made at the first read or write: a unit that is only read has no
  // write block.
  std::unique_ptr<char[]> readBlock_;
  std::unique_ptr<char[]> writeBlock_;
  std::size_t writeFill_ = 0;
};

}  // namespace kajiyama::records
