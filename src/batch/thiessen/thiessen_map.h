// The Thiessen network as an SVG map: the watershed's outline, each
// gauge's cell in a light colour of its own, the gauges as points with
// their names and areas, a scale bar and a north arrow. Drawn in the
// projection the cells were cut in, centred on the basin, so north is up
// at its middle.
#pragma once

#include <string>
#include <vector>

#include "batch/thiessen/thiessen_cells.h"

namespace kajiyama::batch {

struct MapGauge {
  int slot = 0;
  std::string name;  // UTF-8
};

// The map's frame: the drawing's width in pixels, and the margin around it.
inline constexpr double MAP_DRAWING_PIXELS = 720.0;
inline constexpr double MAP_MARGIN_PIXELS = 60.0;

std::string thiessenMapSvg(const ThiessenCells& cells,
                           const std::vector<MapGauge>& gauges);

// The scale bar's length for a drawing `extentMetres` wide: the largest of
// 1, 2 and 5 times a power of ten, in metres, that is at most a quarter of
// it. 72 km -> 10 km; 40 km -> 10 km; 39 km -> 5 km.
double scaleBarMetres(double extentMetres);

}  // namespace kajiyama::batch
