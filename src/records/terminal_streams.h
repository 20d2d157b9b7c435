// The console on a terminal that doesn't speak EUC-KR. The console's bytes
// are EUC-KR; a terminal whose character set is UTF-8 is given the same
// text as UTF-8, so the banners, the prompts and the station names of the
// progress lines read as they were written. Anything else (a pipe, a file,
// an EUC-KR terminal) gets the bytes exactly as they are.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "encoding/euc_kr.h"
#include "records/units.h"

namespace kajiyama::records {

// Whether standard output is a terminal that shows UTF-8: on POSIX systems a
// terminal whose locale (LC_CTYPE from the environment) has the character set
// UTF-8; on Windows a console whose output code page is 65001. The locale of
// the process is left as it was.
bool standardOutputShowsUtf8();

// `streams` with the console output converted from EUC-KR to UTF-8: every
// KS X 1001 pair becomes its UTF-8 character, every other byte goes out as
// it is. A pair split between two writes is still converted: its first byte
// waits for the next write, and comes out as it is before a read, before
// anything on standard error and at finish(). Standard input and standard
// error pass unchanged, so names are used as typed.
class Utf8TerminalStreams final : public ConsoleStreams {
 public:
  explicit Utf8TerminalStreams(ConsoleStreams& streams) : streams_(streams) {}
  ~Utf8TerminalStreams() override { finish(); }
  Utf8TerminalStreams(const Utf8TerminalStreams&) = delete;
  Utf8TerminalStreams& operator=(const Utf8TerminalStreams&) = delete;

  std::size_t readInput(char* buffer, std::size_t size) override;
  void writeOutput(std::string_view bytes) override;
  void writeError(std::string_view bytes) override;
  void giveBackInput(std::size_t bytes) override {
    streams_.giveBackInput(bytes);
  }
  bool isStreamFile(const std::string& name) const override {
    return streams_.isStreamFile(name);
  }

  // Writes out a byte still waiting for the second byte of its pair.
  void finish();

 private:
  ConsoleStreams& streams_;
  encoding::EucKrToUtf8Stream converter_;
};

}  // namespace kajiyama::records
