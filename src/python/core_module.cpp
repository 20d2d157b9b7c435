// kajiyama._core: the engine and the batch's libraries for the Python
// package. It takes paths and hands back plain values (bytes, str, numbers,
// lists and dicts of columns); the package around it makes the files of
// an input given as bytes, reads the report back and raises the exceptions.
// The interpreter's lock is released while runs, checks and fits compute.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "batch/diagnostics/diagnostics.h"
#include "batch/fit/calibration.h"
#include "batch/fit/flow_report.h"
#include "batch/inputs/input_check.h"
#include "batch/outputs/csv_writer.h"
#include "batch/outputs/json_writer.h"
#include "batch/results/run_messages.h"
#include "batch/results/run_one.h"
#include "batch/results/watershed_result.h"
#include "batch/runner/batch_runner.h"

namespace py = pybind11;

namespace kajiyama::python {

namespace {

using batch::Diagnostic;
using batch::WatershedResult;

// What the package keeps of one run.
struct RunData {
  // Stays -1 until runJob sets it, as in the elements runJobs creates before its threads fill
  // them.
  int status = -1;
  std::string output;                          // standard output of the run
  std::string error;                           // standard error of the run
  std::optional<records::RunFailure> failure;  // the one that ended it
  std::vector<Diagnostic> diagnostics;         // as kajiyama-batch shows them
  WatershedResult result;
};

// One input to run: its path, the report's path, and the names the
// messages give them.
using RunJob = std::tuple<std::string, std::string, std::string, std::string>;

// Runs without the interpreter's lock, so it must touch no Python object. RunData therefore holds
// C++ values alone, and the getters of Run turn them into Python objects later.
RunData runJob(const RunJob& job) {
  const auto& [input, report, shownInput, shownReport] = job;
  batch::RunOutcome outcome = batch::runOne(input, report);
  RunData data;
  data.status = outcome.status;
  // The messages and the result are taken from the outcome while it is whole; the moves of output
  // and error below must stay after them.
  data.diagnostics = batch::runDiagnostics(outcome, shownInput, shownReport);
  data.result = batch::readWatershedResult(outcome);
  // With no failures the optional stays empty, which failureDict gives as None.
  if (!outcome.failures.empty()) data.failure = outcome.failures.front();
  data.output = std::move(outcome.output);
  data.error = std::move(outcome.error);
  return data;
}

// The column names of a CSV writer: the header line it writes for a result
// without rows.
std::vector<std::string> columnsOf(const std::string& csv) {
  // Splits at each comma and knows nothing of CSV quoting, so a header's names must hold no comma.
  // "month,total" and a line end give "month" and "total"; a text without a line end is taken
  // whole.
  std::vector<std::string> names;
  std::string name;
  for (const char c : csv.substr(0, csv.find('\n'))) {
    if (c == ',') {
      names.push_back(std::move(name));
      // A moved-from string has no specified content, so it is emptied before the next name is
      // gathered.
      name.clear();
    } else {
      name += c;
    }
  }
  // The last name has no comma after it and is added here; an empty header thus gives one empty
  // name, not none.
  names.push_back(std::move(name));
  return names;
}

// A table as columns, named as the CSV writer's header names them; the
// columns are given in that order.
py::dict table(const std::string& header, const std::vector<py::list>& values) {
  // The check ties the column lists filled by hand below to the CSV writer's header: a column
  // added to the writer alone makes this throw, which pybind11 raises as a RuntimeError. Only the
  // counts are compared, so the lists must be filled in the header's order.
  const std::vector<std::string> names = columnsOf(header);
  if (names.size() != values.size()) {
    throw std::logic_error("a table has " + std::to_string(values.size()) +
                           " columns, its CSV header " +
                           std::to_string(names.size()));
  }
  // A Python dict keeps the order of insertion, which is what carries the column order to the
  // package.
  py::dict columns;
  for (std::size_t i = 0; i < names.size(); ++i) {
    columns[py::str(names[i])] = values[i];
  }
  return columns;
}

py::float_ single(float value) {
  return py::float_(static_cast<double>(value));
}

// slot, station, year, month, rain_mm, weighted_mm.
py::dict stationsTable(const WatershedResult& result) {
  // This constructor makes six separate lists. Filling the vector with copies of one py::list
  // would make all six refer to the same Python list, and every append would land in it.
  std::vector<py::list> columns(6);
  for (const batch::StationResult& station : result.stations) {
    // Each year gives twelve rows, the station's slot and name repeated in each: a station of 3
    // years adds 36. The rain and weighted rows are indexed by the year's position, so both must
    // have a row for every year label.
    for (std::size_t row = 0; row < station.years.size(); ++row) {
      for (std::size_t m = 0; m < MONTHS; ++m) {
        columns[0].append(station.slot);
        columns[1].append(py::str(station.name));
        columns[2].append(py::str(station.years[row]));
        columns[3].append(static_cast<int>(m) + 1);
        columns[4].append(single(station.rain[row][m]));
        columns[5].append(single(station.weighted[row][m]));
      }
    }
  }
  // Writing an empty result yields the header line alone, so the column names have one source, the
  // CSV writer.
  return table(batch::stationsCsv(WatershedResult{}), columns);
}

// year, month, area_rain_mm, modified_rain_mm, runoff_height_mm,
// discharge_m3s.
py::dict runoffTable(const WatershedResult& result) {
  std::vector<py::list> columns(6);
  // Does not ask for result.complete, unlike the summary and annual tables: whatever years the
  // result holds are given.
  for (const batch::RunoffYear& year : result.years) {
    for (std::size_t m = 0; m < MONTHS; ++m) {
      columns[0].append(py::str(year.label));
      columns[1].append(static_cast<int>(m) + 1);
      columns[2].append(single(year.areaRain[m]));
      columns[3].append(single(year.modifiedRain[m]));
      columns[4].append(single(year.runoffHeight[m]));
      columns[5].append(single(year.discharge[m]));
    }
  }
  return table(batch::runoffCsv(WatershedResult{}), columns);
}

// month, total, mean, volume_1e6m3: months 1 to 12.
py::dict summaryTable(const WatershedResult& result) {
  std::vector<py::list> columns(4);
  const batch::SummaryRows& rows = result.summary;
  // For an incomplete result the lists stay empty, so the table still has its column names but no
  // rows, and no unset summary value gets out.
  if (result.complete) {
    for (std::size_t m = 0; m < MONTHS; ++m) {
      columns[0].append(static_cast<int>(m) + 1);
      columns[1].append(single(rows.total[m]));
      columns[2].append(single(rows.mean[m]));
      columns[3].append(single(rows.volume[m]));
    }
  }
  return table(batch::summaryCsv(WatershedResult{}), columns);
}

// mean_annual_discharge_m3s, mean_annual_volume_1e6m3,
// sum_of_monthly_means_m3s, sum_of_year_totals_m3s: one row.
py::dict annualTable(const WatershedResult& result) {
  std::vector<py::list> columns(4);
  const batch::SummaryRows& rows = result.summary;
  // One row at most, and none for an incomplete result, with the columns still there.
  if (result.complete) {
    columns[0].append(single(rows.meanAnnualDischarge));
    columns[1].append(single(rows.meanAnnualVolume));
    columns[2].append(single(rows.sumOfMonthlyMeans));
    columns[3].append(single(rows.sumOfYearTotals));
  }
  return table(batch::annualCsv(WatershedResult{}), columns);
}

// The names are the ones format_finding takes back, so a change here needs the same change there.
const char* severityName(batch::Severity severity) {
  return severity == batch::Severity::kError ? "error" : "warning";
}

py::tuple findingTuple(const Diagnostic& finding) {
  // The order is that of format_finding's parameters, so a tuple can be unpacked straight into
  // that call.
  return py::make_tuple(finding.file, finding.line, finding.column,
                        severityName(finding.severity), finding.text);
}

py::list findingList(const std::vector<Diagnostic>& findings) {
  py::list list;
  for (const Diagnostic& finding : findings) list.append(findingTuple(finding));
  return list;
}

py::object failureDict(const std::optional<records::RunFailure>& failure) {
  if (!failure) return py::none();
  using Kind = records::RunFailure::Kind;
  using records::Statement;
  py::dict dict;
  // Whatever is neither kRecord nor kFloatingPoint goes out as "input", so a kind added later
  // needs its own branch here.
  dict["kind"] = failure->kind == Kind::kRecord          ? "record"
                 : failure->kind == Kind::kFloatingPoint ? "floating-point"
                                                         : "input";
  dict["code"] = failure->code;
  // READ likewise stands for every statement other than kOpen and kWrite.
  dict["statement"] = failure->statement == Statement::kOpen    ? "OPEN"
                      : failure->statement == Statement::kWrite ? "WRITE"
                                                                : "READ";
  dict["file_name"] = failure->fileName;
  dict["unit"] = failure->unit;
  dict["line"] = failure->line;
  dict["column"] = failure->column;
  dict["message"] = failure->message;
  return dict;
}

using ObservedRow = std::tuple<long, int, double>;

std::vector<batch::ObservedMonth> observedMonths(
    const std::vector<ObservedRow>& rows) {
  // Turns the tuples that readObserved gives back into the batch's struct. The order year, month,
  // discharge is fixed by position in both places.
  std::vector<batch::ObservedMonth> months;
  months.reserve(rows.size());
  for (const auto& [year, month, discharge] : rows) {
    months.push_back({year, month, discharge});
  }
  return months;
}

// The observed months of a table in the batch's CSV form, `missingValues`
// declared missing; with an empty message, or the line, the column and the
// message of the first fault.
std::tuple<std::vector<ObservedRow>, long, int, std::string> readObserved(
    const py::bytes& csv, const std::vector<std::string>& missingValues) {
  // Copies the raw bytes with their length, so nothing is decoded and a zero byte does not end the
  // text.
  const std::string bytes = csv;
  batch::ObservedFlows flows;
  batch::TableError error;
  std::vector<ObservedRow> rows;
  if (!batch::readObservedFlows(bytes, missingValues, flows, error)) {
    // No rows have been added yet, so a fault always comes with an empty list; the caller tells it
    // from success by the message.
    return {rows, error.line, error.column, error.message};
  }
  for (const batch::ObservedMonth& month : flows.months) {
    rows.emplace_back(month.year, month.month, month.discharge);
  }
  return {rows, 0, 0, ""};
}

// The measures of a run's discharge against observed months as evaluate
// --json gives them, k and all, as JSON text; nothing when no month pairs.
std::optional<std::string> evaluateRun(const RunData& run,
                                       const std::vector<ObservedRow>& rows) {
  std::vector<batch::DischargeYear> computed;
  for (const batch::RunoffYear& year : run.result.years) {
    // Pairing works on the year labels and discharges of the finished run, so an evaluation needs
    // no second run of the input.
    computed.push_back({year.label, year.discharge});
  }
  const batch::PairedMonths pairs =
      batch::pairMonths(computed, observedMonths(rows));
  // Leaves before flowMetrics is given two empty series; pybind11 turns the empty optional into
  // None.
  if (pairs.observed.empty()) return std::nullopt;
  nlohmann::ordered_json json;
  // ordered_json keeps the order of insertion, so k stands first and the measures follow as
  // metricsJson orders them.
  json["k"] = batch::jsonNumber(run.result.coefficient);
  json.update(
      batch::metricsJson(batch::flowMetrics(pairs.observed, pairs.computed)));
  return json.dump();
}

// The fit of K as calibrate --json gives it, as ("ok", JSON text); ("run",
// "") when the input's run fails, ("fit", why) when no K can be fitted.
std::tuple<std::string, std::string> calibrateInput(
    const std::string& input, const std::vector<ObservedRow>& rows, double low,
    double high, const std::string& objective, double tolerance) {
  // Called with the interpreter's lock released, so it takes and returns C++ values only.
  const std::vector<batch::ObservedMonth> observed = observedMonths(rows);
  batch::DischargeModel model;
  std::vector<Diagnostic> messages;
  // The messages of a failed load are dropped here; the caller learns only that the run failed.
  if (!model.load(input, messages)) return {"run", ""};
  batch::CalibrationSettings settings;
  settings.low = low;
  settings.high = high;
  settings.objective =
      batch::objectiveNamed(objective).value_or(batch::Objective::kNse);
  settings.tolerance = tolerance;
  batch::Calibration result;
  if (!batch::calibrate(model, observed, settings, result, messages)) {
    // The last message is given as the reason, which relies on calibrate adding at least one
    // message whenever it returns false.
    return {"fit", messages.back().text};
  }
  nlohmann::ordered_json json;
  json["objective"] = objective;
  json["k"] = batch::jsonNumber(result.k);
  // k is the fitted value, k_read the coefficient the loaded model came with.
  json["k_read"] = batch::jsonNumber(model.coefficient());
  json["runs"] = result.runs;
  json.update(batch::metricsJson(result.metrics));
  // A braced pair of numbers becomes the JSON array [low, high].
  json["k_interval"] = {batch::jsonNumber(result.intervalLow),
                        batch::jsonNumber(result.intervalHigh)};
  json["tolerance"] = tolerance;
  // Empty when the fit lies at neither end of the range; "low" wins should both flags be set.
  json["at_range_end"] = result.atLowEnd    ? "low"
                         : result.atHighEnd ? "high"
                                            : "";
  return {"ok", json.dump()};
}

// An exception of a run (out of memory) is thrown on once every thread
// has ended, and becomes a Python exception.
std::vector<RunData> runJobs(const std::vector<RunJob>& jobs,
                             unsigned threads) {
  // Sized before the threads start: each job writes only its own element, so no lock is needed and
  // the results keep the order of jobs whichever run ends first. Growing the vector from the
  // threads would break both.
  std::vector<RunData> runs(jobs.size());
  batch::forEachOnThreads(jobs.size(), threads,
                          [&](std::size_t i) { runs[i] = runJob(jobs[i]); });
  return runs;
}

}  // namespace

}  // namespace kajiyama::python

// The name _core must match the extension's file name, since Python looks for the init function
// made from it.
PYBIND11_MODULE(_core, module) {
  using namespace kajiyama::python;
  namespace batch = kajiyama::batch;

  module.doc() =
      "The compiled core of kajiyama: runs, checks and fits on paths. Use "
      "the package kajiyama, which wraps it.";

  // No constructor is bound, so Python gets a Run from run or run_many rather than making one. The
  // output and error getters wrap their strings in py::bytes, because pybind11 decodes a returned
  // std::string as UTF-8 and raises on other bytes. The table getters build new lists at each
  // access, so a caller that needs a table often should keep it.
  py::class_<RunData>(module, "Run", "One run of an input data file.")
      .def_readonly("status", &RunData::status,
                    "The exit status the console program would end with.")
      .def_property_readonly(
          "output", [](const RunData& run) { return py::bytes(run.output); },
          "What the run wrote to standard output.")
      .def_property_readonly(
          "error", [](const RunData& run) { return py::bytes(run.error); },
          "What the run wrote to standard error.")
      .def_property_readonly(
          "failure",
          [](const RunData& run) { return failureDict(run.failure); },
          "The failure that ended the run, as a dict; None for a run that "
          "succeeded.")
      .def_property_readonly(
          "diagnostics",
          [](const RunData& run) { return findingList(run.diagnostics); },
          "The run's messages as (file, line, column, severity, text).")
      .def_property_readonly(
          "complete", [](const RunData& run) { return run.result.complete; },
          "Whether the run reached its summary rows.")
      .def_property_readonly(
          "name", [](const RunData& run) { return run.result.name; },
          "The watershed's name.")
      .def_property_readonly(
          "area",
          [](const RunData& run) { return batch::jsonNumber(run.result.area); },
          "The watershed's area, km², in its shortest digits.")
      .def_property_readonly(
          "coefficient",
          [](const RunData& run) {
            return batch::jsonNumber(run.result.coefficient);
          },
          "The watershed coefficient K, in its shortest digits.")
      .def_property_readonly(
          "stations",
          [](const RunData& run) { return stationsTable(run.result); },
          "The stations table as columns.")
      .def_property_readonly(
          "runoff", [](const RunData& run) { return runoffTable(run.result); },
          "The runoff table as columns.")
      .def_property_readonly(
          "summary",
          [](const RunData& run) { return summaryTable(run.result); },
          "The summary table as columns.")
      .def_property_readonly(
          "annual", [](const RunData& run) { return annualTable(run.result); },
          "The annual table as columns.");

  module.def(
      "run",
      [](const std::string& input, const std::string& report,
         const std::string& shownInput, const std::string& shownReport) {
        const RunJob job{input, report, shownInput, shownReport};
        // Released after pybind11 has converted the arguments and taken again when the lambda
        // ends, by return or by exception, so the RunData is made into a Python object with the
        // lock held.
        const py::gil_scoped_release unlocked;
        return runJob(job);
      },
      py::arg("input"), py::arg("report"), py::arg("shown_input"),
      py::arg("shown_report"),
      "Runs the input data file at `input` with its report written to "
      "`report`; the messages name them `shown_input` and `shown_report`.");

  module.def(
      "run_many",
      [](const std::vector<RunJob>& jobs, unsigned threads) {
        // The jobs are already C++ strings here, so the worker threads have no need of the
        // interpreter.
        const py::gil_scoped_release unlocked;
        return runJobs(jobs, threads);
      },
      py::arg("jobs"), py::arg("threads"),
      "Runs every (input, report, shown_input, shown_report) on up to "
      "`threads` threads; the runs in the order of `jobs`.");

  module.def(
      "check",
      [](const std::string& path) {
        std::vector<Diagnostic> findings;
        {
          // The inner block ends the release before findingList builds its list and tuples, which
          // needs the lock; findings is declared outside so that it outlives the block.
          const py::gil_scoped_release unlocked;
          findings = batch::checkInputFile(path);
        }
        return findingList(findings);
      },
      py::arg("path"),
      "The findings of kajiyama-batch check for the file at `path`.");

  module.def(
      "format_finding",
      [](const std::string& file, long line, int column,
         const std::string& severity, const std::string& text) {
        // Any severity but "warning" is taken as an error.
        const Diagnostic finding{file, line, column,
                                 severity == "warning"
                                     ? batch::Severity::kWarning
                                     : batch::Severity::kError,
                                 text};
        std::string formatted = batch::formatDiagnostic(finding);
        // Removes one line end at most, and the test for empty comes first because back() needs a
        // character.
        if (!formatted.empty() && formatted.back() == '\n') {
          formatted.pop_back();
        }
        return formatted;
      },
      py::arg("file"), py::arg("line"), py::arg("column"), py::arg("severity"),
      py::arg("text"), "A finding as kajiyama-batch writes it, without LF.");

  // Bound without releasing the lock, because readObserved is handed a Python bytes object and
  // reads from it.
  module.def("read_observed", &readObserved, py::arg("csv"),
             py::arg("missing_values") = std::vector<std::string>(),
             "The (year, month, discharge) rows of an observed-flows table "
             "with a discharge, the codes `missing_values` declared missing; "
             "the line and the column of its first fault and the fault (0, 0 "
             "and '' for none).");

  module.def(
      "evaluate",
      [](const RunData& run, const std::vector<ObservedRow>& rows) {
        // The lock is kept: run refers to the data inside the Python object, not to a copy.
        return evaluateRun(run, rows);
      },
      py::arg("run"), py::arg("observed"),
      "The measures of evaluate --json as JSON text; None when no month "
      "pairs.");

  // A check for the caller to make beforehand; calibrateInput does not call it and passes low and
  // high on as given.
  module.def("k_range_problem", &batch::kRangeProblem, py::arg("low"),
             py::arg("high"),
             "Why calibrate can't search K from `low` to `high`, as "
             "kajiyama-batch calibrate says it; '' when it can.");

  module.def(
      "calibrate",
      [](const std::string& input, const std::vector<ObservedRow>& rows,
         double low, double high, const std::string& objective,
         double tolerance) {
        // Every argument is a C++ value by now, and the result is a pair of strings converted
        // after the lock is back, so other Python threads can run during the whole fit.
        const py::gil_scoped_release unlocked;
        return calibrateInput(input, rows, low, high, objective, tolerance);
      },
      py::arg("input"), py::arg("observed"), py::arg("low"), py::arg("high"),
      py::arg("objective"), py::arg("tolerance"),
      "The fit of calibrate --json: ('ok', JSON text), ('run', '') or "
      "('fit', why).");
}
