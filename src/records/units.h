// Record units: the console unit and the file units, the records they pass
// to and from the console and the files, and the opening of files.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "records/failures.h"
#include "records/record_buffer.h"
#include "records/record_source.h"
#include "records/run_end.h"

namespace kajiyama::records {

// The console unit "*"; file units carry positive numbers.
inline constexpr int CONSOLE_UNIT = -1;
inline constexpr int MAX_FILE_UNITS = 20;
inline constexpr int FILE_BLOCK_BYTES = 1024;
// Blocks of a run that is not bound to the 1024 bytes: what a report holds
// after a run does not depend on its block size, only the number of reads
// and writes that pass it.
inline constexpr int LARGE_FILE_BLOCK_BYTES = 64 * 1024;
inline constexpr int CONSOLE_BUFFER_BYTES = 132;
// The longest console line the buffer takes before its line end; a longer
// line is the failure stop F6407.
inline constexpr std::size_t LONGEST_CONSOLE_LINE = CONSOLE_BUFFER_BYTES - 2;

// Where the console reads and writes: the process's standard streams, or
// strings in tests and in-process runs.
class ConsoleStreams {
 public:
  virtual ~ConsoleStreams() = default;
  // Up to `size` bytes of standard input; 0 at its end.
  virtual std::size_t readInput(char* buffer, std::size_t size) = 0;
  virtual void writeOutput(std::string_view bytes) = 0;
  virtual void writeError(std::string_view bytes) = 0;
  // The run has not used the last `bytes` bytes readInput gave: an input
  // that can be set back is set back by them, so whoever reads it next
  // starts at the first of them.
  virtual void giveBackInput(std::size_t /*bytes*/) {}
  // Whether `name` is a regular file that a standard stream is connected to.
  virtual bool isStreamFile(const std::string& /*name*/) const { return false; }
};

// Strings in place of the standard streams.
class CapturedStreams final : public ConsoleStreams {
 public:
  explicit CapturedStreams(std::string input = {}) : input_(std::move(input)) {}
  std::size_t readInput(char* buffer, std::size_t size) override;
  void writeOutput(std::string_view bytes) override { output += bytes; }
  void writeError(std::string_view bytes) override { error += bytes; }
  // Set back as a file is.
  void giveBackInput(std::size_t bytes) override {
    inputPos_ -= std::min(bytes, inputPos_);
  }
  // The input that no read has taken (or that was given back).
  std::string_view unreadInput() const {
    return std::string_view(input_).substr(inputPos_);
  }

  std::string output;
  std::string error;

 private:
  std::string input_;
  std::size_t inputPos_ = 0;
};

// One record unit. Reading goes through a buffer of bytes read ahead; a
// record ends at its LF, or where the last line of a file ends without one.
class Unit {
 public:
  Unit(int number, std::string name)
      : number_(number), name_(std::move(name)) {}
  virtual ~Unit() = default;
  Unit(const Unit&) = delete;
  Unit& operator=(const Unit&) = delete;

  int number() const { return number_; }
  // The name as opened; "CON" for the console unit.
  const std::string& name() const { return name_; }
  // How many records reads on this unit have begun: the line number of the
  // record being read.
  long recordsBegun() const { return recordsBegun_; }
  // 0-based column of the next byte of the record being read.
  int column() const {
    return static_cast<int>(blockOffset_ + (pos_ - block_) - recordStart_);
  }

  // Begins the next record to read; false at the end of the file (no byte
  // left when a new record is needed).
  virtual bool beginRecord() = 0;
  // The next byte of the record, or RECORD_END at its end.
  int peek() {
    if (pos_ == end_ && !refill()) return RECORD_END;
    const unsigned char byte = static_cast<unsigned char>(*pos_);
    return byte == '\n' ? RECORD_END : byte;
  }
  void take() { ++pos_; }
  // The bytes of the record in the read buffer from the current column, when
  // they hold the next `width` bytes of the record or its end; then
  // moveTo() takes the bytes read from them. Otherwise the record goes on
  // past the buffer and is read through peek() and take().
  bool buffers(int width) const {
    const std::size_t ahead = static_cast<std::size_t>(end_ - pos_);
    return ahead >= static_cast<std::size_t>(width) ||
           (ahead > 0 && std::memchr(pos_, '\n', ahead) != nullptr);
  }
  BufferedBytes buffered() const { return {pos_, end_}; }
  void moveTo(const BufferedBytes& bytes) { pos_ = bytes.pos; }
  // Skips the rest of the record and its line end.
  void skipRecord();

  // Passes one finished record on; `lineEnd` is false for the last record of
  // a statement that met \.
  virtual void writeRecord(std::string_view bytes, bool lineEnd) = 0;
  // The record a write statement on this unit builds; one statement at a
  // time uses it.
  RecordBuffer& recordBuffer() { return record_; }

  // Writes out what is buffered and lets go of the file. Returns the failure
  // met while writing out, if any.
  virtual Failure close() = 0;

 protected:
  // Fetches more bytes of the current record; false when there are none.
  virtual bool refill() = 0;

  // Marks the next byte as the start of a record, column 0.
  void markRecordStart() { recordStart_ = blockOffset_ + (pos_ - block_); }

  const char* block_ = nullptr;  // the bytes read ahead: block_ to end_
  const char* pos_ = nullptr;
  const char* end_ = nullptr;
  std::int64_t blockOffset_ = 0;  // offset of block_ from the first byte read
  std::int64_t recordStart_ = 0;  // offset of the record being read
  long recordsBegun_ = 0;

 private:
  int number_;
  std::string name_;
  RecordBuffer record_;
};

// The console unit: records shown by their control byte, answers read line
// by line from standard input.
class ConsoleUnit final : public Unit {
 public:
  explicit ConsoleUnit(ConsoleStreams& streams)
      : Unit(CONSOLE_UNIT, "CON"), streams_(streams) {}

  bool beginRecord() override;
  void writeRecord(std::string_view bytes, bool lineEnd) override;
  Failure close() override;

  // Standard output and standard input outside the record rules: the stop
  // line and the file-name prompt.
  void writeRaw(std::string_view bytes);
  // One line of standard input without its line end; false at the end of
  // standard input. A line longer than LONGEST_CONSOLE_LINE is the failure
  // stop F6407, as it is for a record.
  bool readRawLine(std::string& line);
  // Passes the console bytes written so far to standard output.
  void flush();
  // Ends a pending line with CR LF; the line is then neither pending nor
  // held open.
  void endPendingLine();
  void markLinePending() { linePending_ = true; }

  bool linePending() const { return linePending_; }
  ConsoleStreams& streams() { return streams_; }

 protected:
  bool refill() override { return false; }

 private:
  // Reads one line, keeping at most `keep` bytes; sets *length to the length
  // of the line before its line end. A line longer than `longest` bytes is
  // read no further than that shows (*length is then above `longest`), so
  // the rest of it stays unread. Writes out the console bytes first; after
  // a line the console line is neither pending nor held open.
  bool readLine(std::string& line, std::size_t keep, std::size_t longest,
                std::size_t* length);
  int nextInputByte();

  ConsoleStreams& streams_;
  std::string output_;
  bool linePending_ = false;
  bool heldOpen_ = false;
  bool inputEnded_ = false;
  std::string lineBytes_;
  char input_[4096] = {};
  std::size_t inputPos_ = 0;
  std::size_t inputEnd_ = 0;
};

enum class OpenStatus { kOld, kUnknown };

// What the run does with a unit. A unit that is only read is connected
// without the right to write, so nothing can change its file; one that is
// only written is connected without the right to read, so a pipe it writes
// has the program as its writer alone.
enum class UnitUse { kReadAndWrite, kReadOnly, kWriteOnly };

// How a unit that a run only writes reaches the file of its name, as one
// look at the name before the run found it.
struct WriteTarget {
  // Through a new file beside it, renamed over the name when the unit is
  // closed (openReplacingUnit); otherwise the file itself, as openUnit
  // connects it.
  bool replaced = false;
  // Something has the name already (a file, or a symbolic link).
  bool nameTaken = false;
  // The permission bits the new file takes, those of the file it replaces;
  // -1 for those of any new file.
  int mode = -1;
};

// The record layer's state for one run: the console unit, the connected
// file units and the command-line arguments not yet taken as file names.
// Every statement and open of a run goes through its own RecordUnits; two
// runs share nothing.
class RecordUnits {
 public:
  // File units read and write in blocks of `fileBlockBytes`.
  RecordUnits(ConsoleStreams& streams, std::vector<std::string> arguments,
              int fileBlockBytes = FILE_BLOCK_BYTES);
  ~RecordUnits();
  RecordUnits(const RecordUnits&) = delete;
  RecordUnits& operator=(const RecordUnits&) = delete;

  ConsoleUnit& console() { return console_; }
  // The unit `number`: CONSOLE_UNIT or a connected file unit.
  Unit& unit(int number);

  // Every failure of the run in the order met, each as its message on
  // standard error shows it: the one that ended the run (or that a run
  // stopping normally reported), then each met while a file was written out
  // at Exit. Empty for a run that ended normally.
  const std::vector<RunFailure>& failures() const { return failures_; }

 private:
  friend void openUnit(RecordUnits&, int, std::string_view, OpenStatus,
                       UnitUse);
  friend void openReplacingUnit(RecordUnits&, int, std::string_view,
                                const WriteTarget&);
  friend int runToEnd(RecordUnits&, const std::function<void()>&);
  friend void reportInputError(RecordUnits&, int, long, std::string_view);

  // Exit: every file unit written out and closed, then the console unit.
  // A failure while writing out a file is reported like any failure stop and
  // turns the status into 1. Returns the exit status.
  int exit(int status);
  void noteFailure(RunFailure failure) {
    failures_.push_back(std::move(failure));
  }

  ConsoleUnit console_;
  std::vector<std::unique_ptr<Unit>> files_;
  std::vector<std::string> arguments_;
  std::size_t argumentsTaken_ = 0;
  int fileBlockBytes_;
  bool exited_ = false;
  std::vector<RunFailure> failures_;
};

// Connects `unit` to the file whose name is the text item `name` with its
// leading and trailing blanks removed. A blank name takes the next unused
// command-line argument, or asks at the console. A name is used whole,
// whatever its length, never cut to another file's name. A file that
// another unit or a standard stream is connected to is refused. Every
// failure is a failure stop.
void openUnit(RecordUnits& units, int unit, std::string_view name,
              OpenStatus status, UnitUse use = UnitUse::kReadAndWrite);

// Connects `unit`, which the run only writes, to a new file in the
// directory of the file that the text item `name` (blanks around it
// removed, a blank one as for openUnit) names, which takes that name only
// when the unit is closed, whole: renamed over it, so that a symbolic link
// of that name is replaced rather than written through, and a reader of
// the name finds the old file or the new, never a part. A write that fails
// removes the new file and leaves the old one as it was; a unit that
// writes nothing leaves an existing one as it was and creates a missing one
// empty, as openUnit's file would be. Nothing is looked up under the name
// itself: `target`, from a look before the run, says what has the name, and
// the caller has made sure that no unit reads it. A new file that can't be
// created is the failure stop the open of `name` would be.
void openReplacingUnit(RecordUnits& units, int unit, std::string_view name,
                       const WriteTarget& target);

// How many records reads on `unit` have begun so far: the line number of
// the record just read.
inline long recordsRead(RecordUnits& units, int unit) {
  return units.unit(unit).recordsBegun();
}

}  // namespace kajiyama::records
