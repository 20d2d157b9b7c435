#include "records/terminal_streams.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <string>
#endif

namespace kajiyama::records {

#if defined(_WIN32)
bool standardOutputShowsUtf8() {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (output == nullptr || output == INVALID_HANDLE_VALUE ||
      GetConsoleMode(output, &mode) == 0) {
    return false;  // not a console: a pipe, a file or a mintty
  }
  // Code page 949 is EUC-KR's own; every other page but UTF-8 gets the
  // bytes as they are too.
  return GetConsoleOutputCP() == CP_UTF8;
}
#else
bool standardOutputShowsUtf8() {
  if (::isatty(1) == 0) return false;
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string previous = current != nullptr ? current : "C";
  bool utf8 = false;
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    const std::string_view charset = ::nl_langinfo(CODESET);
    utf8 = charset == "UTF-8" || charset == "utf8";
  }
  // The record layer's byte rules don't depend on the locale; keep it so.
  std::setlocale(LC_CTYPE, previous.c_str());
  return utf8;
}
#endif

std::size_t Utf8TerminalStreams::readInput(char* buffer, std::size_t size) {
  finish();
  return streams_.readInput(buffer, size);
}

void Utf8TerminalStreams::writeOutput(std::string_view bytes) {
  const std::string shown = converter_.convert(bytes);
  if (!shown.empty()) streams_.writeOutput(shown);
}

void Utf8TerminalStreams::writeError(std::string_view bytes) {
  finish();
  streams_.writeError(bytes);
}

void Utf8TerminalStreams::finish() {
  if (!converter_.holding()) return;
  streams_.writeOutput(converter_.finish());
}

}  // namespace kajiyama::records
