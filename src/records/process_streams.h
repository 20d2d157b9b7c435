// The standard streams of the process as the console of a run. The calls to
// the operating system stay in one source per platform
// (process_streams_posix.cpp).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "records/units.h"

namespace kajiyama::records {

// Readies the process's standard streams before anything else is opened:
// each of standard input, output and error that is not open is opened on
// the null device, so that no file the run opens can take its place; and a
// write to a pipe nobody reads any more fails instead of ending the
// process. False if a stream that is not open can't be opened on the null
// device; the run must not start then.
bool prepareProcessStreams();

// Standard input, output and error of the process (descriptors 0, 1, 2).
//   - Standard input is read so that nothing after the lines a run uses is
//     taken from it: a regular file is read in blocks and set back at the
//     run's end (giveBackInput); anything else (a pipe, a terminal, a
//     device) is read a byte at a time.
//   - An output stream that can't be written any more (a pipe without a
//     reader, a terminal hung up) is given up: nothing more is written to
//     it, and the other stream carries on. A stream that is momentarily
//     full (non-blocking and EAGAIN) is waited for.
//   - Input that is not ready on a non-blocking standard input is waited
//     for.
class ProcessStreams final : public ConsoleStreams {
 public:
  ProcessStreams();

  std::size_t readInput(char* buffer, std::size_t size) override;
  void writeOutput(std::string_view bytes) override;
  void writeError(std::string_view bytes) override;
  void giveBackInput(std::size_t bytes) override;
  bool isStreamFile(const std::string& name) const override;

 private:
  bool inputSeekable_ = false;
  bool outputGivenUp_ = false;
  bool errorGivenUp_ = false;
};

}  // namespace kajiyama::records
