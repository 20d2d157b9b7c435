/*
 * Measures how well the computed monthly discharge of an input agrees with observed flows, and
 * reports it as text or JSON with up to two pictures. `evaluate` loads the model and the
 * observations together, counts and pairs their months and computes the measures from the pairs.
 * Only then does it write: the measures to `out`, the warnings to `err`, and the pictures last.
 * The `messages` list serves these stages in turn, for load errors, comparison warnings and write
 * failures, so it is replaced or emptied between them.
 */
#include "batch/commands/evaluate_command.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <utility>

#include "batch/diagnostics/diagnostics.h"
#include "batch/files/call_files.h"
#include "batch/files/file_bytes.h"
#include "batch/files/replace_file.h"
#include "batch/fit/calibration.h"
#include "batch/fit/evaluation_svg.h"
#include "batch/fit/flow_report.h"
#include "batch/outputs/csv_writer.h"
#include "batch/outputs/json_writer.h"
#include "batch/outputs/svg_hydrograph.h"
#include "batch/results/watershed_result.h"

namespace kajiyama::batch {

int evaluate(const EvaluateOptions& options, std::ostream& out,
             std::ostream& err) {
  std::vector<Diagnostic> messages;
  // Ends the failures after the path check in one way. It captures by reference and prints what
  // `messages` holds at the moment of the call, so the reason must be pushed first.
  const auto failed = [&] {
    printDiagnostics(err, messages);
    return 1;
  };
  CallFiles files;
  files.addInput(options.input);
  files.addInput(options.observed);
  if (!options.svg.empty()) files.addOutput(options.svg);
  if (!options.hydrograph.empty()) files.addOutput(options.hydrograph);
  if (std::vector<Diagnostic> clashes = files.clashes(); !clashes.empty()) {
    printDiagnostics(err, clashes);
    return EXIT_USAGE;
  }
  DischargeModel model;
  ObservedFlows observed;
  if (!loadComparison(options.input, options.observed, options.missingValues,
                      model, observed, messages)) {
    return failed();
  }
  // The counts account for the rows of the observed file, those left out included, while the pairs
  // hold the values that the measures are computed from.
  const FlowCounts counts = countFlows(model.loadedDischarge(), observed);
  const PairedMonths pairs =
      pairMonths(model.loadedDischarge(), observed.months);
  // Without a pair there is nothing to measure, so this is an error that tells where the rows
  // went. With 12 rows, 12 of them outside and none missing, it ends in "of 12 rows, 12 outside
  // the computed years, 0 missing".
  if (pairs.observed.empty()) {
    messages.push_back(
        {options.observed, 0, 0, Severity::kError,
         "no month of the observed flows matches a computed month (the "
         "computed years are those of the year labels): of " +
             std::to_string(counts.rows) +
             (counts.rows == 1 ? " row, " : " rows, ") +
             std::to_string(counts.outside) + " outside the computed years, " +
             std::to_string(counts.missing) + " missing"});
    return failed();
  }
  const FlowMetrics metrics = flowMetrics(pairs.observed, pairs.computed);
  messages = comparisonWarnings(counts, options.input, options.observed);
  if (options.json) {
    nlohmann::ordered_json json;
    json["schema_version"] = EVALUATE_SCHEMA_VERSION;
    json["input"] = options.input;
    json["observed"] = options.observed;
    json["k"] = jsonNumber(model.coefficient());
    // `ordered_json` keeps the order of insertion, so the measures and then the counts follow `k`,
    // and the warnings close the object. Moving these lines changes the order of the keys in the
    // output.
    json.update(metricsJson(metrics));
    json.update(countsJson(counts));
    nlohmann::ordered_json warnings = nlohmann::ordered_json::array();
    for (const Diagnostic& warning : messages) {
      warnings.push_back(nlohmann::ordered_json(diagnosticJson(warning)));
    }
    json["warnings"] = std::move(warnings);
    out << jsonDocument(std::move(json));
  } else {
    out << printableText(options.input) << ": " << metrics.months
        << " months compared with " << printableText(options.observed)
        << ", K = " << shortestFloat(model.coefficient()) << '\n'
        << countsText(counts, options.observed) << metricsText(metrics);
  }
  // The measures have already gone to `out` here. A picture that fails below gives status 1 but
  // does not take them back.
  printDiagnostics(err, messages);
  // The warnings are printed by now. Left in the list, they would be printed a second time by
  // `failed()` beside the write failure.
  messages.clear();
  if (!options.svg.empty()) {
    const WatershedResult result = readWatershedResult(model.outcome());
    EvaluationFigure figure;
    // A watershed without a name is titled "watershed", so the title never begins with the
    // separator.
    figure.title = (result.name.empty() ? "watershed" : result.name) +
                   " \xE2\x80\x94 " + shortestFloat(result.area) +
                   " km\xC2\xB2, K = " + shortestFloat(model.coefficient());
    figure.months = comparedMonths(model.loadedDischarge(), observed.months);
    figure.metrics = metrics;
    figure.notes = {
        "months compared: " + std::to_string(counts.compared),
        "rows missing: " + std::to_string(counts.missing) +
            ", outside the computed years: " + std::to_string(counts.outside)};
    if (const std::optional<FileFailure> failure = writeWholeFile(
            options.svg, evaluationSvg(figure), files.target(options.svg))) {
      messages.push_back(fileFailureDiagnostic(*failure));
      return failed();
    }
  }
  // Either picture may be asked for alone, so the result is read from the model again here: the
  // one above exists only inside the --svg branch.
  if (!options.hydrograph.empty()) {
    HydrographOptions picture;
    picture.observed = observedByRow(model.loadedDischarge(), observed.months);
    if (const std::optional<FileFailure> failure = writeWholeFile(
            options.hydrograph,
            hydrographSvg(readWatershedResult(model.outcome()), picture),
            files.target(options.hydrograph))) {
      messages.push_back(fileFailureDiagnostic(*failure));
      return failed();
    }
  }
  return 0;
}

void addEvaluateCommand(CLI::App& app, int& exitStatus) {
  CLI::App* command = app.add_subcommand(
      "evaluate",
      "Compare the computed monthly discharge of INPUT with observed flows "
      "over the months both have: NSE, KGE and KGE\xE2\x80\xB2 with their "
      "components, NSE of ln Q, RSR, volumetric efficiency, r\xC2\xB2, "
      "PBIAS, MAE and RMSE, rated after Moriasi et al. (2007).");
  command->footer(std::string(MEASURES_HELP) +
                  "\nExit status: 0 when the measures are written, 1 when "
                  "a file or a run fails, 2 for a usage error.");
  auto options = std::make_shared<EvaluateOptions>();
  command->add_option("INPUT", options->input, "input data file")->required();
  command
      ->add_option("--observed", options->observed,
                   "observed flows: CSV with the columns year, month, "
                   "discharge_m3s (a missing month left out, empty, NA or a "
                   "--missing-value code)")
      ->required();
  // A vector option of CLI11 takes several values in a row by default. Limited to one value each
  // time, `--missing-value -999 INPUT` leaves INPUT to the positional instead of taking it as a
  // second code.
  command
      ->add_option(
          "--missing-value", options->missingValues,
          "a discharge that marks a missing month, as -999 (repeat for more "
          "codes); blank, NA and N/A are missing without it")
      ->allow_extra_args(false);
  command->add_flag("--json", options->json, "write one JSON object");
  command->add_option(
      "--svg", options->svg,
      "write the comparison as a picture to this file: computed against "
      "observed with the 1:1 line, both flow duration curves, both mean "
      "monthly regimes and the measures");
  command->add_option("--hydrograph", options->hydrograph,
                      "write the hydrograph with the observed flows drawn "
                      "over the computed discharge to this file");
  // The callback runs while the command line is parsed, after this function has returned. It
  // therefore shares ownership of `options`, while `exitStatus` is held by reference and must
  // outlive the parse.
  command->callback([options, &exitStatus] {
    exitStatus = evaluate(*options, std::cout, std::cerr);
  });
}

}  // namespace kajiyama::batch
