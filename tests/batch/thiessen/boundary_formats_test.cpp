// The watershed's boundary from a Shapefile and a GeoPackage as well as
// from GeoJSON: the same areas; a Shapefile without its .prj needs --crs;
// a GeoPackage of several layers needs --layer.
#include <gdal.h>
#include <gtest/gtest.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include <string>
#include <vector>

#include "batch/support/batch_process.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

namespace kajiyama::testing {
namespace {

// Writes the square 127.0-127.2 E, 38.0-38.2 N as layer `layer` of a new
// file or of the GeoPackage at `path`, in EPSG:4326 or with no CRS.
void writeSquare(const std::string& driverName, const std::string& path,
                 const std::string& layer, bool withCrs) {
  // Drivers must be registered before the lookup by name; repeating the registration on each call
  // does no harm.
  GDALAllRegister();
  GDALDriverH driver = GDALGetDriverByName(driverName.c_str());
  // ASSERT_NE returns from the enclosing function on failure, so this helper has to return void.
  ASSERT_NE(driver, nullptr);
  // Opening comes before creating so that a second call with the same path adds a layer instead of
  // replacing the file; a null result means there is nothing to open yet.
  GDALDatasetH dataset = GDALOpenEx(
      path.c_str(), GDAL_OF_VECTOR | GDAL_OF_UPDATE, nullptr, nullptr, nullptr);
  if (dataset == nullptr) {
    dataset = GDALCreate(driver, path.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
  }
  ASSERT_NE(dataset, nullptr);
  OGRSpatialReferenceH srs = nullptr;
  if (withCrs) {
    srs = OSRNewSpatialReference(nullptr);
    OSRImportFromEPSG(srs, 4326);
    // EPSG:4326 puts latitude first; the traditional order makes x the longitude, as in the WKT
    // below.
    OSRSetAxisMappingStrategy(srs, OAMS_TRADITIONAL_GIS_ORDER);
  }
  OGRLayerH out =
      GDALDatasetCreateLayer(dataset, layer.c_str(), srs, wkbPolygon, nullptr);
  ASSERT_NE(out, nullptr);
  OGRGeometryH geometry = nullptr;
  char wkt[] =
      "POLYGON ((127.0 38.0,127.2 38.0,127.2 38.2,127.0 38.2,127.0 38.0))";
  // The WKT reader moves the pointer it is given past the text it has read, so it gets a separate
  // pointer to a writable array.
  char* text = wkt;
  ASSERT_EQ(OGR_G_CreateFromWkt(&text, nullptr, &geometry), OGRERR_NONE);
  OGRFeatureH feature = OGR_F_Create(OGR_L_GetLayerDefn(out));
  // The feature takes ownership of the geometry here, and destroying the feature frees both.
  OGR_F_SetGeometryDirectly(feature, geometry);
  ASSERT_EQ(OGR_L_CreateFeature(out, feature), OGRERR_NONE);
  OGR_F_Destroy(feature);
  if (srs != nullptr) OSRDestroySpatialReference(srs);
  // Closing flushes the dataset to disk, which must happen before the batch program reads it.
  GDALClose(dataset);
}

// The gauges stand at the same latitude, 0.05 degrees either side of 127.1 E, so the line between
// their polygons halves the square.
const char* GAUGES = "station,name,lon,lat\n1,A,127.05,38.1\n2,B,127.15,38.1\n";

std::vector<std::string> thiessen(const std::string& boundary,
                                  const std::vector<std::string>& more = {}) {
  // The boundary stays at index 4, which the first test uses to label its failures.
  std::vector<std::string> arguments = {"thiessen", "--stations", "g.csv",
                                        "--boundary", boundary};
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

TEST(BoundaryFormats, ShapefileAndGeoPackageGiveTheGeoJsonsAreas) {
  const TempDir dir;
  dir.write("g.csv", GAUGES);
  dir.write("basin.geojson",
            "{\"type\":\"Polygon\",\"coordinates\":[[[127.0,38.0],[127.2,"
            "38.0],[127.2,38.2],[127.0,38.2],[127.0,38.0]]]}\n");
  writeSquare("ESRI Shapefile", dir.file("basin.shp"), "basin", true);
  writeSquare("ESRI Shapefile", dir.file("bare.shp"), "bare", false);
  writeSquare("GPKG", dir.file("basin.gpkg"), "basin", true);
  const ProgramResult json = runBatch(dir.path(), thiessen("basin.geojson"));
  ASSERT_EQ(json.status, 0) << json.error;
  // The GeoJSON run sets the expected text, cut before the first "watershed "; what follows is not
  // compared between formats.
  const std::string table =
      json.output.substr(0, json.output.find("watershed "));
  for (const auto& arguments : {thiessen("basin.shp"), thiessen("basin.gpkg"),
                                thiessen("bare.shp", {"--crs", "EPSG:4326"})}) {
    const ProgramResult result = runBatch(dir.path(), arguments);
    EXPECT_EQ(result.status, 0) << arguments[4] << "\n" << result.error;
    EXPECT_EQ(result.output.substr(0, result.output.find("watershed ")), table)
        << arguments[4];
  }
  // The same file that passed with --crs must fail without it.
  const ProgramResult bare = runBatch(dir.path(), thiessen("bare.shp"));
  EXPECT_EQ(bare.error,
            "bare.shp: error: layer bare names no CRS: name it with --crs\n");
  EXPECT_EQ(bare.status, 1);
}

TEST(BoundaryFormats, AGeoPackageOfSeveralLayersNeedsTheLayerNamed) {
  const TempDir dir;
  dir.write("g.csv", GAUGES);
  // The order of these two calls gives the order of the layer names in the message expected below.
  writeSquare("GPKG", dir.file("two.gpkg"), "west", true);
  writeSquare("GPKG", dir.file("two.gpkg"), "east", true);
  const ProgramResult unnamed = runBatch(dir.path(), thiessen("two.gpkg"));
  EXPECT_EQ(unnamed.error,
            "two.gpkg: error: 2 layers (west, east): name one with --layer\n");
  EXPECT_EQ(unnamed.status, 1);
  const ProgramResult missing =
      runBatch(dir.path(), thiessen("two.gpkg", {"--layer", "north"}));
  EXPECT_EQ(missing.error, "two.gpkg: error: no layer named `north`\n");
  EXPECT_EQ(missing.status, 1);
  const ProgramResult named =
      runBatch(dir.path(), thiessen("two.gpkg", {"--layer", "east"}));
  EXPECT_EQ(named.status, 0) << named.error;
}

}  // namespace
}  // namespace kajiyama::testing
