// GEOS through its reentrant C API: one context per computation, and its
// geometries owned by handles that give them back to it.
#pragma once

#include <memory>
#include <string>
#include <vector>

struct GEOSContextHandle_HS;
struct GEOSGeom_t;

namespace kajiyama::batch {

// A point in the plane of a geometry's own coordinates.
struct PlanePoint {
  double x = 0.0;
  double y = 0.0;
};

// Rings as coordinates, the last vertex joining the first (not repeated);
// the first ring is the outer one, the others its holes.
using PlaneRing = std::vector<PlanePoint>;
using PlanePolygon = std::vector<PlaneRing>;

class GeosContext {
 public:
  GeosContext();
  ~GeosContext();
  GeosContext(const GeosContext&) = delete;
  GeosContext& operator=(const GeosContext&) = delete;
  GEOSContextHandle_HS* get() const { return context_; }
  // GEOS's words for its last error.
  const std::string& lastError() const { return lastError_; }

 private:
  static void keepMessage(const char* message, void* context);
  GEOSContextHandle_HS* context_;
  std::string lastError_;
};

class GeosGeometry {
 public:
  GeosGeometry() = default;
  GeosGeometry(const GeosContext& context, GEOSGeom_t* geometry)
      : context_(&context), geometry_(geometry) {}
  ~GeosGeometry();
  GeosGeometry(GeosGeometry&& other) noexcept;
  GeosGeometry& operator=(GeosGeometry&& other) noexcept;
  GeosGeometry(const GeosGeometry&) = delete;
  GeosGeometry& operator=(const GeosGeometry&) = delete;

  GEOSGeom_t* get() const { return geometry_; }
  explicit operator bool() const { return geometry_ != nullptr; }
  // Hands the geometry over to GEOS (to a collection that takes it).
  GEOSGeom_t* release();

 private:
  const GeosContext* context_ = nullptr;
  GEOSGeom_t* geometry_ = nullptr;
};

GeosGeometry makePolygon(const GeosContext& context,
                         const PlanePolygon& polygon);
// A geometry collection of the polygons, which may overlap.
GeosGeometry makeCollection(const GeosContext& context,
                            const std::vector<PlanePolygon>& polygons);
GeosGeometry makeMultiPoint(const GeosContext& context,
                            const std::vector<PlanePoint>& points);
GeosGeometry makePoint(const GeosContext& context, PlanePoint point);

// The polygons of `geometry` (a polygon, a multipolygon or a collection;
// its points and lines are left out).
std::vector<PlanePolygon> polygonsOf(const GeosContext& context,
                                     const GEOSGeom_t* geometry);

// Empty when `polygon` is valid; else GEOS's reason and the place it names.
struct Invalidity {
  bool invalid = false;
  std::string reason;
  PlanePoint where;
};
Invalidity checkValidity(const GeosContext& context,
                         const PlanePolygon& polygon);

}  // namespace kajiyama::batch
