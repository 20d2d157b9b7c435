// kajiyama: monthly runoff of a watershed by the Kajiyama method.
#include <string>
#include <vector>

#include "records/process_streams.h"
#include "records/run_end.h"
#include "records/terminal_streams.h"
#include "run/command_line.h"
#include "run/run_watershed.h"

int main(int argc, char** argv) {
  namespace records = kajiyama::records;
  // First of all, before any file is opened.
  if (!records::prepareProcessStreams()) return records::EXIT_FAILURE_STOP;
  records::ProcessStreams streams;
  std::vector<std::string> arguments(argv + 1, argv + argc);
  if (const auto text = kajiyama::informationText(arguments)) {
    streams.writeOutput(*text);
    return 0;
  }
  if (records::standardOutputShowsUtf8()) {
    // Its end passes on a lead byte still held back.
    records::Utf8TerminalStreams terminal(streams);
    return kajiyama::runWatershed(terminal, std::move(arguments));
  }
  return kajiyama::runWatershed(streams, std::move(arguments));
}
