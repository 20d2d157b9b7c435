/*
 * Measures areas and distances, and splits long edges, along geodesics of one shared WGS 84
 * ellipsoid, using GeographicLib's C routines. Areas build up from ring to polygon to list, as
 * plain sums, so polygons that overlap are counted twice.
 */
#include "batch/thiessen/geodesic_area.h"

#include <geodesic.h>

#include <cmath>

namespace kajiyama::batch {

namespace {

// WGS 84: equatorial radius, m, and flattening.
constexpr double WGS84_A = 6378137.0;
constexpr double WGS84_F = 1.0 / 298.257223563;

const geod_geodesic& wgs84() {
  static const geod_geodesic geodesic = [] {
    geod_geodesic g{};
    geod_init(&g, WGS84_A, WGS84_F);
    return g;
  }();
  return geodesic;
}

}  // namespace

double ringArea(const Ring& ring) {
  if (ring.size() < 3) return 0.0;
  geod_polygon polygon{};
  geod_polygon_init(&polygon, 0);
  for (const LonLat& vertex : ring) {
    geod_polygon_addpoint(&wgs84(), &polygon, vertex.lat, vertex.lon);
  }
  double area = 0.0;
  double perimeter = 0.0;
  // The 0 and 1 ask for a signed area, negative for a clockwise ring, and fabs drops the sign.
  // Without the sign, a clockwise ring would give the rest of the ellipsoid.
  geod_polygon_compute(&wgs84(), &polygon, 0, 1, &area, &perimeter);
  return std::fabs(area);
}

double polygonArea(const Polygon& polygon) {
  double area = ringArea(polygon.outer);
  for (const Ring& hole : polygon.holes) area -= ringArea(hole);
  return area;
}

double polygonsArea(const std::vector<Polygon>& polygons) {
  double area = 0.0;
  for (const Polygon& polygon : polygons) area += polygonArea(polygon);
  return area;
}

double geodesicDistance(LonLat a, LonLat b) {
  double distance = 0.0;
  geod_inverse(&wgs84(), a.lat, a.lon, b.lat, b.lon, &distance, nullptr,
               nullptr);
  return distance;
}

Ring densifyRing(const Ring& ring, double maxEdgeMetres) {
  Ring dense;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const LonLat a = ring[i];
    const LonLat b = ring[(i + 1) % ring.size()];
    dense.push_back(a);
    geod_geodesicline line{};
    geod_inverseline(&line, &wgs84(), a.lat, a.lon, b.lat, b.lon, 0);
    // With a limit of 100 m, an edge of 250 m gives 3 pieces and new points at 83.3 and 166.7 m.
    // The end vertex is left to the next edge's turn. The limit must be above zero.
    const double pieces = std::ceil(line.s13 / maxEdgeMetres);
    for (double piece = 1.0; piece < pieces; piece += 1.0) {
      LonLat point;
      geod_position(&line, line.s13 * piece / pieces, &point.lat, &point.lon,
                    nullptr);
      dense.push_back(point);
    }
  }
  return dense;
}

}  // namespace kajiyama::batch
