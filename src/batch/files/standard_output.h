// Standard output as a stream whose every write is checked: a subcommand's
// results (check's findings, evaluate's and calibrate's measures, --json)
// that could not all be written are a failure of the subcommand, not a
// silent loss.
#pragma once

#include <streambuf>
#include <string>

namespace kajiyama::batch {

// Bytes to a descriptor through a buffer of 64 KiB. The first write that
// fails is kept; nothing more is written after it, and finish() says why.
class CheckedOutput final : public std::streambuf {
 public:
  explicit CheckedOutput(int fd);
  ~CheckedOutput() override;
  CheckedOutput(const CheckedOutput&) = delete;
  CheckedOutput& operator=(const CheckedOutput&) = delete;

  // Writes out what is buffered and closes the descriptor. True when every
  // byte was written and the close succeeded; otherwise false, with the
  // system's reason of the first failure in `why`.
  bool finish(std::string& why);

 protected:
  int_type overflow(int_type byte) override;
  std::streamsize xsputn(const char* bytes, std::streamsize count) override;
  int sync() override;

 private:
  void writeOut();

  int fd_;
  std::string buffered_;
  int error_ = 0;  // errno of the first failure, 0 while there is none
  bool finished_ = false;
};

}  // namespace kajiyama::batch
