// kajiyama-batch evaluate INPUT --observed OBS.csv: how well the computed
// monthly discharge of a watershed matches the flows observed at its gauge.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace kajiyama::batch {

// The version of evaluate --json's shape (docs/evaluate.schema.json).
inline constexpr int EVALUATE_SCHEMA_VERSION = 2;

struct EvaluateOptions {
  std::string input;
  std::string observed;
  std::vector<std::string> missingValues;  // --missing-value V, each
  bool json = false;
  std::string svg;         // --svg FILE: the comparison's figure
  std::string hydrograph;  // --hydrograph FILE: with the observed flows
};

// Writes the measures to `out` (text, or one JSON object) and returns the
// exit status: 0, or 1 after writing the reason to `err`.
int evaluate(const EvaluateOptions& options, std::ostream& out,
             std::ostream& err);

void addEvaluateCommand(CLI::App& app, int& exitStatus);

}  // namespace kajiyama::batch
