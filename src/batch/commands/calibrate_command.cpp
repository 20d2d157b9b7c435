/*
 * Fits the watershed coefficient K of an input data file to observed flows, reports the outcome as
 * text or JSON, and registers the subcommand that runs it. Arguments are checked first, then the
 * input and observations are loaded, K is searched over the months to fit, and the K found is
 * checked on separate years when asked. The rewritten input and the profiles are written next, and
 * the report goes out last, so a failed step leaves the report stream empty. Messages gather in
 * one list that is printed whenever a step fails. The helpers above the main routine parse year
 * spans and word the parts of its report.
 */
#include "batch/commands/calibrate_command.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "arithmetic/decimal_text.h"
#include "batch/diagnostics/diagnostics.h"
#include "batch/files/call_files.h"
#include "batch/files/file_bytes.h"
#include "batch/files/replace_file.h"
#include "batch/fit/calibration.h"
#include "batch/fit/flow_report.h"
#include "batch/fit/k_profile.h"
#include "batch/inputs/csv_table.h"
#include "batch/outputs/csv_writer.h"
#include "batch/outputs/json_writer.h"
#include "input/input_format.h"

namespace kajiyama::batch {

namespace {

// Five decimals in fixed notation, so 2 becomes "2.00000". The same form serves the warnings, the
// report and the error messages, so a K reads alike in all of them.
std::string kText(double k) {
  char text[64];
  std::snprintf(text, sizeof text, "%.5f", k);
  return text;
}

// The years FROM to TO of --period or --validate.
struct YearSpan {
  // Both ends belong to the span: 1986-1986 is one year, and two spans that meet in a year share
  // it.
  long from = 0;
  long to = 0;
};

// Gives back the form parseSpan accepts, such as "1981-1986", so messages quote a span as it would
// be typed.
std::string spanText(const YearSpan& span) {
  return std::to_string(span.from) + "-" + std::to_string(span.to);
}

// A year made of decimal digits only, or nothing. The whole text must be used up, so "198x" and
// the "1986-1990" left over from "1981-1986-1990" both fail.
std::optional<long> year(std::string_view text) {
  long value = 0;
  // from_chars reads a leading minus sign for a signed type, so the first character is checked
  // here; without this "1981--5" would give the year -5.
  if (text.empty() || text.front() < '0' || text.front() > '9') {
    return std::nullopt;
  }
  const auto [end, fault] =
      std::from_chars(text.data(), text.data() + text.size(), value);
  // A number too large for long sets the fault, and trailing characters leave the end pointer
  // short of the text's end.
  if (fault != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

// FROM-TO, two years with FROM at most TO; the reason in `problem`.
std::optional<YearSpan> parseSpan(std::string_view option,
                                  std::string_view text, std::string& problem) {
  // The first dash splits the text. Without one both years stay empty; with a dash at the front or
  // the back one of them is empty text, which year refuses, so all these cases end in the same
  // message.
  const std::size_t dash = text.find('-');
  const std::optional<long> from = dash == std::string_view::npos
                                       ? std::nullopt
                                       : year(text.substr(0, dash));
  const std::optional<long> to = dash == std::string_view::npos
                                     ? std::nullopt
                                     : year(text.substr(dash + 1));
  if (!from || !to) {
    problem = std::string(option) +
              " takes FROM-TO, two years such as 1981-1986, not `" +
              std::string(text) + "`";
    return std::nullopt;
  }
  // Equal years pass, which is how a single year is given.
  if (*from > *to) {
    problem = std::string(option) + " " + std::string(text) +
              " runs backwards: FROM must be at most TO";
    return std::nullopt;
  }
  return YearSpan{*from, *to};
}

// The first and the last year of the run: its year labels read as whole
// numbers, as the observed flows are matched to them.
std::optional<YearSpan> runYears(const std::vector<DischargeYear>& years) {
  // Stays empty until a label reads as a whole number, so a run without such labels yields no span
  // instead of a span of zeros.
  std::optional<YearSpan> span;
  for (const DischargeYear& row : years) {
    const std::optional<long> label = parseWhole(row.label);
    // Labels that are not whole numbers are passed over and do not spoil the span of the others.
    if (!label) continue;
    if (!span) {
      span = YearSpan{*label, *label};
    } else {
      // The rows need not be in order of year: the span grows at either end. Labels 1983, 1981,
      // 1985 give 1983-1983, then 1981-1983, then 1981-1985.
      span->from = std::min(span->from, *label);
      span->to = std::max(span->to, *label);
    }
  }
  return span;
}

// An absent span becomes JSON null, a given one the array [from, to]. The braces make an array
// because the first element is a number; a list of pairs that start with strings would become an
// object.
nlohmann::ordered_json spanJson(const std::optional<YearSpan>& span) {
  if (!span) return nullptr;
  return {span->from, span->to};
}

// "K = 2.00000 is the high end of --k-range 0 2: NSE may still rise beyond
// it", placed at the input data file.
std::vector<Diagnostic> endWarnings(const CalibrateOptions& options,
                                    const Calibration& result,
                                    std::string_view label) {
  std::vector<Diagnostic> warnings;
  const std::string range = " of --k-range " + numberText(options.low) + " " +
                            numberText(options.high);
  // At K = 0 the range cannot be widened downwards, as a K below 0 is refused as a usage error, so
  // the text explains the result there. At any other low end it hints that a lower K may do
  // better.
  if (result.atLowEnd) {
    warnings.push_back(
        {options.input, 0, 0, Severity::kWarning,
         "K = " + kText(result.k) + " is the low end" + range +
             (result.k == 0.0f
                  ? ", the least K there is: even K = 0 gives less flow "
                    "than the best fit would"
                  : ": " + std::string(label) + " may still rise below it")});
  }
  // Tested apart from the low end, so both warnings can be given for one result.
  if (result.atHighEnd) {
    warnings.push_back({options.input, 0, 0, Severity::kWarning,
                        "K = " + kText(result.k) + " is the high end" + range +
                            ": " + std::string(label) +
                            " may still rise above it"});
  }
  return warnings;
}

// Marks an end that was cut off by the searched range, as in "1.20000 to 2.00000 (the high end of
// the range)": there the interval stops because the search did.
std::string intervalText(const Calibration& result) {
  std::string text = kText(result.intervalLow);
  if (result.lowReached) text += " (the low end of the range)";
  text += " to " + kText(result.intervalHigh);
  if (result.highReached) text += " (the high end of the range)";
  return text;
}

}  // namespace

// Returns 0 on success, EXIT_USAGE for arguments that cannot be used, and 1 when loading, fitting,
// validating or writing fails. The result goes to `out`, while errors and warnings go to `err`.
int calibrateInput(const CalibrateOptions& options, std::ostream& out,
                   std::ostream& err) {
  std::vector<Diagnostic> messages;
  // Every early return goes through this, so whatever has been gathered in `messages` is printed
  // once, just before the status is handed back.
  const auto failed = [&](int status) {
    printDiagnostics(err, messages);
    return status;
  };
  const auto usage = [&](std::string text) {
    messages.push_back(programError(std::move(text)));
    return failed(EXIT_USAGE);
  };
  if (std::string problem = kRangeProblem(options.low, options.high);
      !problem.empty()) {
    return usage(std::move(problem));
  }
  // An unknown name is answered with the keys listed from OBJECTIVES, so a new entry there shows
  // up in the message by itself.
  const std::optional<Objective> objective = objectiveNamed(options.objective);
  if (!objective) {
    std::string known;
    for (const ObjectiveName& name : OBJECTIVES) {
      known += (known.empty() ? "" : ", ") + std::string(name.key);
    }
    return usage("--objective takes " + known + ", not `" + options.objective +
                 "`");
  }
  // The negated comparison also catches NaN, for which `tolerance < 0.0` would be false; infinity
  // needs the second test.
  if (!(options.tolerance >= 0.0) || !std::isfinite(options.tolerance)) {
    return usage("--tolerance takes a finite number of at least 0, not " +
                 numberText(options.tolerance));
  }
  std::string problem;
  std::optional<YearSpan> period;
  std::optional<YearSpan> validation;
  // An empty option text means the option was not given. The span is assigned inside the
  // condition, so `period` holds a value exactly when --period was given and parsed.
  if (!options.period.empty() &&
      !(period = parseSpan("--period", options.period, problem))) {
    return usage(std::move(problem));
  }
  if (!options.validate.empty()) {
    if (!(validation = parseSpan("--validate", options.validate, problem))) {
      return usage(std::move(problem));
    }
    if (!period) {
      return usage(
          "--validate needs --period, the years to fit K to apart from "
          "those to check it on");
    }
    // Two closed spans overlap when each starts no later than the other ends. For 1981-1986 and
    // 1986-1990 both tests hold, and the shared part runs from max(1981, 1986) to min(1986, 1990),
    // so the message says "the year 1986".
    if (validation->from <= period->to && period->from <= validation->to) {
      const long first = std::max(period->from, validation->from);
      const long last = std::min(period->to, validation->to);
      return usage("--period " + spanText(*period) + " and --validate " +
                   spanText(*validation) + " share " +
                   (first == last ? "the year " + std::to_string(first)
                                  : "the years " + std::to_string(first) +
                                        " to " + std::to_string(last)) +
                   ": a split-sample check fits and checks K on years apart");
    }
  }
  // The input itself may be rewritten; no other input.
  CallFiles files;
  files.addInput(options.input);
  files.addInput(options.observed);
  if (!options.write.empty()) files.addOutput(options.write, &options.input);
  for (const std::string* path : {&options.profileCsv, &options.profileSvg}) {
    if (!path->empty()) files.addOutput(*path);
  }
  // Paths that clash are a usage error, found before any file is loaded or written.
  if (std::vector<Diagnostic> clashes = files.clashes(); !clashes.empty()) {
    messages.insert(messages.end(), clashes.begin(), clashes.end());
    return failed(EXIT_USAGE);
  }

  DischargeModel model;
  ObservedFlows observed;
  if (!loadComparison(options.input, options.observed, options.missingValues,
                      model, observed, messages)) {
    return failed(1);
  }
  // The spans can be held against the run's years only once the input is loaded, so this usage
  // error comes later than the others.
  const std::optional<YearSpan> years = runYears(model.loadedDischarge());
  for (const auto& [option, span] :
       {std::pair("--period", period), std::pair("--validate", validation)}) {
    if (!span) continue;
    // Only the first and last year are compared: with run years 1980 to 1990, 1981-1986 passes and
    // 1985-1991 does not. A year absent in between is not noticed here; a span without any
    // matching month is reported by the fit or the validation.
    if (!years || span->from < years->from || span->to > years->to) {
      return usage(
          std::string(option) + " " + spanText(*span) + " is outside " +
          (years ? "the run's years, " + spanText(*years)
                 : std::string("the run's years: no year label is a year")));
    }
  }

  // A copy is narrowed to the period. The full table must stay as it is, because the validation
  // months are picked from it and the report counts all of its rows.
  ObservedFlows fitted = observed;
  if (period) {
    fitted.months = observedIn(observed.months, period->from, period->to);
    fitted.missing = observedIn(observed.missing, period->from, period->to);
  }
  CalibrationSettings settings;
  settings.low = options.low;
  settings.high = options.high;
  settings.objective = *objective;
  settings.tolerance = options.tolerance;
  Calibration result;
  if (!calibrate(model, fitted.months, settings, result, messages)) {
    if (period && !messages.empty()) {
      // The fit knows nothing of the period, so the last message gets the years added, which tells
      // the user that the restriction may be the cause.
      messages.back().text += " in the years " + spanText(*period);
    }
    return failed(1);
  }
  const ObjectiveName& name = objectiveName(*objective);
  // Where every row of the table went; the warnings of the months fitted.
  const FlowCounts counts = countFlows(model.loadedDischarge(), observed);
  std::vector<Diagnostic> warnings =
      comparisonWarnings(countFlows(model.loadedDischarge(), fitted),
                         options.input, options.observed);

  std::vector<ObservedMonth> checked;
  FlowMetrics checkedMetrics;
  if (validation) {
    // The validation months play no part in the search: K is already fixed here, and these months
    // only measure it. They are used again below for the validation curve of the profile.
    checked = observedIn(observed.months, validation->from, validation->to);
    if (!metricsAt(model, checked, result.k, checkedMetrics) ||
        checkedMetrics.months == 0) {
      messages.push_back(
          {options.input, 0, 0, Severity::kError,
           "no month of the observed flows matches a computed month in the "
           "years " +
               spanText(*validation) + " of --validate"});
      return failed(1);
    }
  }

  // Done after the validation, so a validation without matching months ends the run before any
  // file is written.
  if (!options.write.empty()) {
    // An empty field means that K cannot be held in the closing record's columns, and nothing is
    // written in that case.
    const std::string field = coefficientField(result.k);
    if (field.empty()) {
      messages.push_back({options.write, 0, 0, Severity::kError,
                          "K = " + kText(result.k) + " does not fit the " +
                              std::to_string(input::COEFFICIENT_FIELD.width) +
                              " columns of the closing record"});
      return failed(1);
    }
    std::string bytes;
    // The whole input is in memory before the output is opened, which is needed because --write
    // may name the input itself.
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
    // The comparison is exact, not within a tolerance: the text in the field must parse to the
    // very value the search found, or a later run of the written file would use another K than the
    // one reported.
    if (!written.load(options.write, readBack) ||
        written.coefficient() != result.k) {
      messages.push_back(
          {options.write, 0, 0, Severity::kError,
           "the closing record does not read back as K = " + kText(result.k)});
      return failed(1);
    }
  }

  KProfile profile;
  // The three escaped bytes are an em dash in UTF-8. The space after them matters, since a hex
  // escape takes in every hex digit that follows it.
  profile.title =
      options.input + " \xE2\x80\x94 " + std::string(name.label) +
      " over K, fitted to " +
      (period ? spanText(*period) : std::string("every year")) +
      (validation ? ", validated on " + spanText(*validation) : std::string());
  profile.objective = *objective;
  profile.points = result.profile;
  profile.best = result.k;
  profile.tolerance = options.tolerance;
  profile.intervalLow = result.intervalLow;
  profile.intervalHigh = result.intervalHigh;
  if (validation) {
    // One entry is added for each point of the profile, an empty one where no value can be had, so
    // that validation[i] stays matched with points[i].
    for (const ProfilePoint& point : result.profile) {
      FlowMetrics metrics;
      profile.validation.push_back(metricsAt(model, checked, point.k, metrics)
                                       ? objectiveValue(*objective, metrics)
                                       : std::nullopt);
    }
  }
  // Each path is paired with the function that makes its text, which is called only for a path
  // that was given.
  for (const auto& [path, text] :
       {std::pair(options.profileCsv, &profileCsv),
        std::pair(options.profileSvg, &profileSvg)}) {
    if (path.empty()) continue;
    if (const std::optional<FileFailure> failure =
            writeWholeFile(path, text(profile), files.target(path))) {
      messages.push_back(fileFailureDiagnostic(*failure));
      return failed(1);
    }
  }

  // The warnings about the ends of the range follow those about the compared months, in the JSON
  // array as well as on `err`.
  for (Diagnostic& warning : endWarnings(options, result, name.label)) {
    warnings.push_back(std::move(warning));
  }
  if (options.json) {
    // The ordered type keeps keys as they are inserted, so the order of these statements is the
    // order of the output. Moving one changes the document.
    nlohmann::ordered_json json;
    json["schema_version"] = CALIBRATE_SCHEMA_VERSION;
    json["input"] = options.input;
    json["observed"] = options.observed;
    json["objective"] = name.key;
    json["k_range"] = {options.low, options.high};
    // Null when every year was fitted, so the key is present either way; "validation" below does
    // the same, whereas "written" appears only with --write.
    json["period"] = spanJson(period);
    json["k"] = jsonNumber(result.k);
    json["k_read"] = jsonNumber(model.coefficient());
    json["runs"] = result.runs;
    json.update(metricsJson(result.metrics));
    json.update(countsJson(counts));
    nlohmann::ordered_json interval;
    interval["tolerance"] = options.tolerance;
    interval["low"] = jsonNumber(result.intervalLow);
    interval["high"] = jsonNumber(result.intervalHigh);
    interval["low_is_range_end"] = result.lowReached;
    interval["high_is_range_end"] = result.highReached;
    json["k_interval"] = std::move(interval);
    if (validation) {
      nlohmann::ordered_json check;
      check["period"] = spanJson(validation);
      check.update(metricsJson(checkedMetrics));
      json["validation"] = std::move(check);
    } else {
      json["validation"] = nullptr;
    }
    json["warnings"] = nlohmann::ordered_json::array();
    for (const Diagnostic& warning : warnings) {
      json["warnings"].push_back(
          nlohmann::ordered_json(diagnosticJson(warning)));
    }
    if (!options.write.empty()) json["written"] = options.write;
    out << jsonDocument(std::move(json));
  } else {
    // The months counted here are those fitted, while the counts that follow cover every row of
    // the observed table, so the two differ when a period is given.
    out << printableText(options.input) << ": K = " << kText(result.k)
        << " gives the largest " << name.label << " for K from "
        << kText(options.low) << " to " << kText(options.high) << " ("
        << result.metrics.months << " months"
        << (period ? " of " + spanText(*period) : std::string())
        << " compared with " << printableText(options.observed)
        << "; the file has K = " << shortestFloat(model.coefficient()) << ")\n"
        << countsText(counts, options.observed) << metricsText(result.metrics)
        << "  K with " << name.label << " within "
        << numberText(options.tolerance)
        << " of the best: " << intervalText(result) << '\n';
    if (validation) {
      out << "validation " << spanText(*validation) << ": "
          << checkedMetrics.months
          << " months compared at K = " << kText(result.k) << '\n'
          << metricsText(checkedMetrics);
    }
    if (!options.write.empty()) {
      out << printableText(options.write)
          << ": written with K = " << kText(result.k) << '\n';
    }
  }
  // Warnings do not change the exit status, and they are printed with --json too, although the
  // JSON object already holds them.
  printDiagnostics(err, warnings);
  return 0;
}

// Only declares the options and a callback; the work starts when the command line is parsed.
// `exitStatus` is kept by reference, so it must outlive that parse.
void addCalibrateCommand(CLI::App& app, int& exitStatus) {
  CLI::App* command = app.add_subcommand(
      "calibrate",
      "Find the watershed coefficient K of INPUT that maximises an "
      "objective (the Nash-Sutcliffe efficiency unless --objective says "
      "otherwise) against observed flows: a scan of 201 K evenly in "
      "ln(1 + K) over the range, then grids ten times finer around the "
      "best down to the step of the closing record's K field, every K "
      "tried one the field holds.");
  command->footer(
      std::string(MEASURES_HELP) +
      "\nA best K at an end of the range is a warning. Exit status: 0 when K "
      "was found (and written), 1 when a file or a run fails or a period "
      "has no observed month, 2 for a usage error (a range with K below 0 "
      "or above 9999.99902, a period outside the run's years, running "
      "backwards or sharing years with --validate).");
  // The parser writes into these fields after this function has returned. The callback holds a
  // copy of the shared pointer, which keeps them alive until then.
  auto options = std::make_shared<CalibrateOptions>();
  command->add_option("INPUT", options->input, "input data file")->required();
  command
      ->add_option("--observed", options->observed,
                   "observed flows: CSV with the columns year, month, "
                   "discharge_m3s")
      ->required();
  // Each use takes exactly one value. Without this limit a list option would also take the
  // arguments after it, so in `--missing-value -999 INPUT` the input file would be swallowed.
  command
      ->add_option(
          "--missing-value", options->missingValues,
          "a discharge that marks a missing month, as -999 (repeat for more "
          "codes); blank, NA and N/A are missing without it")
      ->allow_extra_args(false);
  // The two ends arrive as one list, kept apart from the options and copied over in the callback.
  // It stays empty when --k-range is not given.
  auto range = std::make_shared<std::vector<double>>();
  command
      ->add_option("--k-range", *range,
                   "the range of K searched (default 0 2), each end from 0 "
                   "(below 0 the runoff would exceed the rainfall) to "
                   "9999.99902 (the largest K the closing record holds)")
      ->expected(2);
  command->add_option("--objective", options->objective,
                      "the measure maximised: nse (default), kge (Gupta et "
                      "al. 2009), kge2012 (KGE', Kling et al. 2012) or "
                      "lognse (NSE of ln(Q + eps), eps the mean observed "
                      "flow over 100)");
  command->add_option("--period", options->period,
                      "fit K to the observed flows of the years FROM-TO "
                      "only (default: every year)");
  command->add_option("--validate", options->validate,
                      "with --period, the measures at the K found over the "
                      "years FROM-TO as well, years apart from --period's");
  command->add_option("--tolerance", options->tolerance,
                      "show the K whose objective lies within this of the "
                      "best (default 0.01)");
  command->add_option("--profile-csv", options->profileCsv,
                      "write every K tried with its objective (and that "
                      "over the --validate years) to this CSV file");
  command->add_option("--profile-svg", options->profileSvg,
                      "draw the objective over K, the best K and the "
                      "interval within the tolerance to this SVG file");
  command->add_option("--write", options->write,
                      "write the input with the closing record's K replaced "
                      "to this file");
  command->add_flag("--json", options->json, "write one JSON object");
  command->callback([options, range, &exitStatus] {
    // Without --k-range the list is empty and the defaults already in the options stand.
    if (range->size() == 2) {
      options->low = (*range)[0];
      options->high = (*range)[1];
    }
    exitStatus = calibrateInput(*options, std::cout, std::cerr);
  });
}

}  // namespace kajiyama::batch
