// Areas on the WGS 84 ellipsoid against the closed form of a zone between
// two parallels.
#include "batch/thiessen/geodesic_area.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace kajiyama::batch {
namespace {

// The area between the equator and latitude `lat` (degrees) over the whole
// circle of longitude, m², on the WGS 84 ellipsoid:
//   2 pi b^2 [ sin phi / (2 (1 - e^2 sin^2 phi)) + atanh(e sin phi) / (2 e) ]
double zoneArea(double lat) {
  const double a = 6378137.0;
  const double f = 1.0 / 298.257223563;
  const double b = a * (1.0 - f);
  const double e = std::sqrt(f * (2.0 - f));
  const double s = std::sin(lat * std::numbers::pi / 180.0);
  return 2.0 * std::numbers::pi * b * b *
         (s / (2.0 * (1.0 - e * e * s * s)) + std::atanh(e * s) / (2.0 * e));
}

// A lon/lat rectangle whose edges along the parallels are cut into
// geodesics short enough to follow them.
Ring rectangle(double west, double east, double south, double north) {
  Ring ring;
  const int steps = 2000;
  for (int i = 0; i <= steps; ++i) {
    ring.push_back({west + (east - west) * i / steps, south});
  }
  for (int i = 0; i <= steps; ++i) {
    ring.push_back({east - (east - west) * i / steps, north});
  }
  return ring;
}

TEST(GeodesicArea, ALonLatRectangleIsItsZoneTimesItsShareOfLongitude) {
  struct Case {
    double west, east, south, north;
  };
  for (const Case& c :
       {Case{127.0, 127.5, 37.9, 38.3}, Case{0.0, 1.0, 0.0, 1.0},
        Case{-70.0, -69.0, -45.0, -44.5}}) {
    const double expected =
        (zoneArea(c.north) - zoneArea(c.south)) * (c.east - c.west) / 360.0;
    EXPECT_NEAR(ringArea(rectangle(c.west, c.east, c.south, c.north)), expected,
                1e-6 * expected)
        << c.west << " " << c.south;
  }
}

TEST(GeodesicArea, DensifyingKeepsTheAreaAndShortensEveryEdge) {
  const Ring ring = {{127.0, 38.0}, {127.3, 38.0}, {127.2, 38.25}};
  const Ring dense = densifyRing(ring, 100.0);
  for (std::size_t i = 0; i < dense.size(); ++i) {
    EXPECT_LE(geodesicDistance(dense[i], dense[(i + 1) % dense.size()]),
              100.0 + 1e-6);
  }
  EXPECT_NEAR(ringArea(dense), ringArea(ring), 1e-9 * ringArea(ring));
}

}  // namespace
}  // namespace kajiyama::batch
