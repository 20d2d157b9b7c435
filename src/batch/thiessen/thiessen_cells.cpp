#include "batch/thiessen/thiessen_cells.h"

#include <geos_c.h>

#include <algorithm>

#include "batch/thiessen/crs.h"

namespace kajiyama::batch {

namespace {

// The middle of the watershed's extent in longitude and latitude.
LonLat centreOf(const std::vector<Polygon>& watershed) {
  double west = 180.0;
  double east = -180.0;
  double south = 90.0;
  double north = -90.0;
  for (const Polygon& polygon : watershed) {
    for (const LonLat& vertex : polygon.outer) {
      west = std::min(west, vertex.lon);
      east = std::max(east, vertex.lon);
      south = std::min(south, vertex.lat);
      north = std::max(north, vertex.lat);
    }
  }
  return {(west + east) / 2.0, (south + north) / 2.0};
}

PlaneRing project(const LocalProjection& projection, const Ring& ring) {
  PlaneRing plane;
  for (const LonLat& vertex : ring) {
    PlanePoint point;
    projection.forward(vertex, point.x, point.y);
    plane.push_back(point);
  }
  return plane;
}

// The area of polygons of the projection, each vertex taken back to
// longitude and latitude and each edge a geodesic, km².
double areaKm2(const LocalProjection& projection,
               const std::vector<PlanePolygon>& polygons) {
  double area = 0.0;
  for (const PlanePolygon& polygon : polygons) {
    for (std::size_t i = 0; i < polygon.size(); ++i) {
      Ring ring;
      for (const PlanePoint& point : polygon[i]) {
        ring.push_back(projection.inverse(point.x, point.y));
      }
      area += i == 0 ? ringArea(ring) : -ringArea(ring);
    }
  }
  return area / SQUARE_METRES_PER_KM2;
}

}  // namespace

bool makeThiessenCells(const std::vector<LonLat>& gauges,
                       const std::vector<Polygon>& watershed,
                       ThiessenCells& cells, CellFailure& failure) {
  cells = {};
  failure = {};
  for (std::size_t i = 0; i < gauges.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (geodesicDistance(gauges[i], gauges[j]) < SAME_POINT_METRES) {
        failure = {static_cast<int>(j), static_cast<int>(i),
                   "two gauges at one point"};
        return false;
      }
    }
  }
  const ProjContext proj;
  cells.centre = centreOf(watershed);
  std::string why;
  const LocalProjection projection(proj, cells.centre, why);
  if (!projection.valid()) {
    failure.text = "no projection centred on the watershed: " + why;
    return false;
  }

  const GeosContext geos;
  std::vector<PlanePolygon> parts;
  for (const Polygon& polygon : watershed) {
    PlanePolygon plane;
    plane.push_back(
        project(projection, densifyRing(polygon.outer, BOUNDARY_EDGE_METRES)));
    for (const Ring& hole : polygon.holes) {
      plane.push_back(
          project(projection, densifyRing(hole, BOUNDARY_EDGE_METRES)));
    }
    parts.push_back(std::move(plane));
  }
  const GeosGeometry collection = makeCollection(geos, parts);
  const GeosGeometry whole(geos,
                           GEOSUnaryUnion_r(geos.get(), collection.get()));
  if (!whole) {
    failure.text = "the watershed's polygons do not join: " + geos.lastError();
    return false;
  }
  cells.watershed = polygonsOf(geos, whole.get());
  cells.watershedKm2 = areaKm2(projection, cells.watershed);

  for (const LonLat& gauge : gauges) {
    PlanePoint point;
    projection.forward(gauge, point.x, point.y);
    cells.gauges.push_back(point);
  }
  cells.cells.assign(gauges.size(), {});
  cells.cellKm2.assign(gauges.size(), 0.0);
  if (gauges.size() == 1) {
    cells.cells[0] = cells.watershed;
    cells.cellKm2[0] = cells.watershedKm2;
    return true;
  }

  const GeosGeometry sites = makeMultiPoint(geos, cells.gauges);
  // The diagram covers at least the watershed's extent.
  const GeosGeometry diagram(
      geos, GEOSVoronoiDiagram_r(geos.get(), sites.get(), whole.get(), 0.0, 0));
  if (!diagram) {
    failure.text = "no Voronoi diagram of the gauges: " + geos.lastError();
    return false;
  }
  // The cells come in no particular order: each is the one of the gauge it
  // holds.
  std::vector<bool> matched(gauges.size(), false);
  const int count = GEOSGetNumGeometries_r(geos.get(), diagram.get());
  for (int c = 0; c < count; ++c) {
    const GEOSGeometry* cell = GEOSGetGeometryN_r(geos.get(), diagram.get(), c);
    for (std::size_t g = 0; g < gauges.size(); ++g) {
      const GeosGeometry site = makePoint(geos, cells.gauges[g]);
      if (matched[g] || GEOSContains_r(geos.get(), cell, site.get()) != 1) {
        continue;
      }
      const GeosGeometry inside(
          geos, GEOSIntersection_r(geos.get(), cell, whole.get()));
      if (!inside) {
        failure.text =
            "a cell does not cut to the watershed: " + geos.lastError();
        return false;
      }
      matched[g] = true;
      cells.cells[g] = polygonsOf(geos, inside.get());
      cells.cellKm2[g] = areaKm2(projection, cells.cells[g]);
      break;
    }
  }
  if (std::find(matched.begin(), matched.end(), false) != matched.end()) {
    failure.text = "a gauge has no Voronoi cell";
    return false;
  }
  return true;
}

}  // namespace kajiyama::batch
