// kajiyama-batch thiessen as a user runs it: the table it shows, the CSV
// and the map it writes and the input data file it fills in, against areas
// worked out from symmetry and from the closed form of a zone on the
// ellipsoid; and every input it can't use, with its whole message, its
// status and no file written.
#include <geodesic.h>
#include <gtest/gtest.h>
#include <proj.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "batch/support/batch_process.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

namespace kajiyama::testing {
namespace {

using Point = std::pair<double, double>;  // lon, lat (or x, y)
using Rings = std::vector<std::vector<Point>>;

// Seventeen significant digits carry a double through text unchanged, so the command reads the
// very coordinates the expected areas are computed from.
std::string number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// A GeoJSON layer of polygons, each a list of rings (outer first).
std::string geoJson(const std::vector<Rings>& polygons,
                    const std::string& crs = "") {
  // Builds one Feature for each entry of `polygons`. The `crs` member is written only when a name
  // is given; the tests without one use longitudes and latitudes. The layer name basin turns up in
  // the expected messages, so changing it here changes those.
  std::string json = "{\"type\":\"FeatureCollection\",\"name\":\"basin\",";
  if (!crs.empty()) {
    json += "\"crs\":{\"type\":\"name\",\"properties\":{\"name\":\"" + crs +
            "\"}},";
  }
  json += "\"features\":[";
  for (std::size_t p = 0; p < polygons.size(); ++p) {
    if (p > 0) json += ",";
    json +=
        "{\"type\":\"Feature\",\"properties\":{},\"geometry\":"
        "{\"type\":\"Polygon\",\"coordinates\":[";
    for (std::size_t r = 0; r < polygons[p].size(); ++r) {
      if (r > 0) json += ",";
      json += "[";
      // The callers give each ring without its closing point. GeoJSON wants the first position
      // repeated at the end, so that is added to a copy and the caller's ring stays open for
      // geodesicArea. A ring must have at least one point for front() to be valid.
      std::vector<Point> ring = polygons[p][r];
      ring.push_back(ring.front());
      for (std::size_t i = 0; i < ring.size(); ++i) {
        if (i > 0) json += ",";
        json +=
            "[" + number(ring[i].first) + "," + number(ring[i].second) + "]";
      }
      json += "]";
    }
    json += "]}}";
  }
  return json + "]}\n";
}

std::vector<Point> box(double west, double east, double south, double north) {
  return {{west, south}, {east, south}, {east, north}, {west, north}};
}

struct GaugeRow {
  int slot;
  const char* name;
  double x, y;
};

std::string gaugeCsv(const std::vector<GaugeRow>& gauges,
                     const char* columns = "lon,lat") {
  std::string csv = std::string("station,name,") + columns + "\n";
  for (const GaugeRow& g : gauges) {
    csv += std::to_string(g.slot) + "," + g.name + "," + number(g.x) + "," +
           number(g.y) + "\n";
  }
  return csv;
}

// The area of the geodesic polygon through `ring`'s vertices, m², by
// PROJ's geodesic routines directly.
double geodesicArea(const std::vector<Point>& ring) {
  // Dividing by 1e6 at the end makes the result km², the unit of the command's table. PROJ signs
  // the area by the direction of the ring, hence the absolute value, and it takes latitudes and
  // longitudes as separate arrays. The null pointer leaves out the perimeter. The axis and
  // flattening are those of WGS 84.
  geod_geodesic g{};
  geod_init(&g, 6378137.0, 1.0 / 298.257223563);
  std::vector<double> lats;
  std::vector<double> lons;
  for (const auto& [lon, lat] : ring) {
    lons.push_back(lon);
    lats.push_back(lat);
  }
  double area = 0.0;
  geod_polygonarea(&g, lats.data(), lons.data(), static_cast<int>(ring.size()),
                   &area, nullptr);
  return std::fabs(area) / 1e6;
}

struct AreaRow {
  int slot = 0;
  std::string name;
  double km2 = 0.0;
  // The share of the watershed, so km2 / weight gives back the watershed area, which the CSV has
  // no column for.
  double weight = 0.0;
};

// The rows of the CSV the command writes.
std::vector<AreaRow> areaRows(const std::string& csv) {
  // Splits at plain commas without regard to quotes, and stoi and stod throw on a field that does
  // not begin with a number. The names used with it therefore have no commas.
  std::vector<AreaRow> rows;
  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "station,name,area_km2,weight");
  while (std::getline(in, line)) {
    AreaRow row;
    std::istringstream fields(line);
    std::string field;
    std::getline(fields, field, ',');
    row.slot = std::stoi(field);
    std::getline(fields, row.name, ',');
    std::getline(fields, field, ',');
    row.km2 = std::stod(field);
    std::getline(fields, field, ',');
    row.weight = std::stod(field);
    rows.push_back(row);
  }
  return rows;
}

// The allowance scales with the expected value: 1e-9 of 400 km² is 0.4 m². With an expected value
// of 0 only an exact 0 would pass.
void expectRelative(double actual, double expected, double tolerance,
                    const std::string& what) {
  EXPECT_LE(std::fabs(actual - expected), tolerance * std::fabs(expected))
      << what << ": " << number(actual) << " against " << number(expected);
}

struct AreaCase {
  const char* name;
  std::vector<Rings> watershed;
  std::vector<GaugeRow> gauges;
  std::vector<double> km2;  // expected, one per gauge
};

// Areas worked out by hand: mirror images have equal areas, a hole takes
// its own area from the cell around it, the parts of a multipolygon split
// along the gap between them. Square S is 0.2 degrees on a side, centred
// on the equator (mirror-symmetric about the equator and about its middle
// meridian); K is 0.2 by 0.2 degrees in Korea (mirror-symmetric about its
// middle meridian only).
TEST(ThiessenCommand, AreasWorkedOutByHand) {
  const std::vector<Point> square = box(0.0, 0.2, -0.1, 0.1);
  const double s = geodesicArea(square);
  const std::vector<Point> korea = box(127.0, 127.2, 38.0, 38.2);
  const double k = geodesicArea(korea);
  // Lies wholly east of the meridian 0.1, the middle line between the gauges at 0.05 and 0.15, so
  // only the east cell loses h. The point (0.15, 0.0) is inside the hole, which the case of the
  // gauge outside the watershed uses.
  const std::vector<Point> hole = box(0.14, 0.16, -0.01, 0.01);
  const double h = geodesicArea(hole);
  const std::vector<Point> west = box(0.0, 0.1, -0.1, 0.1);
  // As wide as `west` and between the same parallels, so w is the area of both. The line midway
  // between the gauges at 0.05 and 0.2 is 0.125, inside the gap from 0.1 to 0.15, so neither part
  // is cut.
  const std::vector<Point> east = box(0.15, 0.25, -0.1, 0.1);
  const double w = geodesicArea(west);
  const std::vector<AreaCase> cases = {
      {"two gauges mirrored about the middle meridian: half each",
       {{korea}},
       {{1, "A", 127.05, 38.1}, {2, "B", 127.15, 38.1}},
       {k / 2, k / 2}},
      {"four gauges at the quadrants' centres: a quarter each",
       {{square}},
       {{3, "NE", 0.15, 0.05},
        {1, "SW", 0.05, -0.05},
        {4, "NW", 0.05, 0.05},
        {2, "SE", 0.15, -0.05}},
       {s / 4, s / 4, s / 4, s / 4}},
      {"a hole in the east half: the east cell less the hole",
       {{square, hole}},
       {{1, "W", 0.05, 0.03}, {2, "E", 0.15, 0.03}},
       {s / 2, s / 2 - h}},
      {"a gauge outside, in the hole: its cell's part inside",
       {{square, hole}},
       {{1, "W", 0.05, 0.0}, {2, "E", 0.15, 0.0}},
       {s / 2, s / 2 - h}},
      {"a multipolygon: each part to the gauge on its side",
       {{west}, {east}},
       {{7, "E", 0.2, 0.0}, {5, "W", 0.05, 0.0}},
       {w, w}},
      {"one gauge: the whole watershed",
       {{korea}},
       {{9, "ONE", 127.1, 38.1}},
       {k}},
  };
  for (const AreaCase& c : cases) {
    const TempDir dir;
    dir.write("gauges.csv", gaugeCsv(c.gauges));
    dir.write("basin.geojson", geoJson(c.watershed));
    const ProgramResult result =
        runBatch(dir.path(), {"thiessen", "--stations", "gauges.csv",
                              "--boundary", "basin.geojson", "--csv", "a.csv"});
    ASSERT_EQ(result.status, 0) << c.name << "\n" << result.error;
    EXPECT_EQ(result.error, "") << c.name;
    const std::vector<AreaRow> rows = areaRows(dir.read("a.csv"));
    ASSERT_EQ(rows.size(), c.gauges.size()) << c.name;
    double total = 0.0;
    for (const double km2 : c.km2) total += km2;
    // The cells add up to the watershed.
    double sum = 0.0;
    for (const AreaRow& row : rows) sum += row.km2;
    // Dividing a row's area by its weight gives the watershed area the command worked with: 200
    // km² at weight 0.5 means 400 km². The cells must add up to that without gap or overlap.
    expectRelative(sum, rows[0].km2 / rows[0].weight, 1e-9, c.name);
    for (std::size_t g = 0; g < rows.size(); ++g) {
      EXPECT_EQ(rows[g].slot, c.gauges[g].slot) << c.name;
      EXPECT_EQ(rows[g].name, c.gauges[g].name) << c.name;
      expectRelative(rows[g].km2, c.km2[g], 1e-9, c.name);
      // `total` is the sum of the expected cells, so a hole leaves the denominator as well: the
      // west cell weighs (s / 2) / (s - h), a little more than half.
      expectRelative(rows[g].weight, c.km2[g] / total, 1e-9, c.name);
    }
  }
}

// The area between two parallels over the whole circle of longitude, km²,
// on the WGS 84 ellipsoid, from the authalic closed form of the zone from
// the equator to latitude phi:
//   2 pi b^2 [ sin phi / (2 (1 - e^2 sin^2 phi)) + atanh(e sin phi) / (2 e) ]
double zoneArea(double south, double north) {
  // b is the polar radius, and e comes from e^2 = f (2 - f). As e goes to 0 both terms in the
  // bracket go to sin phi / 2, which leaves the sphere's 2 pi b^2 sin phi, a quick check when the
  // formula is touched.
  const double a = 6378137.0;
  const double f = 1.0 / 298.257223563;
  const double b = a * (1.0 - f);
  const double e = std::sqrt(f * (2.0 - f));
  // The function is odd in the latitude, negative south of the equator, so the difference of two
  // calls also holds for a zone that spans the equator.
  const auto fromEquator = [&](double lat) {
    const double s = std::sin(lat * std::numbers::pi / 180.0);
    return 2.0 * std::numbers::pi * b * b *
           (s / (2.0 * (1.0 - e * e * s * s)) + std::atanh(e * s) / (2.0 * e));
  };
  return (fromEquator(north) - fromEquator(south)) / 1e6;
}

// A lon/lat rectangle: its edges along the parallels follow them in short
// geodesics (2000 to an edge), so its area is the zone's share of the
// circle of longitude.
TEST(ThiessenCommand, TheWatershedAreaOfALonLatRectangleIsItsZonesShare) {
  const double west = 127.0;
  const double east = 127.5;
  const double south = 37.9;
  const double north = 38.3;
  std::vector<Point> ring;
  // A geodesic between two distant points of one latitude leaves the parallel toward the pole.
  // With 2000 steps over 0.5 degrees each piece is 0.00025 degrees long, and the remaining gap is
  // below the tolerance of 1e-9. The two sides along meridians are geodesics already and need no
  // points between their corners.
  const int steps = 2000;
  for (int i = 0; i <= steps; ++i) {
    ring.push_back({west + (east - west) * i / steps, south});
  }
  // Runs back from east to west so that the ring does not cross itself. Both loops include their
  // end points, which puts the four corners in the ring, and geoJson closes it.
  for (int i = 0; i <= steps; ++i) {
    ring.push_back({east - (east - west) * i / steps, north});
  }
  const TempDir dir;
  dir.write("gauges.csv",
            gaugeCsv({{1, "A", 127.2, 38.0}, {2, "B", 127.3, 38.2}}));
  dir.write("basin.geojson", geoJson({{ring}}));
  const ProgramResult result =
      runBatch(dir.path(), {"thiessen", "--stations", "gauges.csv",
                            "--boundary", "basin.geojson", "--csv", "a.csv"});
  ASSERT_EQ(result.status, 0) << result.error;
  const std::vector<AreaRow> rows = areaRows(dir.read("a.csv"));
  ASSERT_EQ(rows.size(), 2u);
  const double expected = zoneArea(south, north) * (east - west) / 360.0;
  expectRelative(rows[0].km2 + rows[1].km2, expected, 1e-9, "the sum");
  expectRelative(rows[0].km2 / rows[0].weight, expected, 1e-9, "the watershed");
}

// The Hantan example as it is (lon/lat) and with the gauges and the
// boundary both in the Korean TM CRS EPSG:5186.
TEST(ThiessenCommand, TheSameAreasWhicheverCrsTheInputsAreIn) {
  const TempDir dir;
  const std::string examples = KAJIYAMA_EXAMPLES;
  const ProgramResult lonLat = runBatch(
      dir.path(),
      {"thiessen", "--stations", examples + "/hantan_gauges.csv", "--boundary",
       examples + "/hantan_basin.geojson", "--csv", "lonlat.csv"});
  ASSERT_EQ(lonLat.status, 0) << lonLat.error;

  PJ_CONTEXT* context = proj_context_create();
  PJ* raw = proj_create_crs_to_crs(context, "EPSG:4326", "EPSG:5186", nullptr);
  // Both CRSs declare their axes north first. Normalizing puts longitude and easting first, the
  // order `tm` passes in and reads out. Without it the coordinates would be swapped.
  PJ* transform = proj_normalize_for_visualization(context, raw);
  const auto tm = [&](double lon, double lat) {
    const PJ_COORD c =
        proj_trans(transform, PJ_FWD, proj_coord(lon, lat, 0.0, 0.0));
    return Point{c.xy.x, c.xy.y};
  };
  // These must be the vertices of hantan_basin.geojson, and the gauges below those of
  // hantan_gauges.csv, as the first run reads the files and the second uses these copies. A vertex
  // changed in one place only would fail the comparison.
  const std::vector<Point> basin = {
      {126.917, 37.963}, {127.066, 37.911}, {127.252, 37.951},
      {127.413, 38.025}, {127.587, 38.112}, {127.668, 38.243},
      {127.562, 38.379}, {127.389, 38.413}, {127.190, 38.363},
      {127.041, 38.274}, {126.941, 38.149}, {126.879, 38.050}};
  std::vector<Point> basinTm;
  for (const auto& [lon, lat] : basin) basinTm.push_back(tm(lon, lat));
  const std::vector<GaugeRow> gauges = {{1, "CHEORWON 철원", 127.313, 38.147},
                                        {2, "DONGSONG 동송", 127.218, 38.203},
                                        {3, "GIMHWA", 127.432, 38.241},
                                        {4, "JEONGOK 전곡", 127.062, 38.028},
                                        {5, "YEONCHEON 연천", 127.078, 38.104}};
  std::vector<GaugeRow> gaugesTm = gauges;
  for (GaugeRow& g : gaugesTm) std::tie(g.x, g.y) = tm(g.x, g.y);
  // Normalizing returned a second object, so `raw` needs its own destroy, and the context goes
  // last because both objects were made in it.
  proj_destroy(transform);
  proj_destroy(raw);
  proj_context_destroy(context);
  dir.write("gauges_tm.csv", gaugeCsv(gaugesTm, "x,y"));
  // The boundary names its CRS in the file itself, whereas the gauge table with its x,y columns
  // has it named by --crs.
  dir.write("basin_tm.geojson", geoJson({{basinTm}}, "EPSG:5186"));
  const ProgramResult projected =
      runBatch(dir.path(),
               {"thiessen", "--stations", "gauges_tm.csv", "--crs", "EPSG:5186",
                "--boundary", "basin_tm.geojson", "--csv", "tm.csv"});
  ASSERT_EQ(projected.status, 0) << projected.error;

  const std::vector<AreaRow> a = areaRows(dir.read("lonlat.csv"));
  const std::vector<AreaRow> b = areaRows(dir.read("tm.csv"));
  ASSERT_EQ(a.size(), 5u);
  ASSERT_EQ(b.size(), 5u);
  for (std::size_t g = 0; g < a.size(); ++g) {
    EXPECT_EQ(a[g].slot, gauges[g].slot);
    EXPECT_EQ(b[g].slot, gauges[g].slot);
    expectRelative(b[g].km2, a[g].km2, 1e-9, gauges[g].name);
    expectRelative(b[g].weight, a[g].weight, 1e-9, gauges[g].name);
  }
}

// The example's bytes with columns 6 to 15 of `line` (1-based) replaced.
std::string withField(std::string bytes, long line, const std::string& field) {
  // Steps over line - 1 line feeds to the start of the line; column 6 is offset 5 from there. The
  // text must have that many lines, the target line must be at least 15 columns long, and `field`
  // must be 10 bytes, or the bytes after it would move.
  std::size_t pos = 0;
  for (long l = 1; l < line; ++l) pos = bytes.find('\n', pos) + 1;
  bytes.replace(pos + 5, 10, field);
  return bytes;
}

// Right-aligned in ten columns with three decimals, as the areas stand in the data file: 50
// becomes four blanks and 50.000. From 1000000 on the text has 11 characters and no longer fits.
std::string f103(double km2) {
  char text[32];
  std::snprintf(text, sizeof text, "%10.3f", km2);
  return text;
}

// --write on the example: only the area fields change, check finds
// nothing, and the run reports the new areas.
TEST(ThiessenCommand, WriteFillsInTheAreaFieldsOfTheExample) {
  const TempDir dir;
  const std::string examples = KAJIYAMA_EXAMPLES;
  const std::string original = readFile(examples + "/hantan.dat");
  dir.write("hantan.dat", original);
  const ProgramResult result = runBatch(
      dir.path(), {"thiessen", "--stations", examples + "/hantan_gauges.csv",
                   "--boundary", examples + "/hantan_basin.geojson", "--csv",
                   "areas.csv", "--write", "hantan.dat"});
  ASSERT_EQ(result.status, 0) << result.error;
  const std::vector<AreaRow> rows = areaRows(dir.read("areas.csv"));
  ASSERT_EQ(rows.size(), 5u);
  const double watershed = rows[0].km2 / rows[0].weight;
  std::string expected = withField(original, 2, f103(watershed));
  // Record 6 of the five blocks of twelve years each.
  const long areaLines[] = {6, 23, 40, 57, 74};
  for (std::size_t g = 0; g < rows.size(); ++g) {
    EXPECT_EQ(rows[g].slot, static_cast<int>(g) + 1);
    expected = withField(expected, areaLines[g], f103(rows[g].km2));
  }
  EXPECT_EQ(dir.read("hantan.dat"), expected);
  // Takes the last line of the output: the search starts before the final line feed, finds the one
  // that ends the line above, and begins one character after it.
  EXPECT_EQ(result.output.substr(
                result.output.rfind('\n', result.output.size() - 2) + 1),
            "hantan.dat: written with the watershed area and 5 station "
            "areas\n");

  const ProgramResult check = runBatch(dir.path(), {"check", "hantan.dat"});
  EXPECT_EQ(check.output, "");
  EXPECT_EQ(check.status, 0);

  const ProgramResult run =
      runBatch(dir.path(), {"run", "--out-dir", "out", "hantan.dat"});
  ASSERT_EQ(run.status, 0) << run.error;
  const std::string report = dir.read("out/hantan.out");
  // Each station's section and the area rainfall name the new areas, as
  // the report prints them (two decimals).
  for (const AreaRow& row : rows) {
    char line[64];
    // The program reads the area from its field, already rounded to three decimals, so the
    // expected text is rounded in the same two steps. Rounding 100.3746 directly gives 100.37, but
    // by way of 100.375 it can give 100.38.
    std::snprintf(line, sizeof line, "* WATERSHED  AREA : %7.2f (",
                  std::stod(f103(row.km2)));
    EXPECT_NE(report.find(line), std::string::npos) << line;
  }
  char total[64];
  std::snprintf(total, sizeof total, "* WATERSHED TOTAL AREA : %7.2f (",
                std::stod(f103(watershed)));
  EXPECT_NE(report.find(total), std::string::npos) << total;
}

// A file with CR LF keeps its CR LF, and a record 6 shorter than its field
// is filled out with blanks.
TEST(ThiessenCommand, WriteKeepsCrLfAndFillsOutAShortRecord) {
  const TempDir dir;
  // Record 6 is only the year count, five columns with no area at all. The station number is 2, so
  // the one gauge in the table has to carry slot 2.
  const std::string input =
      "TEST BASIN\r\n    1     1.000\r\nBLOCK\r\n    2\r\nNAME\r\n    1\r\n"
      "          1990   10.0  20.0  30.0  40.0  50.0  60.0  70.0  80.0"
      "  90.0 100.0 110.0 120.0\r\n1\r\n    1  0.35000\r\n";
  dir.write("basin.dat", input);
  dir.write("gauges.csv", gaugeCsv({{2, "ONLY", 127.1, 38.1}}));
  const std::vector<Point> korea = box(127.0, 127.2, 38.0, 38.2);
  dir.write("basin.geojson", geoJson({{korea}}));
  const ProgramResult result = runBatch(
      dir.path(), {"thiessen", "--stations", "gauges.csv", "--boundary",
                   "basin.geojson", "--write", "basin.dat"});
  ASSERT_EQ(result.status, 0) << result.error;
  const std::string field = f103(geodesicArea(korea));
  // Written out in full, as withField would overwrite the CR LF of a record only five columns
  // long. With one gauge the station area equals the watershed area, so one field serves both
  // places.
  EXPECT_EQ(
      dir.read("basin.dat"),
      "TEST BASIN\r\n    1" + field +
          "\r\nBLOCK\r\n    2\r\nNAME\r\n"
          "    1" +
          field +
          "\r\n"
          "          1990   10.0  20.0  30.0  40.0  50.0  60.0  70.0  80.0"
          "  90.0 100.0 110.0 120.0\r\n1\r\n    1  0.35000\r\n");
}

// The whole table on standard output.
TEST(ThiessenCommand, TheTableOnStandardOutput) {
  const TempDir dir;
  const std::vector<Point> square = box(0.0, 0.2, -0.1, 0.1);
  dir.write("gauges.csv",
            gaugeCsv({{2, "EAST 동", 0.15, 0.0}, {1, "WEST", 0.05, 0.0}}));
  dir.write("basin.geojson", geoJson({{square}}));
  const ProgramResult result = runBatch(
      dir.path(),
      {"thiessen", "--stations", "gauges.csv", "--boundary", "basin.geojson"});
  char half[32];
  char whole[32];
  // The area column is nine wide. `whole` is kept without padding, because the last line shows it
  // bare; the sum line pads it to nine by hand, which needs a text of at most nine characters. The
  // square has roughly 492 km², seven characters with the decimals, so two blanks are added.
  std::snprintf(half, sizeof half, "%9.3f", geodesicArea(square) / 2);
  std::snprintf(whole, sizeof whole, "%.3f", geodesicArea(square));
  EXPECT_EQ(result.output, std::string("station   area_km2    weight  name\n") +
                               "      2  " + half + "  0.500000  EAST 동\n" +
                               "      1  " + half + "  0.500000  WEST\n" +
                               "    sum  " +
                               std::string(9 - std::strlen(whole), ' ') +
                               whole + "  1.000000\n" + "watershed " + whole +
                               " km\xC2\xB2 (basin.geojson)\n");
  EXPECT_EQ(result.error, "");
  EXPECT_EQ(result.status, 0);
}

// The map of two gauges in square S: the drawing is 720 pixels across its
// width, 0.2 degrees of the equator (22263.9 m), so a metre is
// 720 / 22263.9 px; the scale bar is 5 km, the largest of 1, 2, 5 x 10^n
// within a quarter of the width; gauge W at 0.05 degrees stands a quarter
// of the way across.
TEST(ThiessenCommand, TheMapsScaleBarAndGaugesStandWhereTheyShould) {
  const TempDir dir;
  // The angle brackets in the first name have to be escaped in the SVG, as a bare one would begin
  // a tag.
  dir.write("gauges.csv",
            gaugeCsv({{1, "W<1>", 0.05, 0.0}, {2, "E", 0.15, 0.0}}));
  dir.write("basin.geojson", geoJson({{box(0.0, 0.2, -0.1, 0.1)}}));
  const ProgramResult result =
      runBatch(dir.path(), {"thiessen", "--stations", "gauges.csv",
                            "--boundary", "basin.geojson", "--svg", "m.svg"});
  ASSERT_EQ(result.status, 0) << result.error;
  const std::string svg = dir.read("m.svg");
  const double width = 6378137.0 * 0.2 * std::numbers::pi / 180.0;
  const double pixelsPerMetre = 720.0 / width;
  char bar[96];
  // The drawing begins at x = 60, so the bar ends at 60 + 5000 * 720 / 22263.9 = 221.7. Only the
  // part from x2 on is searched for; the y1 of 0.0 in the format is cut off and compared with
  // nothing.
  std::snprintf(bar, sizeof bar, "x1=\"60.0\" y1=\"%.1f\" x2=\"%.1f\"", 0.0,
                60.0 + 5000.0 * pixelsPerMetre);
  const std::string barEnd =
      std::string(bar).substr(std::string(bar).find(" x2"));
  EXPECT_NE(svg.find(barEnd), std::string::npos) << barEnd;
  EXPECT_NE(svg.find(">5 km</text>"), std::string::npos);
  char gauge[64];
  std::snprintf(gauge, sizeof gauge, "cx=\"%.1f\"", 60.0 + 720.0 / 4);
  EXPECT_NE(svg.find(gauge), std::string::npos) << gauge;
  EXPECT_NE(svg.find(">W&lt;1&gt; "), std::string::npos);
  EXPECT_NE(svg.find("id=\"cell-1\""), std::string::npos);
  EXPECT_NE(svg.find("id=\"cell-2\""), std::string::npos);
  EXPECT_NE(svg.find("class=\"north-arrow\""), std::string::npos);
}

// Three decimals without padding, as areas appear inside messages; f103 gives them as they stand
// in a field.
std::string fixed3(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

struct BadCase {
  const char* name;
  std::string gauges;
  std::string boundary;
  std::vector<std::string> extra;
  std::string error;
};

// Input the command can't use: one message, status 1, nothing written
// (the map, the table and the input data file asked for included).
TEST(ThiessenCommand, BadInputIsNamedAndWritesNothing) {
  const std::string square = geoJson({{box(0.0, 0.2, -0.1, 0.1)}});
  const std::string two = gaugeCsv({{1, "A", 0.05, 0.0}, {2, "B", 0.15, 0.0}});
  const std::string examples = KAJIYAMA_EXAMPLES;
  const std::string hantan = readFile(examples + "/hantan.dat");
  std::vector<GaugeRow> eleven;
  // Slot 11 is itself out of range, but the count is what must be reported: the message names the
  // table and no line.
  for (int i = 1; i <= 11; ++i) eleven.push_back({i, "G", 0.01 * i, 0.0});
  const std::vector<BadCase> cases = {
      {"two gauges at one point",
       gaugeCsv({{1, "A", 0.05, 0.0}, {2, "B", 0.1, 0.0}, {3, "C", 0.05, 0.0}}),
       square,
       {},
       "gauges.csv:4: error: stations 1 and 3 stand at one point (lines 2 "
       "and 4)\n"},
      {"no gauge",
       "station,name,lon,lat\n",
       square,
       {},
       "gauges.csv: error: no gauge in the table\n"},
      {"eleven gauges",
       gaugeCsv(eleven),
       square,
       {},
       "gauges.csv: error: 11 gauges in the table: a network has at most "
       "10\n"},
      {"a slot out of range",
       gaugeCsv({{11, "A", 0.05, 0.0}}),
       square,
       {},
       "gauges.csv:2: error: station `11` is not a slot 1 to 10\n"},
      {"a slot that is not a number",
       "station,name,lon,lat\nx,A,0.1,0\n",
       square,
       {},
       "gauges.csv:2: error: station `x` is not a slot 1 to 10\n"},
      {"a slot used twice",
       gaugeCsv({{4, "A", 0.05, 0.0}, {4, "B", 0.15, 0.0}}),
       square,
       {},
       "gauges.csv:3: error: station 4 is given twice (also on line 2)\n"},
      {"a longitude out of range",
       gaugeCsv({{1, "A", 190.0, 0.0}}),
       square,
       {},
       "gauges.csv:2: error: lon 190 of station 1 is outside -180 to 180 "
       "degrees\n"},
      {"a latitude out of range",
       gaugeCsv({{1, "A", 0.1, -91.0}}),
       square,
       {},
       "gauges.csv:2: error: lat -91 of station 1 is outside -90 to 90 "
       "degrees\n"},
      {"a boundary vertex out of range",
       two,
       geoJson({{box(0.0, 0.2, -0.1, 95.0)}}),
       {},
       "basin.geojson: error: feature 0 has a vertex at 0.2 95, outside -180 "
       "to 180 and -90 to 90 degrees\n"},
      {"a self-intersecting polygon",
       two,
       geoJson({{{{0.0, 0.0}, {0.2, 0.2}, {0.2, 0.0}, {0.0, 0.2}}}}),
       {},
       "basin.geojson: error: feature 0 of layer basin is not a valid "
       "polygon: Self-intersection at 0.1 0.1\n"},
      {"a hole outside its polygon",
       two,
       geoJson({{box(0.0, 0.2, -0.1, 0.1), box(0.3, 0.4, 0.0, 0.05)}}),
       {},
       "basin.geojson: error: feature 0 of layer basin is not a valid "
       "polygon: Hole lies outside shell at 0.3 0\n"},
      {"no polygon",
       two,
       "{\"type\":\"FeatureCollection\",\"name\":\"basin\",\"features\":[{"
       "\"type\":\"Feature\",\"properties\":{},\"geometry\":{\"type\":"
       "\"LineString\",\"coordinates\":[[0,0],[1,1]]}}]}\n",
       {},
       "basin.geojson: error: layer `basin` holds no polygon\n"},
      {"x,y without a CRS",
       gaugeCsv({{1, "A", 200000.0, 500000.0}}, "x,y"),
       square,
       {},
       "gauges.csv:1: error: the gauges are given as x,y: name their CRS "
       "with --crs\n"},
      {"an unknown CRS",
       two,
       square,
       {"--crs", "EPSG:99999"},
       "kajiyama-batch thiessen: error: --crs EPSG:99999: not a CRS PROJ "
       "knows (proj_create: crs not found)\n"},
      {"a watershed area too large for its field",
       gaugeCsv({{1, "A", 5.0, 0.0},
                 {2, "B", 10.0, 0.0},
                 {3, "C", 15.0, 0.0},
                 {4, "D", 5.0, 10.0},
                 {5, "E", 15.0, 10.0}}),
       geoJson({{box(0.0, 20.0, -20.0, 20.0)}}),
       {"--write", "hantan.dat"},
       "hantan.dat:2:6: error: the watershed area " +
           fixed3(geodesicArea(box(0.0, 20.0, -20.0, 20.0))) +
           " km\xC2\xB2 does not fit the 10 columns of its field\n"},
      {"a station of the file without a gauge",
       two,
       square,
       {"--write", "hantan.dat"},
       "hantan.dat:38:1: error: station 3 has no gauge in gauges.csv\n"},
  };
  for (const BadCase& c : cases) {
    const TempDir dir;
    dir.write("gauges.csv", c.gauges);
    dir.write("basin.geojson", c.boundary);
    dir.write("hantan.dat", hantan);
    // Taken after the inputs are in place, so comparing with it later detects a new file as well
    // as a changed hantan.dat.
    const auto before = filesUnder(dir.path());
    std::vector<std::string> arguments = {
        "thiessen", "--stations", "gauges.csv", "--boundary", "basin.geojson",
        "--csv",    "a.csv",      "--svg",      "m.svg"};
    arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
    const ProgramResult result = runBatch(dir.path(), arguments);
    EXPECT_EQ(result.error, c.error) << c.name;
    EXPECT_EQ(result.output, "") << c.name;
    EXPECT_EQ(result.status, 1) << c.name;
    EXPECT_EQ(filesUnder(dir.path()), before) << c.name;
  }
}

// A gauge of the table without a station block in the file; a symbolic
// link given to --write, which is not written through.
TEST(ThiessenCommand, WriteRefusesAGaugeWithoutABlockAndASymbolicLink) {
  const std::string examples = KAJIYAMA_EXAMPLES;
  const std::string hantan = readFile(examples + "/hantan.dat");
  {
    const TempDir dir;
    std::string gauges = readFile(examples + "/hantan_gauges.csv");
    gauges += "6,EXTRA,127.5,38.3,\n";
    dir.write("gauges.csv", gauges);
    dir.write("hantan.dat", hantan);
    const auto before = filesUnder(dir.path());
    const ProgramResult result =
        runBatch(dir.path(),
                 {"thiessen", "--stations", "gauges.csv", "--boundary",
                  examples + "/hantan_basin.geojson", "--write", "hantan.dat"});
    EXPECT_EQ(result.error,
              "gauges.csv:7: error: station 6 has no station block in "
              "hantan.dat\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(filesUnder(dir.path()), before);
  }
  {
    const TempDir dir;
    dir.write("hantan.dat", hantan);
    // The target is relative and resolves inside the same directory, so the link works and the
    // refusal is due to its being a link. The target's bytes are compared at the end.
    ASSERT_EQ(::symlink("hantan.dat", dir.file("link.dat").c_str()), 0);
    const ProgramResult result = runBatch(
        dir.path(), {"thiessen", "--stations", examples + "/hantan_gauges.csv",
                     "--boundary", examples + "/hantan_basin.geojson",
                     "--write", "link.dat"});
    EXPECT_EQ(result.error,
              "link.dat: error: a symbolic link: not written through it\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(dir.read("hantan.dat"), hantan);
  }
}

// An output that is one of the inputs, by any name, is a usage error before
// any work; the input data file of --write is rewritten on purpose, and may
// be named by another path.
TEST(ThiessenCommand, AnOutputThatIsAnInputIsAUsageError) {
  const std::string examples = KAJIYAMA_EXAMPLES;
  struct Case {
    const char* name;
    std::vector<std::string> extra;
    std::string error;  // empty: the call succeeds
  };
  // ./basin.geojson and basin.geojson are caught as one file although the texts differ, so
  // comparing the names as strings would not do. out.txt does not exist yet, and two outputs
  // sharing it are refused too. The messages repeat each path as it was typed.
  const Case cases[] = {
      {"--csv of the gauge table",
       {"--csv", "gauges.csv"},
       "kajiyama-batch: error: the output gauges.csv is the input "
       "gauges.csv\n"},
      {"--svg of the boundary by another path",
       {"--svg", "./basin.geojson"},
       "kajiyama-batch: error: the output ./basin.geojson is the input "
       "basin.geojson\n"},
      {"--csv of the input data file that --write rewrites",
       {"--write", "hantan.dat", "--csv", "hantan.dat"},
       "kajiyama-batch: error: the output hantan.dat is the input "
       "hantan.dat\n"},
      {"--csv and --svg into one file",
       {"--csv", "out.txt", "--svg", "out.txt"},
       "kajiyama-batch: error: the outputs out.txt and out.txt are one "
       "file\n"},
      {"--write of the input data file by another path",
       {"--write", "./hantan.dat"},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    dir.write("gauges.csv", readFile(examples + "/hantan_gauges.csv"));
    dir.write("basin.geojson", readFile(examples + "/hantan_basin.geojson"));
    dir.write("hantan.dat", readFile(examples + "/hantan.dat"));
    const auto before = filesUnder(dir.path());
    std::vector<std::string> arguments = {
        "thiessen", "--stations", "gauges.csv", "--boundary", "basin.geojson"};
    arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
    const ProgramResult result = runBatch(dir.path(), arguments);
    EXPECT_EQ(result.error, c.error);
    if (!c.error.empty()) {
      EXPECT_EQ(result.output, "");
      EXPECT_EQ(result.status, 2);
      EXPECT_EQ(filesUnder(dir.path()), before);
    } else {
      EXPECT_EQ(result.status, 0);
      // The rewrite must have happened, so the listing can't equal the earlier one; the number of
      // files shows that nothing was added beside it.
      EXPECT_NE(dir.read("hantan.dat"), readFile(examples + "/hantan.dat"));
      EXPECT_EQ(filesUnder(dir.path()).size(), before.size());
    }
  }
}

}  // namespace
}  // namespace kajiyama::testing
