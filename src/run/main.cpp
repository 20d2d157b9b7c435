// kajiyama: monthly runoff of a watershed by the Kajiyama method.
#include <string>
#include <vector>

#include "records/process_streams.h"
#include "records/run_end.h"
#include "run/run_watershed.h"

int main(int argc, char** argv) {
  namespace records = kajiyama::records;
  // First of all, before any file is opened.
  if (!records::prepareProcessStreams()) return records::EXIT_FAILURE_STOP;
  records::ProcessStreams streams;
  std::vector<std::string> arguments(argv + 1, argv + argc);
  return kajiyama::runWatershed(streams, std::move(arguments));
}
