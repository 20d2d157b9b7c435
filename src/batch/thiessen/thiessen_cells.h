// The Thiessen cells of a network of rain gauges: the Voronoi cells of the
// gauges (GEOS), cut to the watershed in a projection centred on the
// basin, and the area of each cut cell and of the watershed on the WGS 84
// ellipsoid, so that the areas do not depend on the projection. A gauge
// outside the watershed gets the part of its cell that lies inside (which
// may be none).
#pragma once

#include <string>
#include <vector>

#include "batch/thiessen/geodesic_area.h"
#include "batch/thiessen/geos_context.h"

namespace kajiyama::batch {

// The longest edge the boundary is cut in, m, before it is projected.
inline constexpr double BOUNDARY_EDGE_METRES = 100.0;
// Gauges nearer than this, m, stand at one point.
inline constexpr double SAME_POINT_METRES = 1.0e-3;

struct ThiessenCells {
  double watershedKm2 = 0.0;
  std::vector<double> cellKm2;  // one per gauge, in the gauges' order
  // The drawing, in metres of the projection (x east, y north).
  LonLat centre;
  std::vector<PlanePolygon> watershed;
  std::vector<std::vector<PlanePolygon>> cells;  // one per gauge
  std::vector<PlanePoint> gauges;
};

// Why the cells could not be made.
struct CellFailure {
  // Gauges i and j (indices into `gauges`) stand at one point; -1 when the
  // failure is another.
  int gauge = -1;
  int otherGauge = -1;
  std::string text;
};

// The cells of `gauges` in the watershed made of `watershed` (taken
// together: parts may touch or overlap). False with `failure` set.
bool makeThiessenCells(const std::vector<LonLat>& gauges,
                       const std::vector<Polygon>& watershed,
                       ThiessenCells& cells, CellFailure& failure);

}  // namespace kajiyama::batch
