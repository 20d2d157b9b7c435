// The hydrograph of a run as an SVG picture: the monthly discharge over all
// years with the area rainfall as bars hanging from the top axis, and
// beneath it the mean monthly regime (twelve bars of mean discharge, each
// with its value in m³/s above it and the month's mean volume, 10⁶ m³,
// beneath the month). Text is UTF-8 with a list of fonts that hold
// Hangul; every character XML 1.0 has no place for (a C0 control other
// than TAB, LF and CR, U+FFFE, U+FFFF, a byte of no UTF-8 character) is
// written as U+FFFD, so a name of any bytes leaves the picture well-formed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/results/watershed_result.h"

namespace kajiyama::batch {

inline constexpr const char* SVG_FONT_FAMILIES =
    "'DejaVu Sans', 'Noto Sans CJK KR', 'Malgun Gothic', NanumGothicCoding, "
    "sans-serif";

struct HydrographOptions {
  // Observed monthly discharge, m³/s, drawn over the computed one: element
  // 12 × (y - 1) + (m - 1) is month m of year row y; empty where no flow
  // was observed. Shorter than the run's months, or empty, is fine.
  std::vector<std::optional<double>> observed;
  std::string observedLabel = "observed";
};

// Text for an SVG's text content or attribute value, as XML 1.0 takes it:
// & < > " ' and CR as references, and every character XML 1.0 has no place
// for (a C0 control other than TAB, LF and CR; U+FFFE; U+FFFF; a byte of no
// well-formed UTF-8 sequence) as U+FFFD.
std::string svgText(std::string_view text);

// A coordinate of the picture with one decimal: "80.0", "-3.5".
std::string svgCoordinate(double value);

// A step of 1, 2 or 5 times a power of ten that cuts [0, top] into at most
// `parts` pieces; `top` itself where that power of ten is below the
// smallest double (a top of a few subnormals), so the step is never 0.
double axisStep(double top, int parts);

// The ticks 0, step, 2 step, ... of an axis up to `top` (>= 0), the last
// at most half a step above it: one tick for a top of 0. `step` comes from
// axisStep(top, parts), so there are at most parts + 1 of them, however
// close `top` is to the largest double.
std::vector<double> axisTicks(double top, double step);

// A tick's value with as many decimals as its step needs; every digit of
// it, however large the value.
std::string axisTickLabel(double value, double step);

// The picture of a complete run (`result.complete`); a run without years
// gives a picture with its title only.
std::string hydrographSvg(const WatershedResult& result,
                          const HydrographOptions& options = {});

}  // namespace kajiyama::batch
