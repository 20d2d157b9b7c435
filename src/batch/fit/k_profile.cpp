/*
 * Renders a KProfile, the values of an objective over a range of K, as CSV and as a standalone SVG
 * chart. Both outputs pair each point with the validation value at the same index and leave a gap
 * where a value is missing. The chart first derives its x and y scales from the data, then appends
 * elements from back to front: interval, grid, axes, marker lines, curves, legend. The points must
 * be in ascending order of K, because the first and the last are taken as the ends of the x axis.
 */
#include "batch/fit/k_profile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "arithmetic/decimal_text.h"
#include "batch/outputs/svg_elements.h"
#include "batch/outputs/svg_hydrograph.h"

namespace kajiyama::batch {

namespace {

// The CSV and the chart's legend both go through this, so the same K reads alike in each. The
// largest float has 39 digits before the point, well within the buffer.
std::string kText(float k) {
  char text[64];
  std::snprintf(text, sizeof text, "%.5f", static_cast<double>(k));
  return text;
}

// A missing value becomes an empty CSV field, so the row keeps its number of columns.
std::string valueText(const std::optional<double>& value) {
  return value ? shortestText(*value) : std::string();
}

}  // namespace

std::string profileCsv(const KProfile& profile) {
  const std::string key(objectiveName(profile.objective).key);
  // The validation column exists only when there is validation, which must then hold an entry for
  // every point, as the loop indexes it by point.
  const bool validated = !profile.validation.empty();
  std::string csv = "k," + key;
  if (validated) csv += "," + key + "_validation";
  csv += '\n';
  for (std::size_t i = 0; i < profile.points.size(); ++i) {
    csv +=
        kText(profile.points[i].k) + "," + valueText(profile.points[i].value);
    if (validated) csv += "," + valueText(profile.validation[i]);
    csv += '\n';
  }
  return csv;
}

namespace {

// The plot area is 800 by 390 within the canvas; the margins hold title, legend and labels. SVG's
// y grows downwards, so TOP is the smaller number.
constexpr double WIDTH = 960.0;
constexpr double HEIGHT = 540.0;
constexpr double LEFT = 80.0;
constexpr double RIGHT = 880.0;
constexpr double TOP = 70.0;
constexpr double BOTTOM = 460.0;
// The y axis reaches no further below the largest value.
constexpr double DEPTH = 1.0;
// ln(1 + K) along x when 1 + the highest K is more than this times 1 + the
// lowest.
constexpr double LOG_SPAN = 10.0;

constexpr const char* PROFILE_COLOUR = "#1f5fa8";
constexpr const char* VALIDATION_COLOUR = "#d1495b";
constexpr const char* INTERVAL_COLOUR = "#e3eef9";
constexpr const char* BEST_COLOUR = "#2e8b57";
constexpr const char* GRID_COLOUR = "#d9d9d9";
constexpr const char* TEXT_COLOUR = "#222222";

std::string at(double value) { return svgCoordinate(value); }

struct Svg : SvgElements {
  // One polyline for each run of points without a gap.
  void polylines(
      const char* kind,
      const std::vector<std::optional<std::pair<double, double>>>& points,
      const char* colour, const char* dashes) {
    std::string run;
    // Writes the run collected so far, if any, and starts a new one. It is called at each gap and
    // once after the last point: two points, a gap and two points give two polylines.
    const auto close = [&] {
      if (!run.empty()) {
        out += std::string("<polyline class=\"") + kind + "\" points=\"" + run +
               "\" fill=\"none\" stroke=\"" + colour +
               "\" stroke-width=\"2.0\"";
        if (dashes) out += std::string(" stroke-dasharray=\"") + dashes + "\"";
        out += "/>\n";
      }
      run.clear();
    };
    for (const auto& point : points) {
      if (!point) {
        close();
        continue;
      }
      if (!run.empty()) run += ' ';
      run += at(point->first) + "," + at(point->second);
    }
    close();
  }
};

// The multiples of `step` from `low` to `high`.
std::vector<double> multiples(double low, double high, double step) {
  std::vector<double> values;
  // The slack of a billionth of a step keeps end multiples that rounding would lose: 3 * 0.1 is
  // slightly above 0.3, yet 0.3 must get its tick. Multiplying a counter avoids the error that
  // repeated addition of `step` would build up.
  for (double n = std::ceil(low / step - 1e-9); n * step <= high + step * 1e-9;
       n += 1.0) {
    values.push_back(n * step + 0.0);  // 0, not -0
    // Stops after 21 values, whatever the range and step.
    if (values.size() > 20) break;
  }
  return values;
}

}  // namespace

std::string profileSvg(const KProfile& profile) {
  Svg svg;
  svg.out +=
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
      at(WIDTH) + "\" height=\"" + at(HEIGHT) + "\" viewBox=\"0 0 " +
      at(WIDTH) + " " + at(HEIGHT) + "\" font-family=\"" + SVG_FONT_FAMILIES +
      "\" fill=\"" + TEXT_COLOUR + "\">\n";
  svg.rect(0, 0, WIDTH, HEIGHT, "#ffffff", "background");
  const ObjectiveName& name = objectiveName(profile.objective);
  svg.text(WIDTH / 2, 30, profile.title, "middle", 18.0,
           " font-weight=\"bold\"");
  // Without points only background and title are drawn; front() and back() below need at least
  // one.
  if (profile.points.empty()) {
    svg.out += "</svg>\n";
    return svg.out;
  }

  // x: K.
  const double lowest = static_cast<double>(profile.points.front().k);
  const double highest = static_cast<double>(profile.points.back().k);
  // From K 0 to 20 the test is 21 > 10 and the axis is logarithmic; from 0 to 5 it is 6 > 10 and
  // the axis stays linear. Adding 1 lets K = 0 have a place on it.
  const bool logarithmic = 1.0 + highest > LOG_SPAN * (1.0 + lowest);
  const auto along = [&](double k) { return logarithmic ? std::log1p(k) : k; };
  const double from = along(lowest);
  const double span = along(highest) - from;
  // On a logarithmic axis from 0 to 99, K = 9 falls at ln 10 / ln 100 = 0.5, so x is 480. A range
  // of a single K has no span to divide by and is put in the middle.
  const auto xOf = [&](double k) {
    return span > 0.0 ? LEFT + (RIGHT - LEFT) * (along(k) - from) / span
                      : (LEFT + RIGHT) / 2;
  };

  // y: the objective.
  double top = -HUGE_VAL;
  // The infinite starting values give way to the first value found, in either series, so both
  // curves share one scale.
  double bottom = HUGE_VAL;
  for (std::size_t i = 0; i < profile.points.size(); ++i) {
    for (const std::optional<double>& value :
         {profile.points[i].value, i < profile.validation.size()
                                       ? profile.validation[i]
                                       : std::optional<double>()}) {
      if (!value) continue;
      top = std::max(top, *value);
      bottom = std::min(bottom, *value);
    }
  }
  // With no value at all, top is still below bottom, and both become 0 so that the axis has finite
  // ends.
  if (!(top >= bottom)) top = bottom = 0.0;
  // Values of 0.9 and -5 give a bottom of -0.1, so one very poor K does not flatten the rest of
  // the curve.
  bottom = std::max(bottom, top - DEPTH);
  // The floor of 1e-12 keeps the range given to axisStep above zero when all values are equal.
  const double yStep = axisStep(std::max(top - bottom, 1e-12), 5);
  // The ends move outwards to multiples of the step: a top of 0.93 with a step of 0.2 gives 1.0.
  // The slack keeps a value already on a multiple from gaining an extra step.
  const double yTop = std::ceil(top / yStep - 1e-9) * yStep;
  // At least one step lies between the ends, so yOf never divides by zero.
  const double yBottom =
      std::min(std::floor(bottom / yStep + 1e-9) * yStep, yTop - yStep);
  const auto yOf = [&](double value) {
    // A value below the cut-off axis is drawn along its lower edge instead of running out of the
    // plot.
    const double clamped = std::clamp(value, yBottom, yTop);
    return BOTTOM - (BOTTOM - TOP) * (clamped - yBottom) / (yTop - yBottom);
  };

  // The interval within the tolerance, and the level it keeps above.
  const double intervalLeft = xOf(static_cast<double>(profile.intervalLow));
  // Drawn before grid and curves because SVG paints in document order and the filled band would
  // cover them.
  svg.rect(intervalLeft, TOP,
           xOf(static_cast<double>(profile.intervalHigh)) - intervalLeft,
           BOTTOM - TOP, INTERVAL_COLOUR, "interval");

  for (const double value : multiples(yBottom, yTop, yStep)) {
    svg.line(LEFT, yOf(value), RIGHT, yOf(value), GRID_COLOUR);
    svg.text(LEFT - 8, yOf(value) + 4, axisTickLabel(value, yStep), "end",
             11.0);
  }
  std::vector<std::pair<double, std::string>> xTicks;
  if (logarithmic) {
    // The ticks are 0, 1, 10, 100 and so on; 0 needs its own step, as ten times 0 stays 0.
    for (double k = 0.0; k <= highest; k = k == 0.0 ? 1.0 : k * 10.0) {
      if (k >= lowest) xTicks.emplace_back(k, axisTickLabel(k, 1.0));
    }
  } else if (highest > lowest) {
    const double step = axisStep(highest - lowest, 6);
    for (const double k : multiples(lowest, highest, step)) {
      xTicks.emplace_back(k, axisTickLabel(k, step));
    }
  }
  for (const auto& [k, label] : xTicks) {
    svg.line(xOf(k), TOP, xOf(k), BOTTOM, GRID_COLOUR);
    svg.text(xOf(k), BOTTOM + 18, label, "middle", 11.0);
  }
  svg.line(LEFT, BOTTOM, RIGHT, BOTTOM, TEXT_COLOUR);
  svg.line(LEFT, TOP, LEFT, BOTTOM, TEXT_COLOUR);
  svg.text((LEFT + RIGHT) / 2, BOTTOM + 40,
           logarithmic ? "K (spaced as ln(1 + K))" : "K", "middle", 13.0);
  // The label is rotated about its own anchor, (25, 265), so it turns in place.
  svg.text(LEFT - 55, (TOP + BOTTOM) / 2, name.label, "middle", 13.0,
           " transform=\"rotate(-90 " + at(LEFT - 55) + " " +
               at((TOP + BOTTOM) / 2) + ")\"");

  const double level = top - profile.tolerance;
  // A level below the axis is left out, since yOf would clamp it to the bottom edge and show it at
  // a wrong value.
  if (level >= yBottom) {
    svg.line(LEFT, yOf(level), RIGHT, yOf(level), BEST_COLOUR, 1.0, "tolerance",
             "4 3");
  }
  svg.line(xOf(static_cast<double>(profile.best)), TOP,
           xOf(static_cast<double>(profile.best)), BOTTOM, BEST_COLOUR, 1.5,
           "best");

  // Missing values are kept as empty entries, which is what makes polylines() break the curve
  // there. `checked` stays empty without validation and then draws nothing.
  std::vector<std::optional<std::pair<double, double>>> line;
  std::vector<std::optional<std::pair<double, double>>> checked;
  for (std::size_t i = 0; i < profile.points.size(); ++i) {
    const double x = xOf(static_cast<double>(profile.points[i].k));
    const std::optional<double>& value = profile.points[i].value;
    line.push_back(value ? std::optional(std::pair(x, yOf(*value)))
                         : std::nullopt);
    if (i < profile.validation.size()) {
      const std::optional<double>& other = profile.validation[i];
      checked.push_back(other ? std::optional(std::pair(x, yOf(*other)))
                              : std::nullopt);
    }
  }
  svg.polylines("profile", line, PROFILE_COLOUR, nullptr);
  svg.polylines("validation", checked, VALIDATION_COLOUR, "6 4");

  // The legend, above the plot on the right.
  std::string best = "best K = " + kText(profile.best);
  best += ", " + std::string(name.label) + " within " +
          numberText(profile.tolerance) + " for K from " +
          kText(profile.intervalLow) + " to " + kText(profile.intervalHigh);
  svg.text(LEFT, 56, best, "start", 12.0);
  svg.line(RIGHT - 250, 52, RIGHT - 225, 52, PROFILE_COLOUR, 2.0);
  svg.text(RIGHT - 220, 56, "fitted years", "start", 12.0);
  // The legend names the dashed curve only when there is one; colour and dashes must match those
  // passed to polylines() above.
  if (!profile.validation.empty()) {
    svg.line(RIGHT - 120, 52, RIGHT - 95, 52, VALIDATION_COLOUR, 2.0, nullptr,
             "6 4");
    svg.text(RIGHT - 90, 56, "validation", "start", 12.0);
  }
  svg.out += "</svg>\n";
  return svg.out;
}

}  // namespace kajiyama::batch
