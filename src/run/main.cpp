// kajiyama: monthly runoff of a watershed by the Kajiyama method.
#include <string>
#include <vector>

#include "records/terminal_streams.h"
#include "records/units.h"
#include "run/command_line.h"
#include "run/run_watershed.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  kajiyama::records::ProcessStreams streams;
  if (const auto text = kajiyama::informationText(arguments)) {
    streams.writeOutput(*text);
    return 0;
  }
  if (kajiyama::records::standardOutputShowsUtf8()) {
    kajiyama::records::Utf8TerminalStreams terminal(streams);
    const int status = kajiyama::runWatershed(terminal, std::move(arguments));
    terminal.finish();
    return status;
  }
  return kajiyama::runWatershed(streams, std::move(arguments));
}
