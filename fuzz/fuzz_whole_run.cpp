// A whole run in-process on an arbitrary input data file.
//
// The input is the input data file in.dat; the answers at the console are
// in.dat and out.rep, in a scratch directory that is the working directory
// of the fuzzing process. Checked:
//   - the exit status is 0, 1, 129, 131 or 132, and nothing crashes;
//   - a run that ends with status 0 has written nothing to standard error
//     and shown the stop line; one that ends otherwise has written a
//     message there;
//   - a run that shows the closing banner ends with status 0 and its report
//     ends with the double rule under the MONTH row.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "records/units.h"
#include "run/run_watershed.h"
#include "scratch_dir.h"

namespace {

constexpr std::string_view STOP_LINE = "Stop - Program terminated.\r\n";
constexpr std::string_view CLOSING_BANNER_LINE =
    "********  PROGRAM RUNNING TERMINATE  **********";

bool endsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() &&
         text.substr(text.size() - end.size()) == end;
}

std::string readReport() {
  std::string bytes;
  std::FILE* file = std::fopen("out.rep", "rb");
  if (file == nullptr) std::abort();
  char block[4096];
  std::size_t got;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
    bytes.append(block, got);
  }
  std::fclose(file);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (::chdir(kajiyama::fuzzing::scratchDir().c_str()) != 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  kajiyama::fuzzing::writeBytes("in.dat", data, size);
  kajiyama::records::CapturedStreams streams{"in.dat\nout.rep\n"};
  const int status = kajiyama::runWatershed(streams, {});
  switch (status) {
    case 0:
      if (!streams.error.empty() ||
          streams.output.find(STOP_LINE) == std::string::npos) {
        std::abort();
      }
      break;
    case 1:
    case 129:
    case 131:
    case 132:
      if (streams.error.empty()) std::abort();
      break;
    default:
      std::abort();
  }
  if (streams.output.find(CLOSING_BANNER_LINE) != std::string::npos) {
    static const std::string LAST_RULE =
        "     " + std::string(124, '=') + "\r\n";
    if (status != 0 || !endsWith(readReport(), LAST_RULE)) std::abort();
  }
  return 0;
}
