/*
 * Draws the cut cells, the watershed's outline, the gauges, a scale bar and a north arrow as one
 * SVG text. The extent of the watershed and gauges fixes a single scale, and a Frame then turns
 * metres into pixels for all that is placed on the map. SVG paints in document order, so the order
 * of the appended pieces decides what lies on top. The lists in `cells` and `gauges` are read by
 * the same index and must agree in length and order.
 */
#include "batch/thiessen/thiessen_map.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "batch/outputs/svg_hydrograph.h"

namespace kajiyama::batch {

namespace {

// Light colours that tell neighbours apart, one per slot.
constexpr const char* CELL_COLOURS[] = {
    "#fbb4ae", "#b3cde3", "#ccebc5", "#decbe4", "#fed9a6",
    "#ffffcc", "#e5d8bd", "#fddaec", "#d9d9d9", "#bcebe6"};

// `pattern` must hold exactly one conversion for a double; text beyond 63 characters is cut.
std::string format(const char* pattern, double a) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, a);
  return text;
}

// West and north are the drawing's top left corner. SVG's y grows downwards, so py subtracts from
// north while px subtracts west: at 0.05 pixels per metre, a point 1000 m south of the top lies 50
// pixels below the margin.
struct Frame {
  double west = 0.0;
  double north = 0.0;
  double scale = 1.0;  // pixels per metre
  double px(double x) const { return MAP_MARGIN_PIXELS + (x - west) * scale; }
  double py(double y) const { return MAP_MARGIN_PIXELS + (north - y) * scale; }
};

// All rings go into one path, each as its own closed run: a triangle gives M, L, L, Z. That lets
// the even-odd fill of the callers leave holes open, and Z draws the edge back to the first
// vertex.
std::string pathOf(const Frame& frame,
                   const std::vector<PlanePolygon>& polygons) {
  std::string d;
  for (const PlanePolygon& polygon : polygons) {
    for (const PlaneRing& ring : polygon) {
      for (std::size_t i = 0; i < ring.size(); ++i) {
        d += i == 0 ? "M" : "L";
        d += format("%.1f", frame.px(ring[i].x)) + " " +
             format("%.1f", frame.py(ring[i].y));
      }
      d += "Z";
    }
  }
  return d;
}

}  // namespace

// The longest length of the form 1, 2 or 5 times a power of ten that fits in a quarter of the
// extent. For 30000 m, a quarter is 7500 and the power 1000; 5000 fits and 10000 does not, so the
// bar is 5000 m. The extent must be above zero for the logarithm.
double scaleBarMetres(double extentMetres) {
  const double most = extentMetres / 4.0;
  double power = std::pow(10.0, std::floor(std::log10(most)));
  double best = power;
  for (const double step : {1.0, 2.0, 5.0, 10.0}) {
    if (step * power <= most) best = step * power;
  }
  return best;
}

std::string thiessenMapSvg(const ThiessenCells& cells,
                           const std::vector<MapGauge>& gauges) {
  // The limits start inside out, so the first point taken sets all four.
  double west = std::numeric_limits<double>::max();
  double east = -west;
  double south = west;
  double north = -west;
  const auto take = [&](PlanePoint point) {
    west = std::min(west, point.x);
    east = std::max(east, point.x);
    south = std::min(south, point.y);
    north = std::max(north, point.y);
  };
  for (const PlanePolygon& polygon : cells.watershed) {
    for (const PlanePoint& point : polygon.front()) take(point);
  }
  // Gauges may stand outside the watershed, so they widen the extent too.
  for (const PlanePoint& point : cells.gauges) take(point);
  // At least 1 m each way, so that a lone point does not make the scale divide by zero.
  const double width = std::max(east - west, 1.0);
  const double height = std::max(north - south, 1.0);
  Frame frame{west, north, MAP_DRAWING_PIXELS / std::max(width, height)};
  // The extra 160 pixels on the right hold the north arrow and labels near the edge; the 40 below
  // hold the scale bar.
  const double svgWidth = width * frame.scale + 2 * MAP_MARGIN_PIXELS + 160;
  const double svgHeight = height * frame.scale + 2 * MAP_MARGIN_PIXELS + 40;

  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                    format("%.0f", svgWidth) + "\" height=\"" +
                    format("%.0f", svgHeight) + "\" viewBox=\"0 0 " +
                    format("%.0f", svgWidth) + " " + format("%.0f", svgHeight) +
                    "\" font-family=\"sans-serif\" font-size=\"13\">\n"
                    "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  svg += "<text x=\"" + format("%.0f", MAP_MARGIN_PIXELS) +
         "\" y=\"30\" font-size=\"16\">Thiessen areas: " +
         std::to_string(gauges.size()) + " gauges, watershed " +
         format("%.3f", cells.watershedKm2) + " km\xC2\xB2</text>\n";
  for (std::size_t g = 0; g < gauges.size(); ++g) {
    // A gauge without any part of the watershed gets no path, but its dot and area are still drawn
    // below.
    if (cells.cells[g].empty()) continue;
    const int slot = gauges[g].slot;
    // Slot 1 takes the first colour and slot 10 the last. Slots must start at 1, or the index
    // would be negative.
    svg += "<path class=\"cell\" id=\"cell-" + std::to_string(slot) +
           "\" fill=\"" + CELL_COLOURS[(slot - 1) % 10] +
           "\" fill-rule=\"evenodd\" stroke=\"#888888\" stroke-width=\"0.8\" "
           "d=\"" +
           pathOf(frame, cells.cells[g]) + "\"/>\n";
  }
  // Drawn after the cells, so the outline covers their thin borders, and without a fill, so their
  // colours stay visible.
  svg +=
      "<path class=\"watershed\" fill=\"none\" stroke=\"#222222\" "
      "stroke-width=\"2\" fill-rule=\"evenodd\" d=\"" +
      pathOf(frame, cells.watershed) + "\"/>\n";
  for (std::size_t g = 0; g < gauges.size(); ++g) {
    const double x = frame.px(cells.gauges[g].x);
    const double y = frame.py(cells.gauges[g].y);
    svg += "<circle class=\"gauge\" cx=\"" + format("%.1f", x) + "\" cy=\"" +
           format("%.1f", y) + "\" r=\"4\" fill=\"#c00000\"/>\n";
    svg += "<text x=\"" + format("%.1f", x + 7) + "\" y=\"" +
           format("%.1f", y - 6) + "\">" + svgText(gauges[g].name) + " " +
           format("%.1f", cells.cellKm2[g]) + " km\xC2\xB2</text>\n";
  }
  // The scale bar under the drawing's lower left corner.
  const double bar = scaleBarMetres(width);
  const double barLeft = MAP_MARGIN_PIXELS;
  const double barY = height * frame.scale + MAP_MARGIN_PIXELS + 25;
  // The bar uses the map's own scale, so its length can be compared directly with the drawing. As
  // its metres come from the width, it spans at most a quarter of it.
  const double barRight = barLeft + bar * frame.scale;
  svg += "<g class=\"scale-bar\"><line x1=\"" + format("%.1f", barLeft) +
         "\" y1=\"" + format("%.1f", barY) + "\" x2=\"" +
         format("%.1f", barRight) + "\" y2=\"" + format("%.1f", barY) +
         "\" stroke=\"#000000\" stroke-width=\"3\"/><text x=\"" +
         format("%.1f", barRight + 8) + "\" y=\"" + format("%.1f", barY + 5) +
         "\">" + format("%g", bar / 1000.0) + " km</text></g>\n";
  // The north arrow right of the drawing.
  const double arrowX = width * frame.scale + MAP_MARGIN_PIXELS + 80;
  const double arrowY = MAP_MARGIN_PIXELS + 10;
  // Four corners: the tip, the right foot, a notch 10 pixels above the feet, and the left foot.
  // The tip has the smallest y, so it points up the page.
  svg += "<g class=\"north-arrow\"><path d=\"M" + format("%.1f", arrowX) + " " +
         format("%.1f", arrowY) + "L" + format("%.1f", arrowX + 10) + " " +
         format("%.1f", arrowY + 40) + "L" + format("%.1f", arrowX) + " " +
         format("%.1f", arrowY + 30) + "L" + format("%.1f", arrowX - 10) + " " +
         format("%.1f", arrowY + 40) + "Z\" fill=\"#000000\"/><text x=\"" +
         format("%.1f", arrowX - 5) + "\" y=\"" + format("%.1f", arrowY - 6) +
         "\" font-size=\"16\">N</text></g>\n";
  svg += "</svg>\n";
  return svg;
}

}  // namespace kajiyama::batch
