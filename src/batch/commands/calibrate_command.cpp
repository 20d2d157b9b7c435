#include "batch/commands/calibrate_command.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <memory>
#include <utility>
#include <vector>

#include "batch/commands/evaluate_command.h"
#include "batch/diagnostics/diagnostics.h"
#include "batch/files/call_files.h"
#include "batch/files/file_bytes.h"
#include "batch/files/replace_file.h"
#include "batch/fit/calibration.h"
#include "batch/fit/flow_report.h"
#include "batch/outputs/csv_writer.h"
#include "batch/outputs/json_writer.h"
#include "input/input_format.h"

namespace kajiyama::batch {

namespace {

std::string kText(double k) {
  char text[64];
  std::snprintf(text, sizeof text, "%.5f", k);
  return text;
}

}  // namespace

int calibrateInput(const CalibrateOptions& options, std::ostream& out,
                   std::ostream& err) {
  std::vector<Diagnostic> messages;
  const auto failed = [&](int status) {
    printDiagnostics(err, messages);
    return status;
  };
  if (std::string problem = kRangeProblem(options.low, options.high);
      !problem.empty()) {
    messages.push_back(programError(std::move(problem)));
    return failed(EXIT_USAGE);
  }
  // The input itself may be rewritten; no other input.
  CallFiles files;
  files.addInput(options.input);
  files.addInput(options.observed);
  if (!options.write.empty()) files.addOutput(options.write, &options.input);
  if (std::vector<Diagnostic> clashes = files.clashes(); !clashes.empty()) {
    messages.insert(messages.end(), clashes.begin(), clashes.end());
    return failed(EXIT_USAGE);
  }
  DischargeModel model;
  ObservedFlows observed;
  Calibration result;
  if (!loadComparison(options.input, options.observed, options.missingValues,
                      model, observed, messages) ||
      !calibrate(model, observed.months, options.low, options.high, result,
                 messages)) {
    return failed(1);
  }
  const FlowCounts counts = countFlows(model.loadedDischarge(), observed);
  const std::vector<Diagnostic> warnings =
      comparisonWarnings(counts, options.input, options.observed);

  if (!options.write.empty()) {
    const std::string field = coefficientField(result.k);
    if (field.empty()) {
      messages.push_back({options.write, 0, 0, Severity::kError,
                          "K = " + kText(result.k) + " does not fit the " +
                              std::to_string(input::COEFFICIENT_FIELD.width) +
                              " columns of the closing record"});
      return failed(1);
    }
    std::string bytes;
    if (const std::optional<FileFailure> failure =
            readWholeFile(options.input, bytes)) {
      messages.push_back(fileFailureDiagnostic(*failure));
      return failed(1);
    }
    // An input data file: on the disk before it takes the name.
    if (const std::optional<FileFailure> failure = writeWholeFile(
            options.write,
            replaceCoefficient(bytes, model.closingLine(), field),
            files.target(options.write), Durability::kOnDisk)) {
      messages.push_back(fileFailureDiagnostic(*failure));
      return failed(1);
    }
    // The file written must read back with the coefficient found.
    DischargeModel written;
    std::vector<Diagnostic> readBack;
    if (!written.load(options.write, readBack) ||
        written.coefficient() != result.k) {
      messages.push_back(
          {options.write, 0, 0, Severity::kError,
           "the closing record does not read back as K = " + kText(result.k)});
      return failed(1);
    }
  }

  if (options.json) {
    nlohmann::ordered_json json;
    json["input"] = options.input;
    json["observed"] = options.observed;
    json["k_range"] = {options.low, options.high};
    json["k"] = jsonNumber(result.k);
    json["k_read"] = jsonNumber(model.coefficient());
    json["runs"] = result.runs;
    json.update(metricsJson(result.metrics));
    json.update(countsJson(counts));
    nlohmann::ordered_json shown = nlohmann::ordered_json::array();
    for (const Diagnostic& warning : warnings) {
      shown.push_back(nlohmann::ordered_json(diagnosticJson(warning)));
    }
    json["warnings"] = std::move(shown);
    if (!options.write.empty()) json["written"] = options.write;
    out << jsonDocument(std::move(json));
  } else {
    out << printableText(options.input) << ": K = " << kText(result.k)
        << " gives the largest NSE for K from " << kText(options.low) << " to "
        << kText(options.high) << " (" << result.metrics.months
        << " months compared with " << printableText(options.observed)
        << "; the file has K = " << shortestFloat(model.coefficient()) << ")\n"
        << countsText(counts, options.observed) << metricsText(result.metrics);
    if (!options.write.empty()) {
      out << printableText(options.write)
          << ": written with K = " << kText(result.k) << '\n';
    }
  }
  printDiagnostics(err, warnings);
  return 0;
}

void addCalibrateCommand(CLI::App& app, int& exitStatus) {
  CLI::App* command = app.add_subcommand(
      "calibrate",
      "Find the watershed coefficient K of INPUT that maximises the "
      "Nash-Sutcliffe efficiency against observed flows.");
  auto options = std::make_shared<CalibrateOptions>();
  command->add_option("INPUT", options->input, "input data file")->required();
  command
      ->add_option("--observed", options->observed,
                   "observed flows: CSV with the columns year, month, "
                   "discharge_m3s")
      ->required();
  command
      ->add_option(
          "--missing-value", options->missingValues,
          "a discharge that marks a missing month, as -999 (repeat for more "
          "codes); blank, NA and N/A are missing without it")
      ->allow_extra_args(false);
  auto range = std::make_shared<std::vector<double>>();
  command
      ->add_option("--k-range", *range, "the range of K searched (default 0 2)")
      ->expected(2);
  command->add_option("--write", options->write,
                      "write the input with the closing record's K replaced "
                      "to this file");
  command->add_flag("--json", options->json, "write one JSON object");
  command->callback([options, range, &exitStatus] {
    if (range->size() == 2) {
      options->low = (*range)[0];
      options->high = (*range)[1];
    }
    exitStatus = calibrateInput(*options, std::cout, std::cerr);
  });
}

}  // namespace kajiyama::batch
