// A watershed run in this process without a console and without keeping
// its report, so its monthly discharge can be compared with observed flows
// and formed again for other watershed coefficients.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "batch/diagnostics/diagnostics.h"
#include "batch/results/run_one.h"

namespace kajiyama::batch {

// One year of monthly mean discharge, m³/s, as the run stores it.
struct DischargeYear {
  std::string label;  // the year label, blanks around it removed
  std::array<float, MONTHS> discharge{};
};

class DischargeModel {
 public:
  // Runs the input data file at `path` through every stage of the run, the
  // report going nowhere. False with the run's message in `messages` when
  // the run fails.
  bool load(const std::string& path, std::vector<Diagnostic>& messages);

  // The input data file's path as load was given it.
  const std::string& path() const { return path_; }

  // The state the run left; only after a successful load.
  const RunOutcome& outcome() const { return outcome_; }

  // The watershed coefficient of the closing record.
  float coefficient() const { return loadedCoefficient_; }
  // The line of the closing record in the input data file.
  long closingLine() const { return closingLine_; }

  // The monthly discharge of the runoff years as the run forms it with the
  // watershed coefficient `k` in place of the closing record's. False when
  // the run would stop with a floating-point fault.
  bool discharge(float k, std::vector<DischargeYear>& years);

  // The discharge as loaded, with the closing record's coefficient.
  const std::vector<DischargeYear>& loadedDischarge() const { return loaded_; }

 private:
  std::vector<DischargeYear> collect() const;

  std::string path_;
  RunOutcome outcome_;
  float loadedCoefficient_ = 0.0f;
  long closingLine_ = 0;
  std::vector<DischargeYear> loaded_;
};

}  // namespace kajiyama::batch
