// kajiyama: monthly runoff of a watershed by the Kajiyama method.
#include <string>
#include <vector>

#include "records/system_files.h"
#include "records/units.h"
#include "run/run_watershed.h"

int main(int argc, char** argv) {
  kajiyama::records::useBinaryStandardStreams();
  kajiyama::records::ProcessStreams streams;
  std::vector<std::string> arguments(argv + 1, argv + argc);
  return kajiyama::runWatershed(streams, std::move(arguments));
}
