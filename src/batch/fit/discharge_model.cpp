/*
 * Runs one input data file in this process, keeps the state that run left, and forms the monthly
 * discharge again for other watershed coefficients. load must succeed before discharge is called,
 * since discharge works directly on the kept state: it changes the coefficient there, recomputes,
 * and then puts the loaded coefficient back. Both hand out flows through collect.
 */
#include "batch/fit/discharge_model.h"

#include "arithmetic/store_single.h"
#include "batch/results/run_messages.h"
#include "batch/results/watershed_result.h"
#include "input/record_log.h"
#include "runoff/runoff_height.h"

namespace kajiyama::batch {

namespace {

constexpr std::size_t LABEL_BYTES = 5;

}  // namespace

bool DischargeModel::load(const std::string& path,
                          std::vector<Diagnostic>& messages) {
  path_ = path;
  outcome_ = runOne(path, discardedReport());
  if (outcome_.status != 0 || outcome_.state == nullptr) {
    messages = runDiagnostics(outcome_, path, discardedReport());
    return false;
  }
  loadedCoefficient_ = outcome_.state->watershedCoefficient;
  closingLine_ = outcome_.inputRecords.lineOf(input::RecordKind::kClosing);
  loaded_ = collect();
  return true;
}

std::vector<DischargeYear> DischargeModel::collect() const {
  const WatershedRun& run = *outcome_.state;
  std::vector<DischargeYear> years;
  for (int year = 1; year <= run.yearCount; ++year) {
    DischargeYear row;
    // Years count from 1 in the run but the label array from 0, so year 1 reads yearLabels[0].
    row.label = textToUtf8(run.yearLabels[static_cast<std::size_t>(year - 1)],
                           LABEL_BYTES);
    for (int month = 1; month <= MONTHS; ++month) {
      row.discharge[static_cast<std::size_t>(month - 1)] =
          run.runoffDischarge(month, year);
    }
    years.push_back(std::move(row));
  }
  return years;
}

bool DischargeModel::discharge(float k, std::vector<DischargeYear>& years) {
  WatershedRun& run = *outcome_.state;
  run.watershedCoefficient = k;
  bool formed = true;
  try {
    computeRunoff(run);
  } catch (const FloatingPointFault&) {
    formed = false;
  }
  // The flows are copied out before the second computeRunoff forms them again. After a fault
  // `years` keeps what the caller passed in.
  if (formed) years = collect();
  // The state goes back to the run as it ended.
  run.watershedCoefficient = loadedCoefficient_;
  try {
    computeRunoff(run);
  } catch (const FloatingPointFault&) {
  }
  return formed;
}

}  // namespace kajiyama::batch
