// kajiyama-web.js: the engine for JavaScript, in the browser or under
// Node.js. Bytes go in and out as Uint8Array, text as strings:
//
//   const kajiyama = await createKajiyama();
//   const run = kajiyama.run('hantan.dat', bytes);
//   run.status, run.report, run.output, run.error     // the console program's
//   run.failure  // null, or {code, message, line, column, ...}
//   run.messages, run.warnings, run.stationsCsv, run.runoffCsv, run.summaryCsv,
//   run.annualCsv, run.json, run.svg  // kajiyama-batch run --csv --json --svg
//   run.findings  // kajiyama-batch check on the same bytes, from the same run
//   kajiyama.check('hantan.dat', bytes)  // [{line, column, severity, ...}]
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <string>
#include <vector>

#include "batch/diagnostics/diagnostics.h"
#include "wasm/web_run.h"

namespace kajiyama::web {

namespace {

using emscripten::val;

// A copy of `bytes` that outlives the module's memory moving.
val byteArray(const std::string& bytes) {
  const val view(emscripten::typed_memory_view(
      bytes.size(), reinterpret_cast<const unsigned char*>(bytes.data())));
  return val::global("Uint8Array").new_(view);
}

std::string bytesOf(const val& array) {
  std::string bytes(array["length"].as<std::size_t>(), '\0');
  val(emscripten::typed_memory_view(
          bytes.size(), reinterpret_cast<unsigned char*>(bytes.data())))
      .call<void>("set", array);
  return bytes;
}

val diagnosticList(const std::vector<batch::Diagnostic>& diagnostics) {
  val list = val::array();
  for (const batch::Diagnostic& diagnostic : diagnostics) {
    val item = val::object();
    item.set("file", batch::printableText(diagnostic.file));
    item.set("line", static_cast<double>(diagnostic.line));
    item.set("column", diagnostic.column);
    item.set("severity", diagnostic.severity == batch::Severity::kError
                             ? "error"
                             : "warning");
    item.set("text", diagnostic.text);
    item.set("formatted", batch::formatDiagnostic(diagnostic));
    list.call<void>("push", item);
  }
  return list;
}

val failureObject(const std::optional<records::RunFailure>& failure) {
  if (!failure) return val::null();
  val item = val::object();
  using Kind = records::RunFailure::Kind;
  item.set("kind", failure->kind == Kind::kRecord          ? "record"
                   : failure->kind == Kind::kFloatingPoint ? "floating-point"
                                                           : "input");
  item.set("code", failure->code);
  item.set("message", batch::printableText(failure->message));
  item.set("fileName", batch::printableText(failure->fileName));
  item.set("unit", failure->unit);
  item.set("line", static_cast<double>(failure->line));
  item.set("column", failure->column);
  item.set("status", failure->status);
  return item;
}

val run(const std::string& fileName, const val& input) {
  const WebRun web = runInput(fileName, bytesOf(input));
  val result = val::object();
  result.set("inputName", web.inputName);
  result.set("reportName", web.reportName);
  result.set("status", web.status);
  result.set("report", byteArray(web.report));
  result.set("output", byteArray(web.output));
  result.set("error", byteArray(web.error));
  result.set("failure", failureObject(web.failure));
  result.set("messages", diagnosticList(web.messages));
  result.set("warnings", diagnosticList(web.warnings));
  result.set("findings", diagnosticList(web.findings));
  result.set("stationsCsv", byteArray(web.stationsCsv));
  result.set("runoffCsv", byteArray(web.runoffCsv));
  result.set("summaryCsv", byteArray(web.summaryCsv));
  result.set("annualCsv", byteArray(web.annualCsv));
  result.set("json", byteArray(web.json));
  result.set("svg", byteArray(web.svg));
  return result;
}

val check(const std::string& fileName, const val& input) {
  return diagnosticList(checkInputBytes(fileName, bytesOf(input)));
}

}  // namespace

EMSCRIPTEN_BINDINGS(kajiyama) {
  emscripten::function("run", &run);
  emscripten::function("check", &check);
}

}  // namespace kajiyama::web
