/*
 * Defines the options of the Thiessen subcommand and the callback that hands the process over to
 * the program doing the work. Both programs register the same options through addThiessenOptions:
 * the first parse turns away a bad command line, the second fills the values that thiessenAreas
 * gets. The callback therefore passes on the raw words of argv, not the parsed fields. It returns
 * only when the start fails.
 */
#include "batch/commands/thiessen_command.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace kajiyama::batch {

void addThiessenOptions(CLI::App& command, ThiessenOptions& options) {
  command
      .add_option("--stations", options.stations,
                  "the gauges: CSV with the columns station (1 to 10), name, "
                  "and lon,lat (degrees, WGS 84) or x,y (in the CRS of "
                  "--crs)")
      ->required();
  command
      .add_option("--boundary", options.boundary,
                  "the watershed: a polygon layer GDAL reads (GeoJSON, "
                  "GeoPackage, Shapefile, ...); all its polygons together")
      ->required();
  command.add_option("--layer", options.layer,
                     "the boundary's layer, when the file has several");
  command.add_option("--crs", options.crs,
                     "the CRS of x,y gauges and of a boundary that names "
                     "none, e.g. EPSG:5186");
  command.add_option("--csv", options.csv,
                     "write the table as CSV: station,name,area_km2,weight");
  command.add_option("--svg", options.svg, "write a map of the cells");
  command.add_option("--write", options.write,
                     "put the watershed area (record 2) and each station's "
                     "area (record 6) into this input data file");
}

namespace {

// The directory of the running program, with its slash.
std::string programDirectory() {
  std::vector<char> path(4096);
  const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
  // readlink cuts a long path without an error, so a result that fills the buffer counts as a
  // failure.
  if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) {
    return {};
  }
  const std::string self(path.data(), static_cast<std::size_t>(length));
  return self.substr(0, self.rfind('/') + 1);
}

}  // namespace

void addThiessenCommand(CLI::App& app, int& exitStatus, int argc, char** argv) {
  CLI::App* command = app.add_subcommand(
      "thiessen",
      "Each station's Thiessen area and weight and the watershed's area "
      "(km², on the WGS 84 ellipsoid) from the gauges' coordinates and the "
      "watershed's boundary; with --write, put into an input data file's "
      "records 2 and 6.");
  // CLI11 writes into these fields while parsing, after this function has returned; the callback's
  // copy of the pointer keeps them alive.
  auto options = std::make_shared<ThiessenOptions>();
  addThiessenOptions(*command, *options);
  command->callback([options, &exitStatus, argc, argv] {
    std::vector<char*> arguments{const_cast<char*>(THIESSEN_PROGRAM)};
    // For "kajiyama-batch thiessen --csv a.csv", first stops at 1 and the words from 2 on are
    // copied.
    int first = 1;
    while (first < argc && std::strcmp(argv[first], "thiessen") != 0) ++first;
    for (int i = first + 1; i < argc; ++i) arguments.push_back(argv[i]);
    // execv finds the end of the list by this null pointer.
    arguments.push_back(nullptr);
    const std::string program = programDirectory() + THIESSEN_PROGRAM;
    // A successful execv discards this process's memory, and with it any output still buffered.
    std::cout.flush();
    ::execv(program.c_str(), arguments.data());
    std::cerr << "kajiyama-batch thiessen: error: can't start " << program
              << ": " << std::strerror(errno) << '\n';
    exitStatus = 1;
  });
}

}  // namespace kajiyama::batch
