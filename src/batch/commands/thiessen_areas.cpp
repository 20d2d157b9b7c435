// The work of kajiyama-batch thiessen: every input read and checked and
// every output made before the first file is written, so that bad input
// writes nothing.
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "batch/commands/thiessen_command.h"
#include "batch/diagnostics/diagnostics.h"
#include "batch/files/call_files.h"
#include "batch/files/file_bytes.h"
#include "batch/files/replace_file.h"
#include "batch/inputs/csv_table.h"
#include "batch/inputs/input_check.h"
#include "batch/outputs/csv_writer.h"
#include "batch/results/run_messages.h"
#include "batch/results/run_one.h"
#include "batch/thiessen/area_fields.h"
#include "batch/thiessen/crs.h"
#include "batch/thiessen/gauge_table.h"
#include "batch/thiessen/thiessen_cells.h"
#include "batch/thiessen/thiessen_map.h"
#include "batch/thiessen/watershed_boundary.h"

namespace kajiyama::batch {

namespace {

// Ten significant digits without trailing zeros, for the coordinates in messages: 127.50 gives
// "127.5" and 1234567.891 keeps all its digits.
std::string number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

// The shortest text that reads back as `value`.
std::string exact(double value) {
  // `to_chars` writes no terminating null, so the string is built from the end it returns. The
  // shortest form of a double is far below 64 characters.
  char text[64];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

// Rounds for reading, not for reading back: 12.3456 with 3 decimals gives "12.346".
std::string fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// A text as wide as the column or wider comes back whole, so a large number pushes its row to the
// right instead of losing digits. The test also keeps the unsigned subtraction from wrapping
// around. "7" at width 3 gets two spaces before it.
std::string padLeft(const std::string& text, std::size_t width) {
  return text.size() >= width ? text
                              : std::string(width - text.size(), ' ') + text;
}

// Holds the steps of one call that read and check its inputs. A step that fails writes its own
// reason to `err` and returns false, so `thiessenAreas` has only to return 1. The object keeps
// references to the options and the stream, which must outlive it, and one PROJ context that its
// coordinate systems and transformations share.
class Work {
 public:
  Work(const ThiessenOptions& options, std::ostream& err)
      : options_(options), err_(err) {}

  // Returns 1 so that `thiessenAreas` can pass the result on as its exit status; the steps that
  // return bool ignore it. The shorter overload gives 0 for line and column when the message
  // belongs to the file as a whole.
  int fail(const std::string& file, long line, int column,
           const std::string& text) {
    err_ << formatDiagnostic({file, line, column, Severity::kError, text});
    return 1;
  }
  int fail(const std::string& file, const std::string& text) {
    return fail(file, 0, 0, text);
  }

  // The --crs, when given.
  bool namedCrs(PjPointer& crs) {
    // Without --crs this succeeds and leaves `crs` null. `gauges` and `boundary` test for that and
    // complain only when they need it.
    if (options_.crs.empty()) return true;
    std::string why;
    crs = makeCrs(proj_, options_.crs, why);
    if (!crs) {
      fail("kajiyama-batch thiessen",
           "--crs " + options_.crs + ": not a CRS PROJ knows (" + why + ")");
      return false;
    }
    return true;
  }

  // `lonLat` receives one point for each gauge in the order of the table. That order must be kept:
  // the index of a gauge in `table.gauges` is later used for its area in `cells.cellKm2` as well.
  bool gauges(GaugeTable& table, std::vector<LonLat>& lonLat,
              const PjPointer& named) {
    std::string bytes;
    if (const auto failure = readWholeFile(options_.stations, bytes)) {
      printDiagnostics(err_, {fileFailureDiagnostic(*failure)});
      return false;
    }
    TableError error;
    if (!readGaugeTable(bytes, table, error)) {
      fail(options_.stations, error.line, 0, error.message);
      return false;
    }
    // Gauges given in longitude and latitude are taken as they stand, and --crs is not applied to
    // them. Only a table in x and y needs the named CRS and a transformation.
    if (table.lonLat) {
      for (const Gauge& gauge : table.gauges) {
        lonLat.push_back({gauge.x, gauge.y});
      }
      return true;
    }
    if (!named) {
      fail(options_.stations, 1, 0,
           "the gauges are given as x,y: name their CRS with --crs");
      return false;
    }
    std::string why;
    const ToLonLat transform(proj_, named, why);
    if (!transform.valid()) {
      fail(options_.stations,
           "no transformation from " + options_.crs + " to WGS 84: " + why);
      return false;
    }
    for (const Gauge& gauge : table.gauges) {
      LonLat point;
      if (!transform.apply(gauge.x, gauge.y, point)) {
        fail(options_.stations, gauge.line, 0,
             "station " + std::to_string(gauge.slot) + " at " +
                 number(gauge.x) + " " + number(gauge.y) +
                 " is outside the range of " + options_.crs);
        return false;
      }
      lonLat.push_back(point);
    }
    return true;
  }

  bool boundary(std::vector<Polygon>& watershed, const PjPointer& named) {
    WatershedBoundary layer;
    std::string why;
    if (!readWatershedBoundary(options_.boundary, options_.layer, layer, why)) {
      fail(options_.boundary, why);
      return false;
    }
    // The polygons are checked before any vertex is transformed, so the place named in the message
    // is in the coordinates of the boundary file, where the user can look it up.
    const GeosContext geos;
    for (const BoundaryPolygon& polygon : layer.polygons) {
      const Invalidity invalid = checkValidity(geos, polygon.rings);
      if (invalid.invalid) {
        fail(options_.boundary,
             "feature " + std::to_string(polygon.feature) + " of layer " +
                 layer.layer + " is not a valid polygon: " + invalid.reason +
                 " at " + number(invalid.where.x) + " " +
                 number(invalid.where.y));
        return false;
      }
    }
    // The CRS that the layer names goes before --crs, which stands in only when the layer names
    // none. `own` is declared outside the branch because `crs` may point to it until the
    // transformation is made.
    PjPointer own;
    const PjPointer* crs = &named;
    if (!layer.crs.empty()) {
      own = makeCrs(proj_, layer.crs, why);
      if (!own) {
        fail(options_.boundary, "the CRS of layer " + layer.layer +
                                    " is not one PROJ knows: " + why);
        return false;
      }
      crs = &own;
    } else if (!named) {
      fail(options_.boundary,
           "layer " + layer.layer + " names no CRS: name it with --crs");
      return false;
    }
    const bool degrees = isGeographic(*crs);
    const ToLonLat transform(proj_, *crs, why);
    if (!transform.valid()) {
      fail(options_.boundary, "no transformation to WGS 84: " + why);
      return false;
    }
    for (const BoundaryPolygon& polygon : layer.polygons) {
      Polygon lonLat;
      for (std::size_t r = 0; r < polygon.rings.size(); ++r) {
        Ring ring;
        for (const PlanePoint& point : polygon.rings[r]) {
          LonLat vertex;
          // In a CRS in degrees the limits are tested before the transformation is asked: a vertex
          // at 190 37 is refused whatever the transformation would make of it. Other coordinates
          // are judged by the transformation alone.
          const bool inRange = !degrees || (std::fabs(point.x) <= 180.0 &&
                                            std::fabs(point.y) <= 90.0);
          if (!inRange || !transform.apply(point.x, point.y, vertex)) {
            fail(options_.boundary,
                 "feature " + std::to_string(polygon.feature) +
                     " has a vertex at " + number(point.x) + " " +
                     number(point.y) +
                     (degrees ? ", outside -180 to 180 and -90 to 90 degrees"
                              : ", outside the range of its CRS"));
            return false;
          }
          ring.push_back(vertex);
        }
        // The first ring becomes the outer line and those after it become holes, so the rings must
        // arrive in that order.
        if (r == 0) {
          lonLat.outer = std::move(ring);
        } else {
          lonLat.holes.push_back(std::move(ring));
        }
      }
      watershed.push_back(std::move(lonLat));
    }
    return true;
  }

  // The input data file with the areas put in, into `bytes`.
  bool areasInto(const GaugeTable& table, const ThiessenCells& cells,
                 std::string& bytes) {
    const std::string& input = options_.write;
    if (const auto failure = readWholeFile(input, bytes)) {
      printDiagnostics(err_, {fileFailureDiagnostic(*failure)});
      return false;
    }
    // The run serves two ends. It shows that the file runs at all, and its outcome tells on which
    // lines the area fields stand. The report itself is discarded.
    const RunOutcome outcome =
        runOne(input, discardedReport(), StationRows::kDropped);
    if (outcome.status != 0) {
      for (const Diagnostic& message :
           runDiagnostics(outcome, input, discardedReport())) {
        err_ << formatDiagnostic(message);
      }
      fail(input, "the areas are put only into a file that runs");
      return false;
    }
    // The edits are gathered by line and applied together at the end, after the stations have been
    // matched in both directions.
    std::vector<FieldEdit> edits;
    const std::string watershedField = areaField(cells.watershedKm2);
    // An empty field means that the area doesn't fit its 10 columns. It is an error, since a cut
    // number would be read as another area.
    if (watershedField.empty()) {
      fail(input, watershedAreaLine(outcome), AREA_FIELD_COLUMN,
           "the watershed area " + fixed(cells.watershedKm2, 3) +
               " km\xC2\xB2 does not fit the 10 columns of its field");
      return false;
    }
    edits.push_back({watershedAreaLine(outcome), watershedField});
    std::map<int, long> blockLines;
    for (const StationAreaLine& block : stationAreaLines(outcome)) {
      // The search keeps the position and not the gauge, because the same index finds the area of
      // its cell further down. Ending at the size of the table means that no gauge has this
      // number.
      std::size_t g = 0;
      while (g < table.gauges.size() && table.gauges[g].slot != block.slot) {
        ++g;
      }
      if (g == table.gauges.size()) {
        fail(input, block.numberLine, 1,
             "station " + std::to_string(block.slot) + " has no gauge in " +
                 options_.stations);
        return false;
      }
      // `blockLines` remembers the line of the first block of a station. A second block would
      // receive the same cell area again, and the areas of the blocks would no longer add up to
      // those of the cells.
      if (const auto seen = blockLines.find(block.slot);
          seen != blockLines.end()) {
        fail(input, block.numberLine, 1,
             "station " + std::to_string(block.slot) +
                 " has a second block (the first is on line " +
                 std::to_string(seen->second) + ")");
        return false;
      }
      blockLines[block.slot] = block.numberLine;
      const std::string field = areaField(cells.cellKm2[g]);
      if (field.empty()) {
        fail(input, block.line, AREA_FIELD_COLUMN,
             "the area " + fixed(cells.cellKm2[g], 3) +
                 " km\xC2\xB2 of station " + std::to_string(block.slot) +
                 " does not fit the 10 columns of its field");
        return false;
      }
      edits.push_back({block.line, field});
    }
    // The loop above made sure that each block has a gauge; this one makes sure that each gauge
    // has a block. Otherwise the area of a cell would be missing from the file without a word.
    for (const Gauge& gauge : table.gauges) {
      if (blockLines.count(gauge.slot) == 0) {
        fail(options_.stations, gauge.line, 0,
             "station " + std::to_string(gauge.slot) +
                 " has no station block in " + input);
        return false;
      }
    }
    bytes = replaceAreaFields(bytes, edits);
    // The edited bytes are checked in memory, before the file on disk is touched. Warnings pass
    // without a message here; the first error stops the call.
    for (const Diagnostic& finding : checkInput(bytes, input)) {
      if (finding.severity == Severity::kError) {
        err_ << formatDiagnostic(finding);
        fail(input, "the file with the areas put in would not run");
        return false;
      }
    }
    return true;
  }

 private:
  const ThiessenOptions& options_;
  std::ostream& err_;
  ProjContext proj_;
};

// The files of the call: the gauge table, the boundary (a Shapefile with
// the files beside it that GDAL reads with it) and the input data file the
// areas go into read; the CSV, the map and that input written.
CallFiles filesOfCall(const ThiessenOptions& options) {
  CallFiles files;
  files.addInput(options.stations);
  files.addInput(options.boundary);
  const std::size_t dot = options.boundary.rfind('.');
  if (dot != std::string::npos) {
    const std::string extension = options.boundary.substr(dot);
    const bool upper = extension == ".SHP";
    // The companions take the case of the extension: basin.SHP adds basin.SHX, basin.DBF,
    // basin.PRJ and basin.CPG. Listed as inputs, they make an output named like one of them a
    // clash, so a CSV can't overwrite a part of the boundary.
    if (upper || extension == ".shp") {
      for (const char* companion : {".shx", ".dbf", ".prj", ".cpg"}) {
        std::string suffix = companion;
        if (upper) {
          for (char& letter : suffix) {
            // `toupper` is defined only for EOF and the values of an unsigned char, hence the
            // inner cast.
            letter = static_cast<char>(
                std::toupper(static_cast<unsigned char>(letter)));
          }
        }
        files.addInput(options.boundary.substr(0, dot) + suffix);
      }
    }
  }
  if (!options.write.empty()) files.addInput(options.write);
  for (const std::string* path : {&options.csv, &options.svg}) {
    if (!path->empty()) files.addOutput(*path);
  }
  // This file is meant to be both read and replaced, so the output is added together with the
  // input it may coincide with. The CSV and the map get no such exception.
  if (!options.write.empty()) files.addOutput(options.write, &options.write);
  return files;
}

}  // namespace

// Clashing paths give EXIT_USAGE, and the other failures give 1. The CRS is made before the gauges
// and the boundary are read because both may need it. The cells then feed the table, the CSV, the
// map and the edited input, which are complete in memory before the first write.
int thiessenAreas(const ThiessenOptions& options, std::ostream& out,
                  std::ostream& err) {
  // No output may be an input, however it is named.
  const CallFiles files = filesOfCall(options);
  if (std::vector<Diagnostic> clashes = files.clashes(); !clashes.empty()) {
    printDiagnostics(err, clashes);
    return EXIT_USAGE;
  }
  Work work(options, err);
  // Declared after `work` and so destroyed before it: a PROJ object must not outlive the context
  // it was made in, which `work` holds.
  PjPointer named;
  if (!work.namedCrs(named)) return 1;
  GaugeTable table;
  std::vector<LonLat> gauges;
  if (!work.gauges(table, gauges, named)) return 1;
  std::vector<Polygon> watershed;
  if (!work.boundary(watershed, named)) return 1;

  ThiessenCells cells;
  CellFailure failure;
  if (!makeThiessenCells(gauges, watershed, cells, failure)) {
    // An index of 0 or more names two gauges that stand at one point, and the message is placed at
    // the second one's line. A negative index means that the failure concerns the boundary and is
    // told by its text.
    if (failure.gauge >= 0) {
      const Gauge& first =
          table.gauges[static_cast<std::size_t>(failure.gauge)];
      const Gauge& second =
          table.gauges[static_cast<std::size_t>(failure.otherGauge)];
      return work.fail(options.stations, second.line, 0,
                       "stations " + std::to_string(first.slot) + " and " +
                           std::to_string(second.slot) +
                           " stand at one point (lines " +
                           std::to_string(first.line) + " and " +
                           std::to_string(second.line) + ")");
    }
    return work.fail(options.boundary, failure.text);
  }

  // Added up from the cells and not copied from the watershed, so that the last rows of the table
  // show whether the two agree. Cells of 30 and 70 in a watershed of 100 get the weights 0.300000
  // and 0.700000, and a sum of 1.000000.
  double sum = 0.0;
  for (const double area : cells.cellKm2) sum += area;
  std::string tableText = "station   area_km2    weight  name\n";
  std::string csv = "station,name,area_km2,weight\n";
  for (std::size_t g = 0; g < table.gauges.size(); ++g) {
    const Gauge& gauge = table.gauges[g];
    const double weight = cells.cellKm2[g] / cells.watershedKm2;
    tableText += padLeft(std::to_string(gauge.slot), 7) + "  " +
                 padLeft(fixed(cells.cellKm2[g], 3), 9) + "  " +
                 fixed(weight, 6) + "  " + gauge.name + "\n";
    // The CSV carries values that read back as the same doubles, while the table for the reader is
    // rounded. The name goes through `csvField` because it may hold a comma or a quote.
    csv += std::to_string(gauge.slot) + "," + csvField(gauge.name) + "," +
           exact(cells.cellKm2[g]) + "," + exact(weight) + "\n";
  }
  tableText += "    sum  " + padLeft(fixed(sum, 3), 9) + "  " +
               fixed(sum / cells.watershedKm2, 6) + "\n";
  tableText += "watershed " + fixed(cells.watershedKm2, 3) + " km\xC2\xB2 (" +
               options.boundary + ")\n";

  std::string svg;
  if (!options.svg.empty()) {
    std::vector<MapGauge> names;
    for (const Gauge& gauge : table.gauges) {
      names.push_back({gauge.slot, gauge.name});
    }
    svg = thiessenMapSvg(cells, names);
  }
  std::string input;
  // Without --write `input` stays empty, and the empty path makes the loop below pass over it.
  if (!options.write.empty() && !work.areasInto(table, cells, input)) {
    return 1;
  }

  std::string why;
  // The paths are all asked about before the first is written, so a refusal of the last one
  // doesn't come after the others have been replaced.
  for (const std::string* path : {&options.csv, &options.svg, &options.write}) {
    if (!path->empty() && refusedForReplacing(*path, why)) {
      return work.fail(*path, why);
    }
  }
  // The members are references, so the strings must live until the loop ends; they belong to
  // `options` and to this function.
  struct Written {
    const std::string& path;
    const std::string& bytes;
    Durability durability;
  };
  for (const Written& file :
       {Written{options.csv, csv, Durability::kWritten},
        Written{options.svg, svg, Durability::kWritten},
        // An input data file: on the disk before it takes the name.
        Written{options.write, input, Durability::kOnDisk}}) {
    if (file.path.empty()) continue;
    // The files are written in the order of the list, and the first failure ends the call. The
    // input data file comes last, so it is replaced only once the CSV and the map asked for are in
    // place.
    if (const std::optional<FileFailure> refused = writeWholeFile(
            file.path, file.bytes, files.target(file.path), file.durability)) {
      return work.fail(file.path, refused->reason);
    }
  }
  // Written after the files, so a table on `out` means that none of them failed.
  out << tableText;
  if (!options.write.empty()) {
    out << options.write << ": written with the watershed area and "
        << table.gauges.size() << " station areas\n";
  }
  return 0;
}

}  // namespace kajiyama::batch
