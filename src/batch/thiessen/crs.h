// Coordinate reference systems through PROJ: the CRSs of the inputs, their
// transformation to longitude and latitude on WGS 84, and the projection
// the cells are cut in.
#pragma once

#include <memory>
#include <string>

#include "batch/thiessen/geodesic_area.h"

struct pj_ctx;
struct PJconsts;

namespace kajiyama::batch {

// One PROJ context; every CRS and transformation made with it lives no
// longer than it.
class ProjContext {
 public:
  ProjContext();
  ~ProjContext();
  ProjContext(const ProjContext&) = delete;
  ProjContext& operator=(const ProjContext&) = delete;
  pj_ctx* get() const { return context_; }
  // PROJ's words for the last failure: the last error it logged, or else
  // the text of its error number.
  std::string lastError() const;

 private:
  static void keepMessage(void* context, int level, const char* message);
  pj_ctx* context_;
  std::string lastMessage_;
};

struct PjDeleter {
  void operator()(PJconsts* pj) const;
};
using PjPointer = std::unique_ptr<PJconsts, PjDeleter>;

// A CRS from anything PROJ takes: "EPSG:5186", a PROJ string, WKT,
// PROJJSON. Empty with `why` set when PROJ does not know it or it is not a
// CRS.
PjPointer makeCrs(const ProjContext& context, const std::string& definition,
                  std::string& why);

// True for a geographic CRS (coordinates in degrees).
bool isGeographic(const PjPointer& crs);

// From coordinates in `crs`, easting (or longitude) first whatever order
// the CRS names its axes in, to longitude and latitude on WGS 84.
class ToLonLat {
 public:
  ToLonLat(const ProjContext& context, const PjPointer& crs, std::string& why);
  bool valid() const { return transform_ != nullptr; }
  // False when the point does not transform (out of the CRS's range).
  bool apply(double x, double y, LonLat& out) const;

 private:
  PjPointer transform_;
};

// The azimuthal equidistant projection centred on a point, in metres: the
// distances from the centre are true, and within a basin's size every
// distance is true to a few parts in a million.
class LocalProjection {
 public:
  LocalProjection(const ProjContext& context, LonLat centre, std::string& why);
  bool valid() const { return transform_ != nullptr; }
  void forward(LonLat in, double& x, double& y) const;
  LonLat inverse(double x, double y) const;

 private:
  PjPointer transform_;
};

}  // namespace kajiyama::batch
