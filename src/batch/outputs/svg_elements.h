// The elements the batch's pictures are drawn with, appended as text to
// one string: coordinates and lengths with one decimal (svgCoordinate),
// text made safe for XML (svgText). A `kind`, where one is given, is the
// element's class, written before its other attributes.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "batch/outputs/svg_hydrograph.h"

namespace kajiyama::batch {

struct SvgElements {
  std::string out;

  void line(double x1, double y1, double x2, double y2, const char* colour,
            double width = 1.0, const char* kind = nullptr,
            const char* dashes = nullptr) {
    out += "<line";
    appendKind(kind);
    out += " x1=\"" + svgCoordinate(x1) + "\" y1=\"" + svgCoordinate(y1) +
           "\" x2=\"" + svgCoordinate(x2) + "\" y2=\"" + svgCoordinate(y2) +
           "\" stroke=\"" + colour + "\" stroke-width=\"" +
           svgCoordinate(width) + "\"";
    if (dashes) out += std::string(" stroke-dasharray=\"") + dashes + "\"";
    out += "/>\n";
  }
  // A rectangle; a negative width or height draws nothing.
  void rect(double x, double y, double w, double h, const char* colour,
            const char* kind = nullptr) {
    out += "<rect";
    appendKind(kind);
    out += " x=\"" + svgCoordinate(x) + "\" y=\"" + svgCoordinate(y) +
           "\" width=\"" + svgCoordinate(std::max(w, 0.0)) + "\" height=\"" +
           svgCoordinate(std::max(h, 0.0)) + "\" fill=\"" + colour + "\"/>\n";
  }
  void circle(double x, double y, double r, const char* colour,
              const char* kind = nullptr) {
    out += "<circle";
    appendKind(kind);
    out += " cx=\"" + svgCoordinate(x) + "\" cy=\"" + svgCoordinate(y) +
           "\" r=\"" + svgCoordinate(r) + "\" fill=\"" + colour + "\"/>\n";
  }
  // `extra` is further attributes, written as they are after the anchor.
  void text(double x, double y, std::string_view content, const char* anchor,
            double size = 12.0, const std::string& extra = {},
            const char* kind = nullptr) {
    out += "<text";
    appendKind(kind);
    out += " x=\"" + svgCoordinate(x) + "\" y=\"" + svgCoordinate(y) +
           "\" font-size=\"" + svgCoordinate(size) + "\" text-anchor=\"" +
           anchor + "\"" + extra + ">" + svgText(content) + "</text>\n";
  }

 private:
  void appendKind(const char* kind) {
    if (kind) out += std::string(" class=\"") + kind + "\"";
  }
};

}  // namespace kajiyama::batch
