// kajiyama-batch thiessen: each station's Thiessen area and the
// watershed's area from the gauges' coordinates and the watershed's
// boundary, as a table, a CSV file, an SVG map, and written into an input
// data file.
//
// GEOS, PROJ and GDAL take a sixth of a second to load, which every other
// subcommand would pay: so kajiyama-batch only takes the command line and
// starts kajiyama-batch-thiessen beside it, which links them and does the
// work.
#pragma once

#include <ostream>
#include <string>

namespace CLI {
class App;
}

namespace kajiyama::batch {

struct ThiessenOptions {
  std::string stations;  // the gauges' table
  std::string boundary;  // the watershed's polygon layer
  std::string layer;     // empty: the file's only layer
  std::string crs;       // of x,y gauges, and of a boundary without one
  std::string csv;
  std::string svg;
  std::string write;  // the input data file to put the areas into
};

// The program that does the work, next to kajiyama-batch.
inline constexpr const char* THIESSEN_PROGRAM = "kajiyama-batch-thiessen";

// The options of the subcommand, on `command`.
void addThiessenOptions(CLI::App& command, ThiessenOptions& options);

// Registers `thiessen` on kajiyama-batch: after the command line is taken,
// the process becomes kajiyama-batch-thiessen with the arguments that
// followed the subcommand's name in `argv`.
void addThiessenCommand(CLI::App& app, int& exitStatus, int argc, char** argv);

// The work itself, in kajiyama-batch-thiessen: writes the table to `out`
// and the messages to `err`, and returns the exit status (0, or 1 for
// input it can't use).
int thiessenAreas(const ThiessenOptions& options, std::ostream& out,
                  std::ostream& err);

}  // namespace kajiyama::batch
