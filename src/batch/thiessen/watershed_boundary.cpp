/*
 * Opens a data source with GDAL/OGR, settles on one layer and flattens its polygon geometries into
 * plain rings of points. readWatershedBoundary drives the work: it takes the CRS text and the axis
 * order from crsOf, then hands each feature's geometry to collectPolygons, which builds every ring
 * through ringOf. Points are gathered in the order the data give them and turned to easting first
 * only at the end, once the dataset is closed.
 */
#include "batch/thiessen/watershed_boundary.h"

#include <cpl_conv.h>
#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include <mutex>

namespace kajiyama::batch {

namespace {

// GDALOpenEx finds no format before the drivers are registered; call_once does this a single time
// even when several threads arrive together.
void registerDrivers() {
  static std::once_flag once;
  std::call_once(once, [] { GDALAllRegister(); });
}

PlaneRing ringOf(OGRGeometryH ring) {
  PlaneRing points;
  const int count = OGR_G_GetPointCount(ring);
  for (int i = 0; i < count; ++i) {
    points.push_back({OGR_G_GetX(ring, i), OGR_G_GetY(ring, i)});
  }
  // The closing vertex repeats the first.
  if (points.size() > 1 && points.front().x == points.back().x &&
      points.front().y == points.back().y) {
    // A ring A, B, C, A is kept as A, B, C; the size test above keeps a ring of one point from
    // being emptied.
    points.pop_back();
  }
  return points;
}

// Recurses into multipolygons and collections, so each polygon inside becomes an entry of its own
// with the same feature id. Points and lines add nothing.
void collectPolygons(OGRGeometryH geometry, long feature,
                     std::vector<BoundaryPolygon>& polygons) {
  // Flattening drops the Z and M variants of a type, so a polygon with heights still matches
  // wkbPolygon.
  const OGRwkbGeometryType type = wkbFlatten(OGR_G_GetGeometryType(geometry));
  if (type == wkbPolygon) {
    if (OGR_G_IsEmpty(geometry)) return;
    BoundaryPolygon polygon;
    polygon.feature = feature;
    const int rings = OGR_G_GetGeometryCount(geometry);
    for (int i = 0; i < rings; ++i) {
      polygon.rings.push_back(ringOf(OGR_G_GetGeometryRef(geometry, i)));
    }
    polygons.push_back(std::move(polygon));
  } else if (type == wkbMultiPolygon || type == wkbGeometryCollection) {
    const int parts = OGR_G_GetGeometryCount(geometry);
    for (int i = 0; i < parts; ++i) {
      collectPolygons(OGR_G_GetGeometryRef(geometry, i), feature, polygons);
    }
  }
}

// The layer's CRS as WKT, and whether its data come in the CRS's own axis
// order where that is northing (latitude) first.
std::string crsOf(OGRLayerH layer, bool& swapped) {
  swapped = false;
  OGRSpatialReferenceH srs = OGR_L_GetSpatialRef(layer);
  if (srs == nullptr) return {};
  int count = 0;
  const int* mapping = OSRGetDataAxisToSRSAxisMapping(srs, &count);
  // A mapping of 1, 2 means the data follow the CRS's own axes; with 2, 1 a latitude-first CRS
  // already comes longitude first and needs no swap.
  const bool authorityOrder = count >= 2 && mapping[0] == 1 && mapping[1] == 2;
  swapped = authorityOrder && (OSREPSGTreatsAsLatLong(srs) != 0 ||
                               OSREPSGTreatsAsNorthingEasting(srs) != 0);
  char* wkt = nullptr;
  const char* options[] = {"FORMAT=WKT2_2019", nullptr};
  if (OSRExportToWktEx(srs, &wkt, options) != OGRERR_NONE || wkt == nullptr) {
    CPLFree(wkt);
    return {};
  }
  std::string text = wkt;
  CPLFree(wkt);
  return text;
}

}  // namespace

bool readWatershedBoundary(const std::string& path,
                           const std::string& layerName,
                           WatershedBoundary& boundary, std::string& why) {
  registerDrivers();
  boundary = {};
  // Clears any earlier error, so that the message read after a failed open belongs to this open.
  CPLErrorReset();
  GDALDatasetH dataset =
      GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr,
                 nullptr, nullptr);
  if (dataset == nullptr) {
    const char* message = CPLGetLastErrorMsg();
    why = message != nullptr && *message != '\0'
              ? message
              : "not a file of polygons GDAL/OGR reads";
    return false;
  }
  const int layers = GDALDatasetGetLayerCount(dataset);
  OGRLayerH layer = nullptr;
  if (!layerName.empty()) {
    layer = GDALDatasetGetLayerByName(dataset, layerName.c_str());
    if (layer == nullptr) why = "no layer named `" + layerName + "`";
  } else if (layers == 1) {
    layer = GDALDatasetGetLayer(dataset, 0);
  } else if (layers == 0) {
    why = "no layer";
  } else {
    why = std::to_string(layers) + " layers (";
    for (int i = 0; i < layers; ++i) {
      if (i > 0) why += ", ";
      why += OGR_L_GetName(GDALDatasetGetLayer(dataset, i));
    }
    why += "): name one with --layer";
  }
  if (layer == nullptr) {
    GDALClose(dataset);
    return false;
  }
  // The name and CRS are copied out here because the layer handle ends with the dataset.
  boundary.layer = OGR_L_GetName(layer);
  bool swapped = false;
  boundary.crs = crsOf(layer, swapped);
  OGR_L_ResetReading(layer);
  while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
    if (OGRGeometryH geometry = OGR_F_GetGeometryRef(feature)) {
      collectPolygons(geometry, static_cast<long>(OGR_F_GetFID(feature)),
                      boundary.polygons);
    }
    // The geometry belongs to the feature, so its points must be copied before this call.
    OGR_F_Destroy(feature);
  }
  GDALClose(dataset);
  if (swapped) {
    for (BoundaryPolygon& polygon : boundary.polygons) {
      for (PlaneRing& ring : polygon.rings) {
        for (PlanePoint& point : ring) std::swap(point.x, point.y);
      }
    }
  }
  if (boundary.polygons.empty()) {
    why = "layer `" + boundary.layer + "` holds no polygon";
    return false;
  }
  return true;
}

}  // namespace kajiyama::batch
