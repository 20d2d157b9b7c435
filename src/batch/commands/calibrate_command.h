// kajiyama-batch calibrate INPUT --observed OBS.csv: the watershed
// coefficient K that fits the observed flows best.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace kajiyama::batch {

// The version of calibrate --json's shape (docs/calibrate.schema.json).
inline constexpr int CALIBRATE_SCHEMA_VERSION = 2;

struct CalibrateOptions {
  std::string input;
  std::string observed;
  std::vector<std::string> missingValues;  // --missing-value V, each
  double low = 0.0;                        // --k-range A B
  double high = 2.0;
  std::string objective = "nse";  // --objective
  std::string period;             // --period FROM-TO, empty for every year
  std::string validate;           // --validate FROM-TO, empty for none
  double tolerance = 0.01;        // --tolerance: of the interval of K
  std::string write;              // --write INPUT2, empty for none
  std::string profileCsv;         // --profile-csv FILE
  std::string profileSvg;         // --profile-svg FILE
  bool json = false;
};

// Writes the best K and the measures there to `out` and, with `write`, the
// input with that K; returns 0, or 1 after writing the reason to `err` (2
// for a command line it can't take: a range, a period, an objective or a
// tolerance). A best K at an end of the range is a warning on `err`.
int calibrateInput(const CalibrateOptions& options, std::ostream& out,
                   std::ostream& err);

void addCalibrateCommand(CLI::App& app, int& exitStatus);

}  // namespace kajiyama::batch
