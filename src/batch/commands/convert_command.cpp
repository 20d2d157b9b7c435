/*
 * Makes one input data file out of either a UTF-8 text or a rainfall table. The callback first
 * settles which of the two was asked for and whether the table's companions were given.
 * `convertInput` then checks the paths for clashes, reads the source, converts it in memory and
 * writes the result only when the conversion succeeded. One list of messages gathers the findings
 * of these steps, and after a successful write it decides between status 0 and CHECK_WARNINGS.
 */
#include "batch/commands/convert_command.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>

#include "batch/diagnostics/diagnostics.h"
#include "batch/files/call_files.h"
#include "batch/files/file_bytes.h"
#include "batch/files/replace_file.h"
#include "batch/inputs/input_check.h"
#include "batch/inputs/input_convert.h"

namespace kajiyama::batch {

namespace {

// A failed read leaves its reason in `messages`, so the caller only has to stop.
bool readInput(const std::string& path, std::string& bytes,
               std::vector<Diagnostic>& messages) {
  const std::optional<FileFailure> failure = readWholeFile(path, bytes);
  if (failure) messages.push_back(fileFailureDiagnostic(*failure));
  return !failure;
}

}  // namespace

int convertInput(const ConvertOptions& options, std::ostream& err) {
  CallFiles files;
  files.addInput(options.fromUtf8.empty() ? options.fromCsv : options.fromUtf8);
  files.addOutput(options.output);
  if (std::vector<Diagnostic> clashes = files.clashes(); !clashes.empty()) {
    printDiagnostics(err, clashes);
    return EXIT_USAGE;
  }
  std::string bytes;
  std::string input;
  std::vector<Diagnostic> messages;
  bool made = false;
  if (!options.fromUtf8.empty()) {
    // The `&&` keeps the converter from running on bytes that could not be read. `input` is used
    // further down only when both halves succeeded.
    made = readInput(options.fromUtf8, bytes, messages) &&
           utf8ToEucKrFile(bytes, options.fromUtf8, input, messages);
  } else {
    // What check says of the file made comes at the table's cells; its
    // errors keep it unwritten.
    made = readInput(options.fromCsv, bytes, messages) &&
           convertRainTable(bytes, options.fromCsv, options.watershed,
                            options.output, input, messages);
  }
  // The output is not touched before this point. A failed write turns `made` back to false, so it
  // ends in status 1 just as a failed conversion does.
  if (made) {
    if (const std::optional<FileFailure> failure = writeWholeFile(
            options.output, input, files.target(options.output))) {
      messages.push_back(fileFailureDiagnostic(*failure));
      made = false;
    }
  }
  printDiagnostics(err, messages);
  if (!made) return 1;
  return messages.empty() ? 0 : CHECK_WARNINGS;
}

void addConvertCommand(CLI::App& app, int& exitStatus) {
  CLI::App* command = app.add_subcommand(
      "convert",
      "Make an input data file (EUC-KR, fixed columns) from a file written "
      "in UTF-8 (--from-utf8 IN OUT) or from a rainfall table (--from-csv "
      "RAIN.csv ... OUT)");
  auto options = std::make_shared<ConvertOptions>();
  auto positionals = std::make_shared<std::vector<std::string>>();
  command->add_option("--from-utf8", options->fromUtf8,
                      "an input data file written in UTF-8");
  CLI::Option* csv = command->add_option(
      "--from-csv", options->fromCsv,
      "a table with the columns station, name, area_km2, year, month, "
      "rain_mm");
  CLI::Option* name = command->add_option(
      "--watershed-name", options->watershed.name, "with --from-csv");
  CLI::Option* area = command->add_option(
      "--watershed-area", options->watershed.area, "with --from-csv: km²");
  CLI::Option* k = command->add_option("--k", options->watershed.k,
                                       "with --from-csv: the coefficient K");
  command->add_option("--watershed-number", options->watershed.number,
                      "with --from-csv: a number of your own (default 1)");
  command->add_option("OUT", options->output, "the input data file to write")
      ->required();
  command->callback([options, csv, name, area, k, &exitStatus] {
    const bool utf8 = !options->fromUtf8.empty();
    const bool table = csv->count() > 0;
    // Equal flags mean that both sources were given or neither, and both cases are refused. Past
    // this test exactly one source is named.
    if (utf8 == table) {
      printDiagnostics(std::cerr, {programError("give either --from-utf8 IN "
                                                "or --from-csv RAIN.csv")});
      exitStatus = EXIT_USAGE;
      return;
    }
    // The counts tell an option left out from one that was given, whatever its value.
    // --watershed-number is not asked for here because it has a default.
    if (table &&
        (name->count() == 0 || area->count() == 0 || k->count() == 0)) {
      printDiagnostics(std::cerr,
                       {programError("--from-csv needs --watershed-name, "
                                     "--watershed-area and --k")});
      exitStatus = EXIT_USAGE;
      return;
    }
    exitStatus = convertInput(*options, std::cerr);
  });
}

}  // namespace kajiyama::batch
