/*
 * Carries polygons between plain coordinate vectors and GEOS geometries, and explains why a
 * polygon is invalid. Each handle keeps a pointer to the context that made its geometry, so the
 * context must outlive its handles. The make functions close rings and hand finished parts over to
 * GEOS, while polygonsOf walks a result and copies the coordinates out with the closing vertex
 * dropped. A failed GEOS call shows as an empty handle, and its message waits in the context.
 */
#include "batch/thiessen/geos_context.h"

#include <geos_c.h>

#include <utility>

namespace kajiyama::batch {

// GEOS is given this object's own address for its error messages, so the context has to stay where
// it was built. Notices are dropped.
GeosContext::GeosContext() : context_(GEOS_init_r()) {
  GEOSContext_setErrorMessageHandler_r(context_, &GeosContext::keepMessage,
                                       this);
  GEOSContext_setNoticeMessageHandler_r(context_, nullptr, nullptr);
}

GeosContext::~GeosContext() { GEOS_finish_r(context_); }

// The text is copied, and only a later error replaces it. A successful call does not clear it, so
// it means something only right after a failure.
void GeosContext::keepMessage(const char* message, void* context) {
  static_cast<GeosContext*>(context)->lastError_ = message;
}

// A default or moved-from handle holds no geometry, and a default one has no context either, so
// the null check must come before the context is used.
GeosGeometry::~GeosGeometry() {
  if (geometry_ != nullptr) GEOSGeom_destroy_r(context_->get(), geometry_);
}

GeosGeometry::GeosGeometry(GeosGeometry&& other) noexcept
    : context_(other.context_),
      geometry_(std::exchange(other.geometry_, nullptr)) {}

GeosGeometry& GeosGeometry::operator=(GeosGeometry&& other) noexcept {
  // Without this check, assigning a handle to itself would destroy the geometry it is about to
  // keep.
  if (this != &other) {
    if (geometry_ != nullptr) GEOSGeom_destroy_r(context_->get(), geometry_);
    context_ = other.context_;
    geometry_ = std::exchange(other.geometry_, nullptr);
  }
  return *this;
}

// The handle forgets the geometry, so its destructor leaves it alone and the receiver must see
// that it is destroyed.
GEOSGeom_t* GeosGeometry::release() {
  return std::exchange(geometry_, nullptr);
}

namespace {

// A closed ring: the first vertex repeated at the end.
GEOSGeometry* makeRing(GEOSContextHandle_t context, const PlaneRing& ring) {
  // Four vertices make five coordinates: at i = 4 the remainder is 0, which brings back the first.
  // The ring must not be empty, as the remainder is taken by its size. The finished sequence
  // belongs to the linear ring.
  const auto size = static_cast<unsigned>(ring.size());
  GEOSCoordSequence* sequence = GEOSCoordSeq_create_r(context, size + 1, 2);
  for (unsigned i = 0; i <= size; ++i) {
    const PlanePoint& point = ring[i % size];
    GEOSCoordSeq_setXY_r(context, sequence, i, point.x, point.y);
  }
  return GEOSGeom_createLinearRing_r(context, sequence);
}

// The sequence still belongs to `ring` and is not freed here. The loop tests i + 1 < size because
// size - 1 would wrap round for an empty sequence.
PlaneRing ringOf(GEOSContextHandle_t context, const GEOSGeometry* ring) {
  const GEOSCoordSequence* sequence = GEOSGeom_getCoordSeq_r(context, ring);
  unsigned size = 0;
  GEOSCoordSeq_getSize_r(context, sequence, &size);
  PlaneRing points;
  // The closing vertex repeats the first.
  for (unsigned i = 0; i + 1 < size; ++i) {
    PlanePoint point;
    GEOSCoordSeq_getXY_r(context, sequence, i, &point.x, &point.y);
    points.push_back(point);
  }
  return points;
}

// Calls itself on the parts of a multipolygon or collection, so nested ones are flattened into one
// list. The parts are borrowed from their parent and must not be destroyed.
void collectPolygons(GEOSContextHandle_t context, const GEOSGeometry* geometry,
                     std::vector<PlanePolygon>& polygons) {
  const int type = GEOSGeomTypeId_r(context, geometry);
  if (type == GEOS_POLYGON) {
    // An empty polygon is skipped, so it adds no entry with an empty outer ring.
    if (GEOSisEmpty_r(context, geometry) == 1) return;
    PlanePolygon polygon;
    polygon.push_back(
        ringOf(context, GEOSGetExteriorRing_r(context, geometry)));
    const int holes = GEOSGetNumInteriorRings_r(context, geometry);
    for (int i = 0; i < holes; ++i) {
      polygon.push_back(
          ringOf(context, GEOSGetInteriorRingN_r(context, geometry, i)));
    }
    polygons.push_back(std::move(polygon));
  } else if (type == GEOS_MULTIPOLYGON || type == GEOS_GEOMETRYCOLLECTION) {
    const int parts = GEOSGetNumGeometries_r(context, geometry);
    for (int i = 0; i < parts; ++i) {
      collectPolygons(context, GEOSGetGeometryN_r(context, geometry, i),
                      polygons);
    }
  }
}

}  // namespace

// The polygon needs at least its outer ring. GEOS takes over the shell and the holes, but not the
// array that lists them.
GeosGeometry makePolygon(const GeosContext& context,
                         const PlanePolygon& polygon) {
  GEOSGeometry* shell = makeRing(context.get(), polygon.front());
  std::vector<GEOSGeometry*> holes;
  for (std::size_t i = 1; i < polygon.size(); ++i) {
    holes.push_back(makeRing(context.get(), polygon[i]));
  }
  return {context,
          GEOSGeom_createPolygon_r(context.get(), shell, holes.data(),
                                   static_cast<unsigned>(holes.size()))};
}

GeosGeometry makeCollection(const GeosContext& context,
                            const std::vector<PlanePolygon>& polygons) {
  std::vector<GEOSGeometry*> parts;
  for (const PlanePolygon& polygon : polygons) {
    // Without release() the temporary handle would destroy the part at the end of this statement,
    // leaving a dangling pointer in the list.
    parts.push_back(makePolygon(context, polygon).release());
  }
  return {context, GEOSGeom_createCollection_r(
                       context.get(), GEOS_GEOMETRYCOLLECTION, parts.data(),
                       static_cast<unsigned>(parts.size()))};
}

GeosGeometry makeMultiPoint(const GeosContext& context,
                            const std::vector<PlanePoint>& points) {
  std::vector<GEOSGeometry*> parts;
  for (const PlanePoint& point : points) {
    parts.push_back(makePoint(context, point).release());
  }
  return {context, GEOSGeom_createCollection_r(
                       context.get(), GEOS_MULTIPOINT, parts.data(),
                       static_cast<unsigned>(parts.size()))};
}

GeosGeometry makePoint(const GeosContext& context, PlanePoint point) {
  return {context,
          GEOSGeom_createPointFromXY_r(context.get(), point.x, point.y)};
}

std::vector<PlanePolygon> polygonsOf(const GeosContext& context,
                                     const GEOSGeom_t* geometry) {
  std::vector<PlanePolygon> polygons;
  collectPolygons(context.get(), geometry, polygons);
  return polygons;
}

// Short rings are caught before GEOS sees them, since it cannot build a linear ring from them.
// `polygon` must hold at least one ring.
Invalidity checkValidity(const GeosContext& context,
                         const PlanePolygon& polygon) {
  Invalidity result;
  for (const PlaneRing& ring : polygon) {
    if (ring.size() < 3) {
      result.invalid = true;
      result.reason = "a ring of fewer than 3 distinct vertices";
      if (!ring.empty()) result.where = ring.front();
      return result;
    }
  }
  const GeosGeometry geometry = makePolygon(context, polygon);
  if (!geometry) {
    result.invalid = true;
    result.reason = context.lastError();
    result.where = polygon.front().front();
    return result;
  }
  char* reason = nullptr;
  GEOSGeometry* location = nullptr;
  const char valid =
      GEOSisValidDetail_r(context.get(), geometry.get(), 0, &reason, &location);
  // GEOS answers 1 for valid, 0 for invalid and 2 when the check itself failed. In the last case
  // there may be no reason text, and the context's last error stands in.
  if (valid == 1) return result;
  result.invalid = true;
  result.reason = reason != nullptr ? reason : context.lastError();
  if (location != nullptr) {
    GEOSGeomGetX_r(context.get(), location, &result.where.x);
    GEOSGeomGetY_r(context.get(), location, &result.where.y);
    GEOSGeom_destroy_r(context.get(), location);
  }
  // GEOS allocated this text, so its own free function must release it, after the copy into the
  // result.
  if (reason != nullptr) GEOSFree_r(context.get(), reason);
  return result;
}

}  // namespace kajiyama::batch
