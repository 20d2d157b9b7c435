// The watershed's boundary from any polygon layer GDAL/OGR reads
// (GeoJSON, GeoPackage, Shapefile, ...): every polygon of the layer, holes
// and the parts of multipolygons included, taken together as the
// watershed, in the layer's own coordinates, easting first.
#pragma once

#include <string>
#include <vector>

#include "batch/thiessen/geos_context.h"

namespace kajiyama::batch {

struct BoundaryPolygon {
  PlanePolygon rings;
  long feature = 0;  // the feature's id in the layer
};

struct WatershedBoundary {
  std::string layer;
  std::string crs;  // the layer's CRS as WKT; empty when it has none
  std::vector<BoundaryPolygon> polygons;
};

// Reads layer `layerName` of the file at `path` (the only layer when the
// name is empty). False with `why` set when the file can't be opened, the
// layer is not there (or there are several and none was named), or it
// holds no polygon.
bool readWatershedBoundary(const std::string& path,
                           const std::string& layerName,
                           WatershedBoundary& boundary, std::string& why);

}  // namespace kajiyama::batch
