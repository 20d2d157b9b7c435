#include "batch/commands/evaluate_command.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <utility>

#include "batch/diagnostics/diagnostics.h"
#include "batch/files/file_bytes.h"
#include "batch/fit/calibration.h"
#include "batch/fit/flow_report.h"
#include "batch/outputs/csv_writer.h"
#include "batch/outputs/json_writer.h"
#include "batch/outputs/svg_hydrograph.h"
#include "batch/results/watershed_result.h"

namespace kajiyama::batch {

int evaluate(const EvaluateOptions& options, std::ostream& out,
             std::ostream& err) {
  std::vector<Diagnostic> messages;
  const auto failed = [&] {
    printDiagnostics(err, messages);
    return 1;
  };
  DischargeModel model;
  std::vector<ObservedMonth> observed;
  if (!loadComparison(options.input, options.observed, model, observed,
                      messages)) {
    return failed();
  }
  const PairedMonths pairs = pairMonths(model.loadedDischarge(), observed);
  if (pairs.observed.empty()) {
    messages.push_back(
        {options.observed, 0, 0, Severity::kError,
         "no month of the observed flows matches a computed month (the "
         "computed years are those of the year labels)"});
    return failed();
  }
  const FlowMetrics metrics = flowMetrics(pairs.observed, pairs.computed);
  if (options.json) {
    nlohmann::ordered_json json;
    json["input"] = options.input;
    json["observed"] = options.observed;
    json["k"] = jsonNumber(model.coefficient());
    json.update(metricsJson(metrics));
    out << jsonDocument(std::move(json));
  } else {
    out << printableText(options.input) << ": " << metrics.months
        << " months compared with " << printableText(options.observed)
        << ", K = " << shortestFloat(model.coefficient()) << '\n'
        << metricsText(metrics);
  }
  if (!options.svg.empty()) {
    HydrographOptions picture;
    picture.observed = observedByRow(model.loadedDischarge(), observed);
    if (const std::optional<FileFailure> failure = writeWholeFile(
            options.svg,
            hydrographSvg(readWatershedResult(model.outcome()), picture))) {
      messages.push_back(fileFailureDiagnostic(*failure));
      return failed();
    }
  }
  return 0;
}

void addEvaluateCommand(CLI::App& app, int& exitStatus) {
  CLI::App* command = app.add_subcommand(
      "evaluate",
      "Compare the computed monthly discharge of INPUT with observed flows: "
      "Nash-Sutcliffe and Kling-Gupta efficiency, R\xC2\xB2, percent bias "
      "and RMSE over the months both have.");
  auto options = std::make_shared<EvaluateOptions>();
  command->add_option("INPUT", options->input, "input data file")->required();
  command
      ->add_option("--observed", options->observed,
                   "observed flows: CSV with the columns year, month, "
                   "discharge_m3s (missing months left out or empty)")
      ->required();
  command->add_flag("--json", options->json, "write one JSON object");
  command->add_option("--svg", options->svg,
                      "write the hydrograph with the observed flows drawn "
                      "over the computed discharge to this file");
  command->callback([options, &exitStatus] {
    exitStatus = evaluate(*options, std::cout, std::cerr);
  });
}

}  // namespace kajiyama::batch
