#include <algorithm>

#include "records/run_end.h"
#include "records/units.h"

namespace kajiyama::records {

namespace {

constexpr char CTRL_Z = 26;

}  // namespace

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
  if (inputEnded_ || !readLine(lineBytes_, LONGEST_CONSOLE_LINE + 1,
                               LONGEST_CONSOLE_LINE, &length)) {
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
  // Standard input gets back what was read ahead of the last line used.
  streams_.giveBackInput(inputEnd_ - inputPos_);
  inputPos_ = inputEnd_;
  return Failure::kNone;
}

void ConsoleUnit::writeRaw(std::string_view bytes) { output_ += bytes; }

bool ConsoleUnit::readRawLine(std::string& line) {
  std::size_t length = 0;
  if (!readLine(line, LONGEST_CONSOLE_LINE, LONGEST_CONSOLE_LINE, &length)) {
    return false;
  }
  if (length > LONGEST_CONSOLE_LINE) {
    failureStop(Failure::kTerminalOverflow, Statement::kRead, *this);
  }
  return true;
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
                           std::size_t longest, std::size_t* length) {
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
    // Longer than `longest`: no byte more is read, unless the last one is
    // a CR that may begin the line end CR LF.
    if (count > longest && !(count == longest + 1 && lastWasCr)) break;
  }
  *length = count;
  // A line was typed: the cursor stands at the start of the next one.
  linePending_ = false;
  heldOpen_ = false;
  return true;
}

}  // namespace kajiyama::records
