#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "records/run_end.h"
#include "records/system_files.h"
#include "records/units.h"

namespace kajiyama::records {

namespace {

constexpr char CTRL_Z = 26;
// The longest console line the 132-byte buffer takes before its line end.
constexpr std::size_t LONGEST_CONSOLE_LINE = CONSOLE_BUFFER_BYTES - 2;

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written =
        ::write(fd, bytes.data(), transferCount(bytes.size()));
    if (written < 0) {
      if (errno == EINTR) continue;
      return;  // nothing more can be shown
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

std::size_t ProcessStreams::readInput(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(0, buffer, transferCount(size));
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return 0;
  }
}

void ProcessStreams::writeOutput(std::string_view bytes) { writeAll(1, bytes); }
void ProcessStreams::writeError(std::string_view bytes) { writeAll(2, bytes); }

std::size_t CapturedStreams::readInput(char* buffer, std::size_t size) {
  const std::size_t got = std::min(size, input_.size() - inputPos_);
  input_.copy(buffer, got, inputPos_);
  inputPos_ += got;
  return got;
}

void ConsoleUnit::writeRecord(std::string_view bytes, bool lineEnd) {
  const std::string_view record = bytes.empty() ? std::string_view(" ") : bytes;
  if (heldOpen_) {
    output_ += record;
  } else {
    switch (record[0]) {
      case '1':
        output_ += "\r\n\f\b \r";
        break;
      case '+':
        output_ += "\r";
        break;
      case '0':
        output_ += linePending_ ? "\r\n\r\n" : "\r\n";
        break;
      default:
        if (linePending_) output_ += "\r\n";
        break;
    }
    output_ += record.substr(1);
  }
  linePending_ = true;
  heldOpen_ = !lineEnd;
  if (output_.size() >= FILE_BLOCK_BYTES * 8) flush();
}

bool ConsoleUnit::beginRecord() {
  if (linePending_ && !heldOpen_) endPendingLine();
  std::size_t length = 0;
  if (inputEnded_ || !readLine(lineBytes_, LONGEST_CONSOLE_LINE + 1, &length)) {
    inputEnded_ = true;
    return false;
  }
  if (length > LONGEST_CONSOLE_LINE) {
    failureStop(Failure::kTerminalOverflow, Statement::kRead, *this);
  }
  if (!lineBytes_.empty() && lineBytes_.back() == CTRL_Z) {
    inputEnded_ = true;
    return false;
  }
  block_ = lineBytes_.data();
  pos_ = block_;
  end_ = pos_ + lineBytes_.size();
  markRecordStart();
  ++recordsBegun_;
  return true;
}

Failure ConsoleUnit::close() {
  endPendingLine();
  flush();
  return Failure::kNone;
}

void ConsoleUnit::writeRaw(std::string_view bytes) { output_ += bytes; }

bool ConsoleUnit::readRawLine(std::string& line, std::size_t keep) {
  std::size_t length = 0;
  return readLine(line, keep, &length);
}

void ConsoleUnit::flush() {
  if (output_.empty()) return;
  streams_.writeOutput(output_);
  output_.clear();
}

void ConsoleUnit::endPendingLine() {
  if (linePending_) output_ += "\r\n";
  linePending_ = false;
  heldOpen_ = false;
}

int ConsoleUnit::nextInputByte() {
  if (inputPos_ == inputEnd_) {
    inputPos_ = 0;
    inputEnd_ = streams_.readInput(input_, sizeof input_);
    if (inputEnd_ == 0) return -1;
  }
  return static_cast<unsigned char>(input_[inputPos_++]);
}

bool ConsoleUnit::readLine(std::string& line, std::size_t keep,
                           std::size_t* length) {
  flush();  // what the console shows comes before what is typed
  line.clear();
  std::size_t count = 0;
  bool any = false;
  bool lastWasCr = false;
  for (;;) {
    const int byte = nextInputByte();
    if (byte < 0) {
      if (!any) return false;
      break;
    }
    any = true;
    if (byte == '\n') {
      // CR LF ends a line as LF alone does.
      if (lastWasCr) {
        --count;
        if (line.size() > count) line.resize(count);
      }
      break;
    }
    lastWasCr = byte == '\r';
    if (line.size() < keep) line.push_back(static_cast<char>(byte));
    ++count;
  }
  *length = count;
  // A line was typed: the cursor stands at the start of the next one.
  linePending_ = false;
  heldOpen_ = false;
  return true;
}

}  // namespace kajiyama::records
