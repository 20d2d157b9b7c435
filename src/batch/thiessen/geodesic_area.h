// Areas on the WGS 84 ellipsoid, every edge a geodesic, so that an area
// does not depend on the projection a polygon was drawn or cut in.
#pragma once

#include <vector>

namespace kajiyama::batch {

struct LonLat {
  double lon = 0.0;  // degrees east
  double lat = 0.0;  // degrees north
};

// A ring of vertices; the last joins the first (it is not repeated).
using Ring = std::vector<LonLat>;

struct Polygon {
  Ring outer;
  std::vector<Ring> holes;
};

inline constexpr double SQUARE_METRES_PER_KM2 = 1.0e6;

// The area enclosed by `ring`, m², whichever way round it runs.
double ringArea(const Ring& ring);

// The outer ring's area less its holes', m².
double polygonArea(const Polygon& polygon);

// The sum of the polygons' areas, m².
double polygonsArea(const std::vector<Polygon>& polygons);

// The length of the geodesic from `a` to `b`, m.
double geodesicDistance(LonLat a, LonLat b);

// `ring` with points put on each edge longer than `maxEdgeMetres`, evenly
// along its geodesic, so that no edge is longer. The points lie on the
// geodesics, so the area is the same; a straight line between them in a
// projection then strays from the geodesic by micrometres only.
Ring densifyRing(const Ring& ring, double maxEdgeMetres);

}  // namespace kajiyama::batch
