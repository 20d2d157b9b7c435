// kajiyama-batch evaluate INPUT --observed OBS.csv: how well the computed
// monthly discharge of a watershed matches the flows observed at its gauge.
#pragma once

#include <ostream>
#include <string>

namespace CLI {
class App;
}

namespace kajiyama::batch {

struct EvaluateOptions {
  std::string input;
  std::string observed;
  bool json = false;
  std::string svg;  // --svg FILE: the hydrograph with the observed flows
};

// Writes the measures to `out` (text, or one JSON object) and returns the
// exit status: 0, or 1 after writing the reason to `err`.
int evaluate(const EvaluateOptions& options, std::ostream& out,
             std::ostream& err);

void addEvaluateCommand(CLI::App& app, int& exitStatus);

}  // namespace kajiyama::batch
