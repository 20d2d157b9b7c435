/*
 * Pairs computed with observed months and draws the comparison as SVG text. evaluationSvg opens
 * the document and then lets each draw function append to the same Svg buffer, so the order of
 * calls is also the order of painting. The three plots take their scales from the compared months
 * and are skipped when there are none, while the legend and the measures are drawn either way.
 * Within a plot a flow becomes a share of its axis, and the share a coordinate inside a fixed
 * Panel.
 */
#include "batch/fit/evaluation_svg.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>

#include "batch/fit/calibration.h"
#include "batch/fit/flow_report.h"
#include "batch/inputs/csv_table.h"
#include "batch/outputs/svg_elements.h"
#include "batch/outputs/svg_hydrograph.h"

namespace kajiyama::batch {

namespace {

constexpr double WIDTH = 960.0;
constexpr double HEIGHT = 720.0;

// A plot's rectangle in picture units. With y growing downward, bottom is the larger number, so a
// flow is placed by subtracting from bottom.
struct Panel {
  double left, top, right, bottom;
  double width() const { return right - left; }
  double height() const { return bottom - top; }
};
constexpr Panel SCATTER{80.0, 70.0, 380.0, 370.0};
constexpr Panel DURATION{520.0, 70.0, 880.0, 370.0};
constexpr Panel REGIME{80.0, 450.0, 460.0, 650.0};
constexpr double MEASURES_LEFT = 540.0;
constexpr double MEASURES_TOP = 470.0;
constexpr double MEASURES_LINE = 17.0;

constexpr const char* OBSERVED_COLOUR = "#d1495b";
constexpr const char* COMPUTED_COLOUR = "#1f5fa8";
constexpr const char* GRID_COLOUR = "#d9d9d9";
constexpr const char* TEXT_COLOUR = "#222222";

std::string at(double value) { return svgCoordinate(value); }

// A linear axis from 0: its step and its top counted in steps, so that a
// top beyond the largest double still places every value.
struct LinearAxis {
  double step = 1.0;
  double steps = 1.0;
  // For a largest value of 37 and a step of 10, steps is ceil(3.7) = 4 and the top is 40, so
  // share(20) is 20 / 10 / 4 = 0.5. At least one step is kept, because a largest value of 0 would
  // otherwise leave share dividing by 0.
  explicit LinearAxis(double largest) {
    step = axisStep(largest, 5);
    steps = std::max(1.0, std::ceil(largest / step));
  }
  // 0 at the axis's start, 1 at its top.
  double share(double value) const { return value / step / steps; }
};

struct Svg : SvgElements {
  // An empty list writes no element at all, so a series with nothing to draw leaves no trace in
  // the picture.
  void polyline(const char* kind,
                const std::vector<std::pair<double, double>>& points,
                const char* colour) {
    if (points.empty()) return;
    out += std::string("<polyline class=\"") + kind +
           "\" fill=\"none\" stroke=\"" + colour +
           "\" stroke-width=\"1.5\" points=\"";
    for (std::size_t i = 0; i < points.size(); ++i) {
      out += (i ? " " : "") + at(points[i].first) + "," + at(points[i].second);
    }
    out += "\"/>\n";
  }
  void frame(const Panel& panel) {
    line(panel.left, panel.top, panel.right, panel.top, TEXT_COLOUR);
    line(panel.left, panel.bottom, panel.right, panel.bottom, TEXT_COLOUR);
    line(panel.left, panel.top, panel.left, panel.bottom, TEXT_COLOUR);
    line(panel.right, panel.top, panel.right, panel.bottom, TEXT_COLOUR);
  }
  // A vertical axis title, turned to read upward.
  void sideTitle(double x, double y, std::string_view content) {
    // The turn is made about the same (x, y) the text is anchored at, so the title stays centred
    // on that point.
    text(x, y, content, "middle", 12.0,
         " transform=\"rotate(-90 " + at(x) + " " + at(y) + ")\"");
  }
};

// The ticks of a linear axis from 0, as (share of the axis, label).
std::vector<std::pair<double, std::string>> linearTicks(
    const LinearAxis& axis) {
  std::vector<std::pair<double, std::string>> found;
  // Both ends are included, so an axis of 4 steps gets 5 ticks.
  for (double k = 0.0; k <= axis.steps; k += 1.0) {
    const double value = k * axis.step;
    // The topmost tick may lie beyond the largest double even though its share is finite. It has
    // no number to show, so the list ends before it.
    if (!std::isfinite(value)) break;
    found.emplace_back(k / axis.steps, axisTickLabel(value, axis.step));
  }
  return found;
}

// "10^k" as text, with the exponent in superscript digits: 10⁻², 10³.
std::string powerOfTen(int exponent) {
  static const char* const DIGITS[] = {
      "\xE2\x81\xB0", "\xC2\xB9",     "\xC2\xB2",     "\xC2\xB3",
      "\xE2\x81\xB4", "\xE2\x81\xB5", "\xE2\x81\xB6", "\xE2\x81\xB7",
      "\xE2\x81\xB8", "\xE2\x81\xB9"};
  std::string text = "10";
  if (exponent < 0) text += "\xE2\x81\xBB";  // superscript minus
  // The sign is already written, so abs leaves digits alone and the table index stays within 0 to
  // 9. For -12 the text is "10", the minus, then the entries for 1 and 2.
  const std::string digits = std::to_string(std::abs(exponent));
  for (const char digit : digits) text += DIGITS[digit - '0'];
  return text;
}

// One axis, sized by the largest flow of either series, serves both directions; only so is the
// corner-to-corner line the 1:1 line. With a top of 40, a month observed at 20 and computed at 30
// lands at x = 80 + 300 * 0.5 = 230 and y = 370 - 300 * 0.75 = 145.
void drawScatter(Svg& svg, const std::vector<ComparedMonth>& months) {
  double largest = 0.0;
  for (const ComparedMonth& m : months) {
    largest = std::max({largest, m.observed, m.computed});
  }
  const LinearAxis axis(largest);
  const auto xOf = [&](double q) {
    return SCATTER.left + SCATTER.width() * axis.share(q);
  };
  const auto yOf = [&](double q) {
    return SCATTER.bottom - SCATTER.height() * axis.share(q);
  };
  // The grid goes down first so that the 1:1 line, the points and the frame are painted over it.
  for (const auto& [share, label] : linearTicks(axis)) {
    const double x = SCATTER.left + SCATTER.width() * share;
    const double y = SCATTER.bottom - SCATTER.height() * share;
    svg.line(x, SCATTER.top, x, SCATTER.bottom, GRID_COLOUR, 0.5);
    svg.line(SCATTER.left, y, SCATTER.right, y, GRID_COLOUR, 0.5);
    svg.text(x, SCATTER.bottom + 16, label, "middle", 11.0, {},
             "scatter-x-tick");
    svg.text(SCATTER.left - 6, y + 4, label, "end", 11.0, {}, "scatter-y-tick");
  }
  svg.line(SCATTER.left, SCATTER.bottom, SCATTER.right, SCATTER.top,
           TEXT_COLOUR, 1.0, "one-to-one");
  for (const ComparedMonth& m : months) {
    // A computed flow below 0 is drawn on the bottom edge instead of below the panel.
    svg.circle(xOf(m.observed), yOf(std::max(0.0, m.computed)), 2.5,
               COMPUTED_COLOUR, "pair");
  }
  svg.frame(SCATTER);
  svg.text((SCATTER.left + SCATTER.right) / 2, SCATTER.top - 10,
           "computed against observed, with the 1:1 line", "middle", 13.0);
  svg.text((SCATTER.left + SCATTER.right) / 2, SCATTER.bottom + 36,
           "observed discharge (m\xC2\xB3/s)", "middle");
  svg.sideTitle(30, (SCATTER.top + SCATTER.bottom) / 2,
                "computed discharge (m\xC2\xB3/s)");
}

// Draws both series against one logarithmic scale. The frame, titles and percent ticks need no
// flows and come first, so they are there even when no curve can be drawn.
void drawDuration(Svg& svg, const std::vector<ComparedMonth>& months) {
  std::vector<double> observed, computed;
  for (const ComparedMonth& m : months) {
    observed.push_back(m.observed);
    computed.push_back(m.computed);
  }
  // A smallest of 0 means none found yet, which cannot be confused with a flow because only flows
  // above 0 are taken.
  double smallest = 0.0, largest = 0.0;
  for (const double q : observed) {
    if (q > 0.0 && (smallest == 0.0 || q < smallest)) smallest = q;
    largest = std::max(largest, q);
  }
  for (const double q : computed) {
    if (q > 0.0 && (smallest == 0.0 || q < smallest)) smallest = q;
    largest = std::max(largest, q);
  }
  svg.frame(DURATION);
  svg.text((DURATION.left + DURATION.right) / 2, DURATION.top - 10,
           "flow duration curves", "middle", 13.0);
  svg.text((DURATION.left + DURATION.right) / 2, DURATION.bottom + 36,
           "exceedance probability (%)", "middle");
  svg.sideTitle(DURATION.left - 50, (DURATION.top + DURATION.bottom) / 2,
                "discharge (m\xC2\xB3/s), log scale");
  for (int percent = 0; percent <= 100; percent += 20) {
    const double x = DURATION.left + DURATION.width() * percent / 100.0;
    svg.line(x, DURATION.top, x, DURATION.bottom, GRID_COLOUR, 0.5);
    svg.text(x, DURATION.bottom + 16, std::to_string(percent), "middle", 11.0,
             {}, "duration-x-tick");
  }
  // Past this point smallest is above 0 too. Without the return, log10 of 0 would give minus
  // infinity, which has no int value.
  if (!(largest > 0.0)) return;  // no flow above 0 to draw

  // Flows from 0.3 to 250 have logarithms of about -0.52 and 2.40, so the axis runs from -1 to 3,
  // four decades.
  const int low = static_cast<int>(std::floor(std::log10(smallest)));
  int high = static_cast<int>(std::ceil(std::log10(largest)));
  // When every flow above 0 is exactly 10, floor and ceil both give 1. Raising high to 2 keeps
  // decades from being 0, by which yOf divides.
  if (high <= low) high = low + 1;
  const double decades = high - low;
  // Takes flows above 0 only. On an axis from -1 to 3 a flow of 10 is (1 + 1) / 4 = 0.5 of the way
  // up, at y = 370 - 150 = 220.
  const auto yOf = [&](double q) {
    return DURATION.bottom -
           DURATION.height() * (std::log10(q) - low) / decades;
  };
  // A tick at every power of ten, or at every second, fifth, ... so that
  // at most eight are labelled.
  const int every = std::max(1, (high - low + 7) / 8);
  for (int exponent = low; exponent <= high; ++exponent) {
    const double y =
        DURATION.bottom - DURATION.height() * (exponent - low) / decades;
    // Ticks are counted from low, so the lowest power is always labelled but the highest may not
    // be: from -3 to 8 every is 2, and the labels run -3, -1, ... 7.
    if ((exponent - low) % every != 0) continue;
    svg.line(DURATION.left, y, DURATION.right, y, GRID_COLOUR, 0.5);
    svg.text(DURATION.left - 6, y + 4, powerOfTen(exponent), "end", 11.0, {},
             "duration-y-tick");
  }
  // flows is taken by value, so sorting leaves the caller's series in month order.
  const auto curve = [&](std::vector<double> flows, const char* kind,
                         const char* colour) {
    std::sort(flows.begin(), flows.end(), std::greater<>());
    const double n = static_cast<double>(flows.size());
    std::vector<std::pair<double, double>> points;
    for (std::size_t i = 0; i < flows.size(); ++i) {
      // Flows of 0 are skipped only after ranking and still count in n, so leaving them out does
      // not shift the others. Flows 8, 4, 2, 0 give points at 1/5, 2/5 and 3/5, the first at x =
      // 520 + 360 * 0.2 = 592.
      if (!(flows[i] > 0.0)) continue;
      const double p = static_cast<double>(i + 1) / (n + 1.0);
      points.emplace_back(DURATION.left + DURATION.width() * p, yOf(flows[i]));
    }
    svg.polyline(kind, points, colour);
  };
  curve(observed, "duration-observed", OBSERVED_COLOUR);
  curve(computed, "duration-computed", COMPUTED_COLOUR);
}

// Averages each calendar month over the years compared, then draws both series of means on one
// linear axis.
void drawRegime(Svg& svg, const std::vector<ComparedMonth>& months) {
  std::array<double, MONTHS> observedSum{}, computedSum{};
  std::array<int, MONTHS> count{};
  for (const ComparedMonth& m : months) {
    const auto index = static_cast<std::size_t>(m.month - 1);
    observedSum[index] += m.observed;
    computedSum[index] += m.computed;
    ++count[index];
  }
  // An empty entry marks a calendar month without any compared month. It gets no point, and the
  // line runs straight on between its neighbours.
  std::array<std::optional<double>, MONTHS> observedMean, computedMean;
  double largest = 0.0;
  for (std::size_t i = 0; i < MONTHS; ++i) {
    if (count[i] == 0) continue;
    // Each month's mean from sums of flows scaled to at most 1, so that it
    // stays finite for flows near the largest double.
    observedMean[i] = observedSum[i] / count[i];
    computedMean[i] = computedSum[i] / count[i];
    // Taken when a sum went beyond the largest double. Each flow is divided by the count before it
    // is added: two flows of 1.5e308 enter as 0.75e308 each and give the mean 1.5e308.
    if (!std::isfinite(*observedMean[i]) || !std::isfinite(*computedMean[i])) {
      double o = 0.0, c = 0.0;
      for (const ComparedMonth& m : months) {
        if (static_cast<std::size_t>(m.month - 1) != i) continue;
        o += m.observed / count[i];
        c += m.computed / count[i];
      }
      observedMean[i] = o;
      computedMean[i] = c;
    }
    largest = std::max({largest, *observedMean[i], *computedMean[i]});
  }
  const LinearAxis axis(largest);
  // Each month has a slot of 380 / 12, about 31.7 units, and its point sits half a slot in, so
  // January is at about x = 95.8.
  const double slot = REGIME.width() / MONTHS;
  const auto xOf = [&](std::size_t index) {
    return REGIME.left + slot * (static_cast<double>(index) + 0.5);
  };
  const auto yOf = [&](double q) {
    return REGIME.bottom - REGIME.height() * axis.share(std::max(0.0, q));
  };
  for (const auto& [share, label] : linearTicks(axis)) {
    const double y = REGIME.bottom - REGIME.height() * share;
    svg.line(REGIME.left, y, REGIME.right, y, GRID_COLOUR, 0.5);
    svg.text(REGIME.left - 6, y + 4, label, "end", 11.0, {}, "regime-y-tick");
  }
  for (std::size_t i = 0; i < MONTHS; ++i) {
    svg.text(xOf(i), REGIME.bottom + 16, std::to_string(i + 1), "middle", 11.0,
             {}, "regime-x-tick");
  }
  // The same points serve the line and the circles. The circles also make a lone month visible,
  // since a line through one point has no length.
  const auto series =
      [&](const std::array<std::optional<double>, MONTHS>& means,
          const char* kind, const char* colour) {
        std::vector<std::pair<double, double>> points;
        for (std::size_t i = 0; i < MONTHS; ++i) {
          if (means[i]) points.emplace_back(xOf(i), yOf(*means[i]));
        }
        svg.polyline(kind, points, colour);
        const std::string point = std::string(kind) + "-point";
        for (const auto& [x, y] : points) {
          svg.circle(x, y, 3.0, colour, point.c_str());
        }
      };
  series(observedMean, "regime-observed", OBSERVED_COLOUR);
  series(computedMean, "regime-computed", COMPUTED_COLOUR);
  svg.frame(REGIME);
  svg.text((REGIME.left + REGIME.right) / 2, REGIME.top - 10,
           "mean monthly regime of the compared months", "middle", 13.0);
  svg.text((REGIME.left + REGIME.right) / 2, REGIME.bottom + 36, "month",
           "middle");
  svg.sideTitle(30, (REGIME.top + REGIME.bottom) / 2,
                "mean discharge (m\xC2\xB3/s)");
}

// One key at the foot of the picture serves the duration and regime curves, which share the two
// colours. Its baseline at y = 706 lies below the regime plot's axis title at 686.
void drawLegend(Svg& svg) {
  const double y = HEIGHT - 14;
  double x = REGIME.left;
  svg.line(x, y - 4, x + 16, y - 4, OBSERVED_COLOUR, 2.0);
  svg.text(x + 22, y, "observed", "start", 11.0);
  x += 100;
  svg.line(x, y - 4, x + 16, y - 4, COMPUTED_COLOUR, 2.0);
  svg.text(x + 22, y, "computed", "start", 11.0);
}

// Splits the text of the measures into lines, adds the notes after them, and writes each line as
// its own text element, because SVG text does not break at a newline.
void drawMeasures(Svg& svg, const EvaluationFigure& figure) {
  std::vector<std::string> lines;
  const std::string text = metricsText(figure.metrics);
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    std::string line = text.substr(start, end - start);
    // Drops the first two characters of the line. The min keeps substr from throwing on a line
    // shorter than that.
    lines.push_back(line.substr(std::min<std::size_t>(2, line.size())));
    // Steps over the newline. The one that closes the last line brings start to text.size(), which
    // ends the loop.
    start = end + 1;
  }
  for (const std::string& note : figure.notes) lines.push_back(note);
  double y = MEASURES_TOP;
  for (const std::string& line : lines) {
    // xml:space keeps runs of blanks that would otherwise collapse to one, and the fixed-width
    // font lets padded columns line up.
    svg.text(MEASURES_LEFT, y, line, "start", 11.0,
             " font-family=\"'DejaVu Sans Mono', monospace\" "
             "xml:space=\"preserve\"",
             "measure");
    y += MEASURES_LINE;
  }
}

}  // namespace

// observedByRow answers for the computed months in one run of rows, MONTHS to a year. Row 14 is
// therefore month 14 % 12 + 1 = 3 of computed[1]. Rows without an observed flow are left out, so
// the result can be shorter than the computed series, or empty.
std::vector<ComparedMonth> comparedMonths(
    const std::vector<DischargeYear>& computed,
    const std::vector<ObservedMonth>& observed) {
  const std::vector<std::optional<double>> byRow =
      observedByRow(computed, observed);
  std::vector<ComparedMonth> months;
  for (std::size_t i = 0; i < byRow.size(); ++i) {
    if (!byRow[i]) continue;
    months.push_back(
        {static_cast<int>(i % MONTHS) + 1, *byRow[i],
         static_cast<double>(computed[i / MONTHS].discharge[i % MONTHS])});
  }
  return months;
}

std::string evaluationSvg(const EvaluationFigure& figure) {
  Svg svg;
  // The fill on the root element is inherited by elements that set none, which is why polyline has
  // to ask for fill none itself.
  svg.out +=
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
      at(WIDTH) + "\" height=\"" + at(HEIGHT) + "\" viewBox=\"0 0 " +
      at(WIDTH) + " " + at(HEIGHT) + "\" font-family=\"" + SVG_FONT_FAMILIES +
      "\" fill=\"" + TEXT_COLOUR + "\">\n";
  // The white background must be the first element drawn, or it would cover the plots.
  svg.out += "<rect x=\"0.0\" y=\"0.0\" width=\"" + at(WIDTH) + "\" height=\"" +
             at(HEIGHT) + "\" fill=\"#ffffff\"/>\n";
  svg.text(WIDTH / 2, 30, figure.title, "middle", 18.0,
           " font-weight=\"bold\"");
  if (!figure.months.empty()) {
    drawScatter(svg, figure.months);
    drawDuration(svg, figure.months);
    drawRegime(svg, figure.months);
  }
  drawLegend(svg);
  drawMeasures(svg, figure);
  svg.out += "</svg>\n";
  return svg.out;
}

}  // namespace kajiyama::batch
