#include "run/run_watershed.h"

#include <memory>
#include <string>
#include <string_view>

#include "records/run_end.h"
#include "records/statement.h"
#include "records/units.h"
#include "run/stages.h"
#include "watershed/watershed_run.h"

namespace kajiyama {

namespace {

using records::CONSOLE_UNIT;
using records::layout;
using records::text;

// Each text is 47 bytes, shown after 9 blanks (the 10th blank of 10X is the
// control byte of its record).
constexpr records::Layout START_BANNER = layout(
    "(/,/,/,"
    "10X,\"*=============================================*\",/,"
    "10X,\"* RUNOFF HIGHT CALCULATION BY KAJIYAMA METHOD *\",/,"
    // *    (KAJIYAMA(梶山)式에 依한 流出高 計算)    *
    // 梶 DA B2, 山 DF A3, 式 E3 D2, 에 BF A1, 依 EB EE, 한 C7 D1,
    // 流 EA FC (the second code of 流), 出 F5 F3, 高 CD D4, 計 CD AA, 算 DF A9
    "10X,\"*    (KAJIYAMA(\xDA\xB2\xDF\xA3)\xE3\xD2\xBF\xA1 \xEB\xEE\xC7\xD1 "
    "\xEA\xFC\xF5\xF3\xCD\xD4 \xCD\xAA\xDF\xA9)    *\",/,"
    "10X,\"*---------------------------------------------*\",/,"
    "10X,\"*   TAVIR ENG. WATER RESOURCES DEPT.  N.V.T   *\",/,"
    "10X,\"*=============================================*\",/,/)");

// " * ==========>  입력자료 ? (??.DAT)           ", 46 bytes; 입력자료 is
// C0 D4 B7 C2 C0 DA B7 E1.
constexpr std::string_view INPUT_PROMPT =
    " * ==========>  \xC0\xD4\xB7\xC2\xC0\xDA\xB7\xE1 ? (??.DAT)           ";
// "* ==========>  출력자료 ? (??.OUT)           ", 45 bytes; 출력자료 is
// C3 E2 B7 C2 C0 DA B7 E1. Its asterisk is the record's control byte.
constexpr std::string_view REPORT_PROMPT =
    "* ==========>  \xC3\xE2\xB7\xC2\xC0\xDA\xB7\xE1 ? (??.OUT)           ";
static_assert(INPUT_PROMPT.size() == 46 && REPORT_PROMPT.size() == 45);

constexpr records::Layout PROMPT = layout("(A,\\)");

// An answer fills the run's 80-byte name field and goes on into the rest of
// its console line, so that a longer name is opened whole and never cut to
// the name of another file.
constexpr records::Layout ANSWER = layout("(A,A)");
using AnswerRest =
    records::TextBytes<records::LONGEST_CONSOLE_LINE - sizeof(records::Text80)>;

// The file name an answer gives: the name field and the rest of the line.
std::string answeredName(const records::Text80& field, const AnswerRest& rest) {
  std::string name(field.data(), field.size());
  name.append(rest.data(), rest.size());
  return name;
}

// The start banner, the two prompts and the opening of the files their
// answers name.
void converse(WatershedRun& run) {
  records::RecordUnits& units = *run.units;
  records::writeUnit(units, CONSOLE_UNIT, START_BANNER);

  AnswerRest rest{};
  records::writeUnit(units, CONSOLE_UNIT, PROMPT, {text(INPUT_PROMPT)});
  records::readUnit(units, CONSOLE_UNIT, ANSWER,
                    {text(run.inputFileName), text(rest)});
  // The input data file is only read.
  records::openUnit(units, run.inputUnit, answeredName(run.inputFileName, rest),
                    records::OpenStatus::kOld, records::UnitUse::kReadOnly);
  records::writeUnit(units, CONSOLE_UNIT, PROMPT, {text(REPORT_PROMPT)});
  records::readUnit(units, CONSOLE_UNIT, ANSWER,
                    {text(run.reportFileName), text(rest)});
  // The report file is only written.
  records::openUnit(
      units, run.reportUnit, answeredName(run.reportFileName, rest),
      records::OpenStatus::kUnknown, records::UnitUse::kWriteOnly);
}

}  // namespace

int runWatershed(records::ConsoleStreams& streams,
                 std::vector<std::string> arguments) {
  const auto run = std::make_unique<WatershedRun>();
  std::vector<records::RunFailure> failures;
  return runWatershed(streams, std::move(arguments), *run, nullptr, failures);
}

int runWatershed(records::ConsoleStreams& streams,
                 std::vector<std::string> arguments, WatershedRun& run,
                 RunObserver* observer,
                 std::vector<records::RunFailure>& failures,
                 int fileBlockBytes) {
  int status = -1;
  {
    records::RecordUnits units(streams, std::move(arguments), fileBlockBytes);
    run.units = &units;
    run.inputUnit = INPUT_UNIT;
    run.reportUnit = REPORT_UNIT;
    status = records::runToEnd(units, [&run, observer] {
      converse(run);
      runStages(run, observer);
    });
    failures = units.failures();
    run.units = nullptr;
  }
  return status;
}

}  // namespace kajiyama
