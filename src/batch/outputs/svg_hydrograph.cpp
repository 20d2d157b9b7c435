/*
 * Draws a watershed's result as one standalone SVG text: a monthly hydrograph, with rain hanging
 * from the top edge, discharge rising from the bottom and observed flows where given, and below it
 * the mean monthly regime. hydrographSvg first finds the largest values, derives axis steps and
 * scales from them and then appends elements in painting order, later ones covering earlier ones.
 * Single elements go through SvgElements, while the long monthly series are written straight into
 * its buffer. Without any year the picture ends after its title.
 */
#include "batch/outputs/svg_hydrograph.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "batch/outputs/csv_writer.h"
#include "batch/outputs/number_text.h"
#include "batch/outputs/svg_elements.h"
#include "encoding/euc_kr.h"

namespace kajiyama::batch {

namespace {

constexpr double WIDTH = 960.0;
constexpr double HEIGHT = 720.0;
// Both panels share these edges; the 80 units outside them on either side hold the tick labels and
// the turned axis titles.
constexpr double LEFT = 80.0;
constexpr double RIGHT = 880.0;
// The hydrograph panel.
constexpr double TOP = 70.0;
// Below this edge come the year ticks, their labels at +20 and the axis title at +38, then the
// regime panel's heading at 460. Moving either panel means checking that these still fit between
// them.
constexpr double BOTTOM = 400.0;
// The regime panel.
constexpr double REGIME_TOP = 480.0;
constexpr double REGIME_BOTTOM = 660.0;

constexpr const char* DISCHARGE_COLOUR = "#1f5fa8";
constexpr const char* RAIN_COLOUR = "#7fb8e6";
constexpr const char* OBSERVED_COLOUR = "#d1495b";
constexpr const char* REGIME_COLOUR = "#2e8b57";
constexpr const char* GRID_COLOUR = "#d9d9d9";
constexpr const char* TEXT_COLOUR = "#222222";

// A coordinate or a length, to a tenth of a pixel, as svgCoordinate
// gives it.
void appendSvgCoordinate(std::string& out, double value) {
  appendFixed(out, value, 1);
}

using Svg = SvgElements;

}  // namespace

std::string svgCoordinate(double value) {
  std::string text;
  appendSvgCoordinate(text, value);
  return text;
}

double axisStep(double top, int parts) {
  // Written as a negation so that NaN takes this way out as well as 0 and negative tops.
  if (!(top > 0.0)) return 1.0;
  const double rough = top / parts;
  // The step is the first of 1, 2, 5 or 10 times this power to reach top / parts. A top of 37 in 5
  // parts gives 7.4, power 1 and step 10; a top of 12 gives 2.4 and step 5.
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  // For the tiniest tops the power underflows to 0. The top itself is then the step, which keeps
  // it above zero for the divisions that follow.
  if (!(power > 0.0)) return top;
  for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
    if (factor * power >= rough) return factor * power;
  }
  // Reached only when rounding in log10 or pow leaves ten times the power just short of the wanted
  // step.
  return 10.0 * power;
}

std::vector<double> axisTicks(double top, double step) {
  // Rounded to the nearest step, plus one for the tick at 0. Top 37 with step 10 gives 5 ticks up
  // to 40, top 32 gives 4 up to 30. A last tick above the top still lies in the panel, since the
  // scales extend to a whole step.
  const double count = std::floor(top / step + 0.5) + 1.0;
  std::vector<double> values;
  double value = 0.0;
  for (int k = 0; k < static_cast<int>(count); ++k) {
    values.push_back(value);
    // Adding up leaves small errors for steps such as 0.1; the rounding in axisTickLabel hides
    // them.
    value += step;
  }
  return values;
}

std::string axisTickLabel(double value, double step) {
  // Just enough decimals to tell neighbouring ticks apart: step 0.2 has -log10 of about 0.7 and
  // gets one, step 0.05 about 1.3 and gets two.
  const int decimals =
      step >= 1.0 ? 0 : static_cast<int>(std::ceil(-std::log10(step)));
  std::string text;
  appendFixed(text, value, decimals);
  return text;
}

std::string svgText(std::string_view text) {
  constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";
  // Repaired first, so the loop can go byte by byte: in valid UTF-8 the bytes of a longer
  // character are all 0x80 or above and are never taken for markup.
  const std::string valid = encoding::validUtf8(text);
  std::string out;
  out.reserve(valid.size());
  for (std::size_t at = 0; at < valid.size(); ++at) {
    const char c = valid[at];
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      case '\r':
        out += "&#13;";  // kept: a parser reads a CR itself as LF
        break;
      default:
        // XML 1.0 has no way to write these control characters, not even as a reference, so they
        // are replaced and not escaped.
        if (byte < 0x20 && c != '\t' && c != '\n') {
          out += REPLACEMENT;
        } else if (byte == 0xEF && valid.compare(at, 2, "\xEF\xBF") == 0 &&
                   at + 2 < valid.size() &&
                   (valid[at + 2] == '\xBE' || valid[at + 2] == '\xBF')) {
          out += REPLACEMENT;  // U+FFFE, U+FFFF
          // The character has three bytes; the loop's own step passes the first.
          at += 2;
        } else {
          out += c;
        }
    }
  }
  return out;
}

std::string hydrographSvg(const WatershedResult& result,
                          const HydrographOptions& options) {
  Svg svg;
  // About the bytes of the largest hydrographs: 30 years of monthly bars
  // and points.
  svg.out.reserve(40000);
  // The fill set on the root element is inherited, so texts need no colour of their own.
  svg.out +=
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
      svgCoordinate(WIDTH) + "\" height=\"" + svgCoordinate(HEIGHT) +
      "\" viewBox=\"0 0 " + svgCoordinate(WIDTH) + " " + svgCoordinate(HEIGHT) +
      "\" font-family=\"" + SVG_FONT_FAMILIES + "\" fill=\"" + TEXT_COLOUR +
      "\">\n";
  // The background has to come first, or it would cover the drawing.
  svg.rect(0, 0, WIDTH, HEIGHT, "#ffffff");

  std::string title = result.name.empty() ? "watershed" : result.name;
  title += " — " + shortestFloat(result.area) + " km²";
  if (result.complete) title += ", K = " + shortestFloat(result.coefficient);
  svg.text(WIDTH / 2, 30, title, "middle", 18.0, " font-weight=\"bold\"");

  const std::size_t months = result.years.size() * MONTHS;
  // Leaves before the scales are made, as the width of a month's slot is a division by this count.
  if (months == 0) {
    svg.out += "</svg>\n";
    return svg.out;
  }

  // Scales: the discharge takes the lower 60 % of the panel at most, the
  // rain bars the upper 35 %.
  double maxDischarge = 0.0, maxRain = 0.0;
  for (const RunoffYear& year : result.years) {
    for (int m = 0; m < MONTHS; ++m) {
      // std::max keeps its first argument when the second is NaN, so a NaN in the series does not
      // become the maximum.
      maxDischarge = std::max(
          maxDischarge,
          static_cast<double>(year.discharge[static_cast<std::size_t>(m)]));
      maxRain = std::max(
          maxRain,
          static_cast<double>(year.areaRain[static_cast<std::size_t>(m)]));
    }
  }
  // Observed flows are drawn on the discharge axis and therefore raise its maximum. A single
  // infinite value would flatten everything else, so only finite ones count.
  for (const std::optional<double>& value : options.observed) {
    if (value && std::isfinite(*value))
      maxDischarge = std::max(maxDischarge, *value);
  }
  // With a maximum of 37 the step is 10, four whole steps cover it, and 4 / 0.6 steps fill the
  // panel. The value 40 then lies at 60 % of the height, at y = 202.
  const double qStep = axisStep(maxDischarge, 5);
  // The top of the discharge scale counted in steps, so that it stays
  // finite for observed flows near the largest double.
  const double qTopSteps = std::max(1.0, std::ceil(maxDischarge / qStep)) / 0.6;
  // A maximum of 250 mm gives step 100 and a scale of 300 / 0.35, so 300 mm reaches down to y =
  // 185.5. That is above the highest discharge at 202, which keeps bars and line apart.
  const double rStep = axisStep(maxRain, 3);
  const double rTop =
      std::max(rStep, std::ceil(maxRain / rStep) * rStep) / 0.35;
  const double slot = (RIGHT - LEFT) / static_cast<double>(months);
  auto xOf = [&](std::size_t index) {
    // The half puts a point in the middle of its month's slot, above the centre of the rain bar.
    return LEFT + slot * (static_cast<double>(index) + 0.5);
  };
  auto yOfQ = [&](double q) {
    // Dividing by the step before multiplying keeps the product from overflowing for very large
    // flows.
    return BOTTOM - (BOTTOM - TOP) * (q / qStep) / qTopSteps;
  };
  auto yOfR = [&](double r) { return TOP + (BOTTOM - TOP) * r / rTop; };

  // Grid and discharge axis (left).
  for (const double q : axisTicks(maxDischarge, qStep)) {
    // Drawn before the data, so that the grid stays beneath it.
    svg.line(LEFT, yOfQ(q), RIGHT, yOfQ(q), GRID_COLOUR, 0.5);
    // The 4 units lower the baseline so that the digits stand about level with their line.
    svg.text(LEFT - 6, yOfQ(q) + 4, axisTickLabel(q, qStep), "end", 11.0);
  }
  // Rain axis (right), downward from the top.
  for (const double r : axisTicks(maxRain, rStep)) {
    svg.line(RIGHT, yOfR(r), RIGHT + 5, yOfR(r), TEXT_COLOUR);
    svg.text(RIGHT + 8, yOfR(r) + 4, axisTickLabel(r, rStep), "start", 11.0);
  }

  // Rain bars hanging from the top axis.
  svg.out += "<g fill=\"" + std::string(RAIN_COLOUR) + "\">\n";
  for (std::size_t y = 0; y < result.years.size(); ++y) {
    for (std::size_t m = 0; m < MONTHS; ++m) {
      // A negative height is an error in SVG, and these rectangles do not pass through
      // SvgElements::rect, which would clamp it.
      const double rain =
          std::max(0.0, static_cast<double>(result.years[y].areaRain[m]));
      const std::size_t index = y * MONTHS + m;
      svg.out += "<rect x=\"";
      // A tenth of the slot stays free on either side of the bar, hence the width of 0.8 below.
      appendSvgCoordinate(
          svg.out, LEFT + slot * static_cast<double>(index) + slot * 0.1);
      svg.out += "\" y=\"";
      appendSvgCoordinate(svg.out, TOP);
      svg.out += "\" width=\"";
      appendSvgCoordinate(svg.out, slot * 0.8);
      svg.out += "\" height=\"";
      appendSvgCoordinate(svg.out, yOfR(rain) - TOP);
      svg.out += "\"/>\n";
    }
  }
  svg.out += "</g>\n";

  // Discharge line.
  svg.out += "<polyline fill=\"none\" stroke=\"" +
             std::string(DISCHARGE_COLOUR) +
             "\" stroke-width=\"1.8\" points=\"";
  for (std::size_t y = 0; y < result.years.size(); ++y) {
    for (std::size_t m = 0; m < MONTHS; ++m) {
      // Months are numbered through all years, the third month of the second year being 14;
      // options.observed is read by the same index.
      const std::size_t index = y * MONTHS + m;
      appendSvgCoordinate(svg.out, xOf(index));
      svg.out += ',';
      appendSvgCoordinate(
          svg.out, yOfQ(static_cast<double>(result.years[y].discharge[m])));
      svg.out += ' ';
    }
  }
  svg.out += "\"/>\n";

  // Observed flows, as points joined where months follow one another.
  bool anyObserved = false;
  {
    std::string path;
    bool joined = false;
    // The shorter of the two lengths ends the loop, so there may be fewer or more observed values
    // than months.
    for (std::size_t index = 0;
         index < std::min(months, options.observed.size()); ++index) {
      const std::optional<double>& value = options.observed[index];
      if (!value || !std::isfinite(*value)) {
        // The next point then starts a new piece of the path, so no line is drawn across the gap.
        joined = false;
        continue;
      }
      anyObserved = true;
      // Flows of 3, none, 4, 5 give the commands M, M, L: a lone point, then a line between two.
      path += (joined ? "L" : "M") + svgCoordinate(xOf(index)) + " " +
              svgCoordinate(yOfQ(*value)) + " ";
      // The circles go out at once while the path is still being collected, so the joining line is
      // painted over them.
      svg.out += "<circle cx=\"" + svgCoordinate(xOf(index)) + "\" cy=\"" +
                 svgCoordinate(yOfQ(*value)) + "\" r=\"2\" fill=\"" +
                 OBSERVED_COLOUR + "\"/>\n";
      joined = true;
    }
    if (!path.empty()) {
      svg.out += "<path fill=\"none\" stroke=\"" +
                 std::string(OBSERVED_COLOUR) + "\" stroke-width=\"1\" d=\"" +
                 path + "\"/>\n";
    }
  }

  // Frame, year ticks and axis titles.
  svg.line(LEFT, TOP, RIGHT, TOP, TEXT_COLOUR);
  svg.line(LEFT, BOTTOM, RIGHT, BOTTOM, TEXT_COLOUR);
  svg.line(LEFT, TOP, LEFT, BOTTOM, TEXT_COLOUR);
  svg.line(RIGHT, TOP, RIGHT, BOTTOM, TEXT_COLOUR);
  const std::size_t yearCount = result.years.size();
  // Rounds yearCount / 15 up, which keeps the labels to 15 at most: 31 years give 3, so every
  // third year is named, 11 in all.
  const std::size_t labelEvery =
      std::max<std::size_t>(1, (yearCount + 14) / 15);
  // Runs one past the last year to draw the tick that closes it at the right edge; that turn has
  // no label to read.
  for (std::size_t y = 0; y <= yearCount; ++y) {
    const double x = LEFT + slot * static_cast<double>(y * MONTHS);
    svg.line(x, BOTTOM, x, BOTTOM + 6, TEXT_COLOUR);
    if (y < yearCount && y % labelEvery == 0) {
      svg.text(x + slot * MONTHS / 2, BOTTOM + 20, result.years[y].label,
               "middle", 11.0);
    }
  }
  // The centre of rotation is the text's own anchor point, so turning it does not move it. The two
  // places must be changed together.
  svg.text(20, (TOP + BOTTOM) / 2, "discharge (m³/s)", "middle", 12.0,
           " transform=\"rotate(-90 20 " + svgCoordinate((TOP + BOTTOM) / 2) +
               ")\"");
  svg.text(WIDTH - 18, (TOP + BOTTOM) / 2, "area rainfall (mm)", "middle", 12.0,
           " transform=\"rotate(90 " + svgCoordinate(WIDTH - 18) + " " +
               svgCoordinate((TOP + BOTTOM) / 2) + ")\"");
  svg.text((LEFT + RIGHT) / 2, BOTTOM + 38, "year", "middle", 12.0);

  // Legend.
  double legendX = LEFT + 10;
  const double legendY = TOP - 14;
  svg.rect(legendX, legendY - 9, 14, 10, RAIN_COLOUR);
  svg.text(legendX + 20, legendY, "area rainfall", "start", 11.0);
  legendX += 120;
  svg.line(legendX, legendY - 4, legendX + 16, legendY - 4, DISCHARGE_COLOUR,
           2.0);
  svg.text(legendX + 22, legendY, "computed discharge", "start", 11.0);
  // Follows the points really drawn, so a list of empty values adds no legend entry.
  if (anyObserved) {
    legendX += 150;
    svg.line(legendX, legendY - 4, legendX + 16, legendY - 4, OBSERVED_COLOUR,
             1.5);
    svg.text(legendX + 22, legendY, options.observedLabel, "start", 11.0);
  }

  // The mean monthly regime.
  const SummaryRows& rows = result.summary;
  double maxMean = 0.0;
  for (const float mean : rows.mean)
    maxMean = std::max(maxMean, static_cast<double>(mean));
  const double mStep = axisStep(maxMean, 4);
  // The extra 15 % leaves room above the tallest bar, which ends at y = 503.5 or lower, for the
  // number written over it.
  const double mTop =
      std::max(mStep, std::ceil(maxMean / mStep) * mStep) * 1.15;
  auto yOfMean = [&](double q) {
    return REGIME_BOTTOM - (REGIME_BOTTOM - REGIME_TOP) * q / mTop;
  };
  char yearVolume[32];
  std::snprintf(yearVolume, sizeof yearVolume, "%.2f",
                static_cast<double>(rows.meanAnnualVolume));
  svg.text(WIDTH / 2, REGIME_TOP - 20,
           std::string("mean monthly regime: mean discharge (m³/s) above "
                       "each bar, mean volume (10⁶ m³) below its month; "
                       "year ") +
               yearVolume + " × 10⁶ m³",
           "middle", 13.0);
  for (const double q : axisTicks(maxMean, mStep)) {
    svg.line(LEFT, yOfMean(q), RIGHT, yOfMean(q), GRID_COLOUR, 0.5);
    svg.text(LEFT - 6, yOfMean(q) + 4, axisTickLabel(q, mStep), "end", 11.0);
  }
  const double monthWidth = (RIGHT - LEFT) / MONTHS;
  for (std::size_t m = 0; m < MONTHS; ++m) {
    // A negative mean gets a bar of no height, while the number above it still shows the stored
    // value.
    const double mean = std::max(0.0, static_cast<double>(rows.mean[m]));
    const double x = LEFT + monthWidth * static_cast<double>(m);
    svg.rect(x + monthWidth * 0.15, yOfMean(mean), monthWidth * 0.7,
             REGIME_BOTTOM - yOfMean(mean), REGIME_COLOUR);
    // The bar in the unit it is drawn in; the volume beneath its month.
    char value[64];
    std::snprintf(value, sizeof value, "%.2f",
                  static_cast<double>(rows.mean[m]));
    svg.text(x + monthWidth / 2, yOfMean(mean) - 4, value, "middle", 10.0,
             " class=\"regime-mean\"");
    svg.text(x + monthWidth / 2, REGIME_BOTTOM + 16, std::to_string(m + 1),
             "middle", 11.0);
    // The buffer can be used again because svg.text has already copied its content into the
    // output.
    std::snprintf(value, sizeof value, "%.2f",
                  static_cast<double>(rows.volume[m]));
    svg.text(x + monthWidth / 2, REGIME_BOTTOM + 30, value, "middle", 9.0,
             " class=\"regime-volume\"");
  }
  svg.text(LEFT - 6, REGIME_BOTTOM + 30, "10⁶ m³", "end", 9.0);
  // Drawn after the bars, so that the axis lies over their feet.
  svg.line(LEFT, REGIME_BOTTOM, RIGHT, REGIME_BOTTOM, TEXT_COLOUR);
  svg.line(LEFT, REGIME_TOP, LEFT, REGIME_BOTTOM, TEXT_COLOUR);
  svg.text((LEFT + RIGHT) / 2, REGIME_BOTTOM + 48, "month", "middle", 12.0);
  svg.text(20, (REGIME_TOP + REGIME_BOTTOM) / 2, "m³/s", "middle", 12.0,
           " transform=\"rotate(-90 20 " +
               svgCoordinate((REGIME_TOP + REGIME_BOTTOM) / 2) + ")\"");

  svg.out += "</svg>\n";
  return svg.out;
}

}  // namespace kajiyama::batch
