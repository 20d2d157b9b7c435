// kajiyama-batch convert: an input data file from a UTF-8 file
// (--from-utf8) or from a rainfall table (--from-csv).
#pragma once

#include <ostream>
#include <string>

#include "batch/inputs/input_convert.h"

namespace CLI {
class App;
}

namespace kajiyama::batch {

struct ConvertOptions {
  std::string fromUtf8;  // IN of --from-utf8 IN
  std::string fromCsv;   // RAIN.csv of --from-csv
  WatershedFields watershed;
  std::string output;
};

// Writes the input data file and returns 0; 3 when it was written with
// warnings (the findings of check on it included); 1 after writing the
// errors to `err`, with no file written.
int convertInput(const ConvertOptions& options, std::ostream& err);

void addConvertCommand(CLI::App& app, int& exitStatus);

}  // namespace kajiyama::batch
