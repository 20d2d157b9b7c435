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

// The points of convex `polygon` nearer to `own` than to `other` (or as
// near): the polygon cut by their bisector.
PlaneRing nearerHalf(const PlaneRing& polygon, PlanePoint own,
                     PlanePoint other) {
  const PlanePoint middle{(own.x + other.x) / 2.0, (own.y + other.y) / 2.0};
  const PlanePoint away{other.x - own.x, other.y - own.y};
  const auto side = [&](PlanePoint p) {
    return (p.x - middle.x) * away.x + (p.y - middle.y) * away.y;
  };
  PlaneRing kept;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const PlanePoint from = polygon[i];
    const PlanePoint to = polygon[(i + 1) % polygon.size()];
    const double fromSide = side(from);
    const double toSide = side(to);
    if (fromSide <= 0.0) kept.push_back(from);
    if ((fromSide < 0.0 && toSide > 0.0) || (fromSide > 0.0 && toSide < 0.0)) {
      const double t = fromSide / (fromSide - toSide);
      kept.push_back(
          {from.x + t * (to.x - from.x), from.y + t * (to.y - from.y)});
    }
  }
  return kept;
}

// Each gauge's Voronoi cell within `frame` (convex) as the frame cut by the
// bisector with every other gauge.
std::vector<PlaneRing> halfPlaneCells(const std::vector<PlanePoint>& gauges,
                                      const PlaneRing& frame) {
  std::vector<PlaneRing> cells;
  for (std::size_t g = 0; g < gauges.size(); ++g) {
    PlaneRing cell = frame;
    for (std::size_t other = 0; other < gauges.size(); ++other) {
      if (other != g) cell = nearerHalf(cell, gauges[g], gauges[other]);
    }
    cells.push_back(std::move(cell));
  }
  return cells;
}

// A rectangle around the watershed and the gauges, with a margin as wide
// as they spread.
PlaneRing frameAround(const std::vector<PlanePolygon>& watershed,
                      const std::vector<PlanePoint>& gauges) {
  double west = gauges.front().x;
  double east = west;
  double south = gauges.front().y;
  double north = south;
  const auto take = [&](PlanePoint p) {
    west = std::min(west, p.x);
    east = std::max(east, p.x);
    south = std::min(south, p.y);
    north = std::max(north, p.y);
  };
  for (const PlanePolygon& polygon : watershed) {
    for (const PlanePoint& p : polygon.front()) take(p);
  }
  for (const PlanePoint& p : gauges) take(p);
  const double margin = std::max(east - west, north - south) + 1.0;
  return {{west - margin, south - margin},
          {east + margin, south - margin},
          {east + margin, north + margin},
          {west - margin, north + margin}};
}

// GEOS's Voronoi cells of the gauges, each matched to the gauge it holds
// (they come in no particular order); false when the diagram is not one
// cell per gauge, each holding its gauge alone, as happens to GEOS's
// diagram of gauges that stand on one circle but for rounding (the four
// corners of a square).
bool geosCells(const GeosContext& geos, const std::vector<PlanePoint>& gauges,
               const GEOSGeometry* watershed,
               std::vector<GeosGeometry>& cells) {
  const GeosGeometry sites = makeMultiPoint(geos, gauges);
  // The diagram covers at least the watershed's extent.
  const GeosGeometry diagram(
      geos, GEOSVoronoiDiagram_r(geos.get(), sites.get(), watershed, 0.0, 0));
  if (!diagram || GEOSGetNumGeometries_r(geos.get(), diagram.get()) !=
                      static_cast<int>(gauges.size())) {
    return false;
  }
  cells.clear();
  cells.resize(gauges.size());
  std::vector<GeosGeometry> points;
  for (const PlanePoint& gauge : gauges)
    points.push_back(makePoint(geos, gauge));
  for (int c = 0; c < static_cast<int>(gauges.size()); ++c) {
    const GEOSGeometry* cell = GEOSGetGeometryN_r(geos.get(), diagram.get(), c);
    if (GEOSGeomTypeId_r(geos.get(), cell) != GEOS_POLYGON) return false;
    int holder = -1;
    for (std::size_t g = 0; g < gauges.size(); ++g) {
      if (GEOSContains_r(geos.get(), cell, points[g].get()) != 1) continue;
      if (holder >= 0) return false;
      holder = static_cast<int>(g);
    }
    if (holder < 0 || cells[static_cast<std::size_t>(holder)]) return false;
    cells[static_cast<std::size_t>(holder)] =
        GeosGeometry(geos, GEOSGeom_clone_r(geos.get(), cell));
  }
  return true;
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

  std::vector<GeosGeometry> voronoi;
  if (!geosCells(geos, cells.gauges, whole.get(), voronoi)) {
    voronoi.clear();
    for (const PlaneRing& cell : halfPlaneCells(
             cells.gauges, frameAround(cells.watershed, cells.gauges))) {
      voronoi.push_back(makePolygon(geos, {cell}));
    }
  }
  for (std::size_t g = 0; g < gauges.size(); ++g) {
    const GeosGeometry inside(
        geos, GEOSIntersection_r(geos.get(), voronoi[g].get(), whole.get()));
    if (!inside) {
      failure.text =
          "a cell does not cut to the watershed: " + geos.lastError();
      return false;
    }
    cells.cells[g] = polygonsOf(geos, inside.get());
    cells.cellKm2[g] = areaKm2(projection, cells.cells[g]);
  }
  return true;
}

}  // namespace kajiyama::batch
