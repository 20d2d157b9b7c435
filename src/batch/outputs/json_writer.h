// The result of one run as one JSON object (docs/batch-run.schema.json).
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "batch/diagnostics/diagnostics.h"
#include "batch/results/watershed_result.h"

namespace kajiyama::batch {

struct RunRecord {
  std::string input;                 // the path as given
  std::string report;                // where the report went
  int status = 0;                    // the run's exit status
  std::vector<Diagnostic> messages;  // the run's own
  const WatershedResult* result = nullptr;
  // What check warns of in the input.
  std::vector<Diagnostic> warnings;
};

// Pretty-printed with two blanks, ended by LF.
std::string runJson(const RunRecord& record);

// A message as the run's JSON holds it: {"file", "severity", "text",
// "line", "column"}, line and column null where not known.
nlohmann::json diagnosticJson(const Diagnostic& diagnostic);

// `value` pretty-printed with two blanks and ended by LF, every string and
// key in it made valid UTF-8 first (encoding::validUtf8: each byte that is
// no part of a well-formed sequence becomes U+FFFD), so that a name or a
// path of any bytes still gives valid JSON:
//   {"input": "obs\xFF.csv"} -> {"input": "obs\uFFFD.csv"}
// Every JSON the batch writes goes out through one of these.
std::string jsonDocument(nlohmann::json value);
std::string jsonDocument(nlohmann::ordered_json value);

// The double whose shortest text is that of `value`, for JSON: 0.35f gives
// 0.35, not 0.3499999940395355, and the number reads back to the same float.
double jsonNumber(float value);

}  // namespace kajiyama::batch
