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

struct CalibrateOptions {
  std::string input;
  std::string observed;
  std::vector<std::string> missingValues;  // --missing-value V, each
  double low = 0.0;                        // --k-range A B
  double high = 2.0;
  std::string write;  // --write INPUT2, empty for none
  bool json = false;
};

// Writes the best K and the measures there to `out` and, with `write`, the
// input with that K; returns 0, or 1 after writing the reason to `err` (2
// for a range whose A is above its B).
int calibrateInput(const CalibrateOptions& options, std::ostream& out,
                   std::ostream& err);

void addCalibrateCommand(CLI::App& app, int& exitStatus);

}  // namespace kajiyama::batch
