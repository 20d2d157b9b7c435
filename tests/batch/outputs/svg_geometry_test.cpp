// The hydrograph's rain bars and rain axis, worked out from the picture's
// geometry and the area rainfall: the panel spans y = 70 to 400 between
// x = 80 and 880, one slot per month; the rain scale hangs from the top
// edge, its top value (the round number at or above the largest rainfall,
// in steps of 1, 2 or 5 times a power of ten that cut it into at most three
// parts) 35 % of the panel's height down; ticks run from 0 to the last
// step below the largest rainfall and half a step.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "batch/results/run_one.h"
#include "batch/results/watershed_result.h"
#include "batch/support/batch_process.h"
#include "batch/support/input_fixture.h"
#include "support/program_run.h"

namespace kajiyama::testing {
namespace {

constexpr double PANEL_TOP = 70.0;
constexpr double PANEL_HEIGHT = 330.0;
constexpr double PANEL_LEFT = 80.0;
constexpr double PANEL_WIDTH = 800.0;
constexpr double RAIN_SHARE = 0.35;

// The SVG's elements, one a line: those that begin with `start`.
std::vector<std::string> elements(const std::string& svg,
                                  const std::string& start) {
  std::vector<std::string> found;
  std::size_t at = 0;
  while ((at = svg.find('\n' + start, at)) != std::string::npos) {
    const std::size_t end = svg.find('\n', at + 1);
    found.push_back(svg.substr(at + 1, end - at - 1));
    at = end;
  }
  return found;
}

double attribute(const std::string& element, const std::string& name) {
  const std::size_t at = element.find(' ' + name + "=\"");
  EXPECT_NE(at, std::string::npos) << name << " in " << element;
  if (at == std::string::npos) return -1.0;
  return std::strtod(element.c_str() + at + name.size() + 3, nullptr);
}

std::string textOf(const std::string& element) {
  const std::size_t open = element.find('>');
  return element.substr(open + 1, element.rfind("</") - open - 1);
}

std::vector<std::string> monthsOf(double first, double step) {
  std::vector<std::string> months;
  for (int m = 0; m < 12; ++m) {
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", first + step * m);
    months.push_back(text);
  }
  return months;
}

struct RainCase {
  const char* what;
  // The year rows of both stations (identical, each 150 of 300 km², so the
  // area rainfall is the rainfall itself): 2001 and 2002 as first value and
  // step.
  double first2001, step2001, first2002, step2002;
  double top;  // the rain scale's top value, mm
  std::vector<std::string> ticks;
};

const std::vector<RainCase> RAIN_CASES = {
    // 10 to 120 mm: 120 / 3 = 40, step 50, top 150.
    {"the fixture's rainfall", 10, 10, 5.5, 5, 150, {"0", "50", "100"}},
    // up to 475 mm: 475 / 3 = 158.3, step 200, top 600; 400 < 475 + 100.
    {"a wet year", 20, 5, 200, 25, 600, {"0", "200", "400"}},
    // up to 2.2 mm: 0.733, step 1, top 3; ticks to 2 (3 > 2.2 + 0.5).
    {"a dry year", 0.1, 0.1, 1.1, 0.1, 3, {"0", "1", "2"}},
};

TEST(SvgGeometry, RainBarsAndRainAxisOnTheirOwnScale) {
  for (const RainCase& c : RAIN_CASES) {
    SCOPED_TRACE(c.what);
    const std::string row2001 =
        yearRowOf("ST", "2001", monthsOf(c.first2001, c.step2001));
    const std::string row2002 =
        yearRowOf("ST", "2002", monthsOf(c.first2002, c.step2002));
    TempDir dir;
    dir.write("X.DAT",
              fixtureWith(
                  {{7, row2001}, {8, row2002}, {14, row2001}, {15, row2002}}));
    const ProgramResult run = runBatch(dir.path(), {"run", "--svg", "X.DAT"});
    ASSERT_EQ(run.status, 0) << run.error;
    const std::string svg = dir.read("X.svg");

    // The bars: the rects of the rain group, in month order.
    const std::size_t group = svg.find("<g fill=\"#7fb8e6\">\n");
    ASSERT_NE(group, std::string::npos);
    const std::string bars = svg.substr(group, svg.find("</g>", group) - group);
    const std::vector<std::string> rects = elements(bars, "<rect ");
    ASSERT_EQ(rects.size(), 24u);
    const double slot = PANEL_WIDTH / 24;
    const double scale = PANEL_HEIGHT * RAIN_SHARE / c.top;  // px per mm
    for (std::size_t i = 0; i < 24; ++i) {
      SCOPED_TRACE("month " + std::to_string(i + 1));
      const int month = static_cast<int>(i);
      const double rain = month < 12 ? c.first2001 + c.step2001 * month
                                     : c.first2002 + c.step2002 * (month - 12);
      EXPECT_NEAR(attribute(rects[i], "x"), PANEL_LEFT + slot * (month + 0.1),
                  0.051);
      EXPECT_NEAR(attribute(rects[i], "y"), PANEL_TOP, 0.051);
      EXPECT_NEAR(attribute(rects[i], "width"), slot * 0.8, 0.051);
      EXPECT_NEAR(attribute(rects[i], "height"), rain * scale, 0.051);
    }

    // The rain axis: ticks from the right edge outward, labels beside them.
    std::vector<double> tickYs;
    for (const std::string& line : elements(svg, "<line x1=\"880.0\"")) {
      if (attribute(line, "x2") == 885.0)
        tickYs.push_back(attribute(line, "y1"));
    }
    std::vector<std::string> labels;
    std::vector<double> labelYs;
    for (const std::string& text : elements(svg, "<text x=\"888.0\"")) {
      labels.push_back(textOf(text));
      labelYs.push_back(attribute(text, "y"));
    }
    EXPECT_EQ(labels, c.ticks);
    ASSERT_EQ(tickYs.size(), c.ticks.size());
    ASSERT_EQ(labelYs.size(), c.ticks.size());
    for (std::size_t k = 0; k < c.ticks.size(); ++k) {
      const double y =
          PANEL_TOP + std::strtod(c.ticks[k].c_str(), nullptr) * scale;
      EXPECT_NEAR(tickYs[k], y, 0.051) << c.ticks[k];
      EXPECT_NEAR(labelYs[k], y + 4, 0.051) << c.ticks[k];
    }
  }
}

// Observed flows of a few subnormal doubles over computed flows of 0 and
// below (a watershed area written negative): the discharge scale still has
// a step, so its axis has two ticks, 0 at the foot of the panel and the
// flow inside it (not at exactly 60 % of its height: the scale's top is
// itself a subnormal, rounded to a multiple of the smallest one).
TEST(SvgGeometry, DischargeAxisOfTheSmallestObservedFlow) {
  TempDir dir;
  dir.write("in.dat", fixtureWith({{2, "    1  -300.000"}}));
  for (const char* flow : {"5e-324", "1e-323", "2e-323"}) {
    SCOPED_TRACE(flow);
    dir.write("obs.csv",
              std::string("year,month,discharge_m3s\n2001,1,") + flow + "\n");
    const ProgramResult run =
        runBatch(dir.path(), {"evaluate", "in.dat", "--observed", "obs.csv",
                              "--hydrograph", "h.svg"});
    ASSERT_EQ(run.status, 0) << run.error;
    // The grid lines across the hydrograph panel.
    std::vector<double> grid;
    for (const std::string& line :
         elements(dir.read("h.svg"), "<line x1=\"80.0\"")) {
      const double y = attribute(line, "y1");
      if (attribute(line, "x2") == 880.0 && attribute(line, "y2") == y &&
          y > PANEL_TOP && line.find("#d9d9d9") != std::string::npos &&
          y <= PANEL_TOP + PANEL_HEIGHT) {
        grid.push_back(y);
      }
    }
    ASSERT_EQ(grid.size(), 2u);
    EXPECT_EQ(grid[0], PANEL_TOP + PANEL_HEIGHT);
    EXPECT_GT(grid[1], PANEL_TOP);
    EXPECT_LT(grid[1], PANEL_TOP + PANEL_HEIGHT);
  }
}

// The regime panel (x 80 to 880, its foot at y 660): each bar is labelled
// in the unit it is drawn in, its mean discharge in m³/s just above it,
// and the month's mean volume in 10⁶ m³ goes in a row of its own under the
// month numbers (y 690), so that no number above a bar is of another unit.
TEST(SvgGeometry, RegimeBarsAreLabelledInTheUnitTheyAreDrawnIn) {
  TempDir dir;
  dir.write("X.DAT", fixtureWith());
  const ProgramResult run = runBatch(dir.path(), {"run", "--svg", "X.DAT"});
  ASSERT_EQ(run.status, 0) << run.error;
  const std::string svg = dir.read("X.svg");
  const batch::WatershedResult result = batch::readWatershedResult(
      batch::runOne(dir.file("X.DAT"), dir.file("again.out")));

  std::vector<std::string> bars;
  for (const std::string& rect : elements(svg, "<rect ")) {
    if (rect.find("#2e8b57") != std::string::npos) bars.push_back(rect);
  }
  std::vector<std::string> means, volumes;
  for (const std::string& text : elements(svg, "<text ")) {
    if (text.find("class=\"regime-mean\"") != std::string::npos) {
      means.push_back(text);
    } else if (text.find("class=\"regime-volume\"") != std::string::npos) {
      volumes.push_back(text);
    }
  }
  ASSERT_EQ(bars.size(), 12u);
  ASSERT_EQ(means.size(), 12u);
  ASSERT_EQ(volumes.size(), 12u);
  const double monthWidth = 800.0 / 12;
  const double highest = attribute(bars[11], "height");  // the wettest
  for (std::size_t m = 0; m < 12; ++m) {
    SCOPED_TRACE("month " + std::to_string(m + 1));
    char mean[32], volume[32];
    std::snprintf(mean, sizeof mean, "%.2f",
                  static_cast<double>(result.summary.mean[m]));
    std::snprintf(volume, sizeof volume, "%.2f",
                  static_cast<double>(result.summary.volume[m]));
    EXPECT_EQ(textOf(means[m]), mean);
    EXPECT_EQ(textOf(volumes[m]), volume);
    const double centre = 80.0 + monthWidth * (static_cast<double>(m) + 0.5);
    EXPECT_NEAR(attribute(means[m], "x"), centre, 0.051);
    EXPECT_NEAR(attribute(volumes[m], "x"), centre, 0.051);
    // Just above its bar, whose height is in proportion to the mean.
    EXPECT_NEAR(attribute(means[m], "y"), attribute(bars[m], "y") - 4, 0.051);
    EXPECT_NEAR(
        attribute(bars[m], "height") / highest,
        static_cast<double>(result.summary.mean[m] / result.summary.mean[11]),
        0.2 / highest);
    EXPECT_EQ(attribute(volumes[m], "y"), 690.0);
  }
  EXPECT_NE(svg.find(">10⁶ m³</text>"), std::string::npos);
}

}  // namespace
}  // namespace kajiyama::testing
