#include "run/run_files.h"

#include <algorithm>

#include "records/units.h"
#include "run/stages.h"

namespace kajiyama {

namespace {

// The file-name field of the run as a console answer would fill it: the
// first 80 bytes of the path, blanks after it.
void fillName(records::Text80& field, const std::string& path) {
  field.fill(' ');
  std::copy_n(path.begin(), std::min(path.size(), field.size()), field.begin());
}

}  // namespace

FilesRunResult runFiles(const std::string& inputPath,
                        const std::string& reportPath, WatershedRun& run,
                        RunObserver* observer, int fileBlockBytes,
                        const records::WriteTarget& report) {
  records::CapturedStreams streams;
  FilesRunResult result;
  {
    records::RecordUnits units(streams, {}, fileBlockBytes);
    run.units = &units;
    run.inputUnit = INPUT_UNIT;
    run.reportUnit = REPORT_UNIT;
    fillName(run.inputFileName, inputPath);
    fillName(run.reportFileName, reportPath);
    result.status = records::runToEnd(units, [&] {
      // Connected as the console program connects them: the input only
      // read, so nothing can change it and a pipe or FIFO ends when its
      // writer does; the report only written.
      records::openUnit(units, run.inputUnit, inputPath,
                        records::OpenStatus::kOld, records::UnitUse::kReadOnly);
      if (report.replaced) {
        records::openReplacingUnit(units, run.reportUnit, reportPath, report);
      } else {
        records::openUnit(units, run.reportUnit, reportPath,
                          records::OpenStatus::kUnknown,
                          records::UnitUse::kWriteOnly);
      }
      runStages(run, observer);
    });
    result.failures = units.failures();
    run.units = nullptr;
  }
  result.output = std::move(streams.output);
  result.error = std::move(streams.error);
  return result;
}

}  // namespace kajiyama
