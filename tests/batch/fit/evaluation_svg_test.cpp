// The picture of evaluate --svg, its geometry worked out from the panels'
// places (scatter x 80 to 380, y 70 to 370; duration x 520 to 880, y 70 to
// 370; regime x 80 to 460, y 450 to 650) and four months of flows.
#include "batch/fit/evaluation_svg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "batch/support/batch_process.h"
#include "batch/support/input_fixture.h"
#include "batch/support/xml_view.h"
#include "support/program_run.h"

namespace kajiyama::testing {
namespace {

// The picture's elements of class `kind`, one a line.
std::vector<std::string> ofClass(const std::string& svg,
                                 const std::string& kind) {
  std::vector<std::string> found;
  const std::string mark = " class=\"" + kind + "\"";
  std::size_t at = 0;
  while ((at = svg.find(mark, at)) != std::string::npos) {
    const std::size_t start = svg.rfind('\n', at) + 1;
    const std::size_t end = svg.find('\n', at);
    found.push_back(svg.substr(start, end - start));
    at = end;
  }
  return found;
}

std::string attribute(const std::string& element, const std::string& name) {
  const std::size_t at = element.find(' ' + name + "=\"");
  if (at == std::string::npos) return "(no " + name + ")";
  const std::size_t start = at + name.size() + 3;
  return element.substr(start, element.find('"', start) - start);
}

std::string textOf(const std::string& element) {
  const std::size_t open = element.find('>');
  return element.substr(open + 1, element.rfind("</") - open - 1);
}

// (x, y) of each circle of a class; the x and label of each tick text.
std::vector<std::string> centres(const std::string& svg,
                                 const std::string& kind) {
  std::vector<std::string> found;
  for (const std::string& e : ofClass(svg, kind)) {
    found.push_back(attribute(e, "cx") + "," + attribute(e, "cy"));
  }
  return found;
}
std::vector<std::string> ticksAt(const std::string& svg,
                                 const std::string& kind,
                                 const std::string& coordinate) {
  std::vector<std::string> found;
  for (const std::string& e : ofClass(svg, kind)) {
    found.push_back(attribute(e, coordinate) + " " + textOf(e));
  }
  return found;
}

// Months 1, 2, 1 and 12: observed 10, 40, 30, 5, computed 20, 30, 40, 5.
batch::EvaluationFigure fourMonths() {
  batch::EvaluationFigure figure;
  figure.title = "TEST <&> \x01";
  figure.months = {{1, 10, 20}, {2, 40, 30}, {1, 30, 40}, {12, 5, 5}};
  std::vector<double> o, c;
  for (const batch::ComparedMonth& m : figure.months) {
    o.push_back(m.observed);
    c.push_back(m.computed);
  }
  figure.metrics = batch::flowMetrics(o, c);
  figure.notes = {"months compared: 4"};
  return figure;
}

TEST(EvaluationSvg, ScatterOfComputedAgainstObservedWithTheOneToOneLine) {
  const std::string svg = batch::evaluationSvg(fourMonths());
  // The largest flow is 40: a step of 10 cuts it into 4 parts, so both
  // axes run 0 to 40 over 300 units, 7.5 a m³/s: x = 80 + 7.5 o,
  // y = 370 - 7.5 c.
  EXPECT_EQ(centres(svg, "pair"),
            (std::vector<std::string>{"155.0,220.0", "380.0,145.0",
                                      "305.0,70.0", "117.5,332.5"}));
  const std::vector<std::string> line = ofClass(svg, "one-to-one");
  ASSERT_EQ(line.size(), 1u);
  EXPECT_EQ(attribute(line[0], "x1") + "," + attribute(line[0], "y1") + " " +
                attribute(line[0], "x2") + "," + attribute(line[0], "y2"),
            "80.0,370.0 380.0,70.0");
  EXPECT_EQ(ticksAt(svg, "scatter-x-tick", "x"),
            (std::vector<std::string>{"80.0 0", "155.0 10", "230.0 20",
                                      "305.0 30", "380.0 40"}));
  EXPECT_EQ(ticksAt(svg, "scatter-y-tick", "y"),
            (std::vector<std::string>{"374.0 0", "299.0 10", "224.0 20",
                                      "149.0 30", "74.0 40"}));
}

TEST(EvaluationSvg, FlowDurationCurvesOnALogAxis) {
  const std::string svg = batch::evaluationSvg(fourMonths());
  // n = 4: the i-th largest at i/5, x = 520 + 360 i/5 = 592, 664, 736, 808.
  // The flows 5 to 40 span the decades 10⁰ to 10²: y = 370 - 150 log10 q;
  // 40 -> 129.69, 30 -> 148.43, 20 -> 174.85, 10 -> 220, 5 -> 265.15.
  const std::vector<std::string> observed = ofClass(svg, "duration-observed");
  const std::vector<std::string> computed = ofClass(svg, "duration-computed");
  ASSERT_EQ(observed.size(), 1u);
  ASSERT_EQ(computed.size(), 1u);
  EXPECT_EQ(attribute(observed[0], "points"),
            "592.0,129.7 664.0,148.4 736.0,220.0 808.0,265.2");
  EXPECT_EQ(attribute(computed[0], "points"),
            "592.0,129.7 664.0,148.4 736.0,174.8 808.0,265.2");
  EXPECT_EQ(ticksAt(svg, "duration-y-tick", "y"),
            (std::vector<std::string>{"374.0 10\xE2\x81\xB0",
                                      "224.0 10\xC2\xB9", "74.0 10\xC2\xB2"}));
  EXPECT_EQ(ticksAt(svg, "duration-x-tick", "x"),
            (std::vector<std::string>{"520.0 0", "592.0 20", "664.0 40",
                                      "736.0 60", "808.0 80", "880.0 100"}));
}

TEST(EvaluationSvg, DurationAxisOfSmallFlowsAndOfNoFlow) {
  // 0.02 to 0.3: the decades 10⁻² to 10⁰, y = 370 - 150 (log10 q + 2);
  // a month without flow is left out of the curve: 3 flows of 4 at 1/5,
  // 2/5 and 3/5 (0.3 -> 148.43, 0.1 -> 220, 0.02 -> 324.85).
  batch::EvaluationFigure figure;
  figure.months = {{1, 0.1, 0.1}, {2, 0.3, 0.3}, {3, 0.02, 0.02}, {4, 0, 0}};
  figure.metrics = batch::flowMetrics(std::vector<double>{0.1, 0.3, 0.02, 0},
                                      std::vector<double>{0.1, 0.3, 0.02, 0});
  const std::string svg = batch::evaluationSvg(figure);
  EXPECT_EQ(attribute(ofClass(svg, "duration-observed")[0], "points"),
            "592.0,148.4 664.0,220.0 736.0,324.8");
  EXPECT_EQ(ticksAt(svg, "duration-y-tick", "y"),
            (std::vector<std::string>{"374.0 10\xE2\x81\xBB\xC2\xB2",
                                      "224.0 10\xE2\x81\xBB\xC2\xB9",
                                      "74.0 10\xE2\x81\xB0"}));
}

TEST(EvaluationSvg, MeanMonthlyRegimesOfTheComparedMonths) {
  const std::string svg = batch::evaluationSvg(fourMonths());
  // Month 1 averages observed (10 + 30)/2 = 20 and computed (20 + 40)/2 =
  // 30; month 2 is 40 and 30, month 12 is 5 and 5. The largest, 40, gives
  // 0 to 40 over 200 units: y = 650 - 5 q. Each month in the middle of its
  // twelfth of 380 units: x = 80 + 31.667 (m - 0.5) = 95.8, 127.5, 444.2.
  EXPECT_EQ(
      centres(svg, "regime-observed-point"),
      (std::vector<std::string>{"95.8,550.0", "127.5,450.0", "444.2,625.0"}));
  EXPECT_EQ(
      centres(svg, "regime-computed-point"),
      (std::vector<std::string>{"95.8,500.0", "127.5,500.0", "444.2,625.0"}));
  const std::vector<std::string> months = ticksAt(svg, "regime-x-tick", "x");
  ASSERT_EQ(months.size(), 12u);
  EXPECT_EQ(months[0], "95.8 1");
  EXPECT_EQ(months[11], "444.2 12");
  EXPECT_EQ(ticksAt(svg, "regime-y-tick", "y"),
            (std::vector<std::string>{"654.0 0", "604.0 10", "554.0 20",
                                      "504.0 30", "454.0 40"}));
}

TEST(EvaluationSvg, TheMeasuresAsTextAndAWellFormedPicture) {
  const std::string svg = batch::evaluationSvg(fourMonths());
  const XmlView xml = readXml(svg);
  EXPECT_EQ(xml.problem, "");
  // The title's markup characters and control byte are text, not markup.
  ASSERT_FALSE(xml.texts.empty());
  EXPECT_EQ(xml.texts[0], "TEST <&> \xEF\xBF\xBD");
  std::vector<std::string> measures;
  for (const std::string& e : ofClass(svg, "measure")) {
    measures.push_back(textOf(e));
  }
  // o = 10 40 30 5, c = 20 30 40 5: Σ(c - o)² = 100 + 100 + 100 = 300,
  // ō = 21.25, Σ(o - ō)² = 126.5625 + 351.5625 + 76.5625 + 264.0625 =
  // 818.75: NSE = 1 - 300/818.75 = 0.6336 (satisfactory).
  ASSERT_EQ(measures.size(), 12u);
  EXPECT_EQ(measures[0], "NSE        0.6336  satisfactory");
  EXPECT_EQ(measures[11], "months compared: 4");
}

// evaluate --svg end to end: the picture of the run's months against the
// observed flows, written where asked.
TEST(EvaluationSvg, EvaluateWritesIt) {
  const TempDir dir;
  dir.write("in.dat", fixtureWith());
  dir.write("obs.csv",
            "year,month,discharge_m3s\n2001,1,1.5\n2001,2,3\n2002,1,0.5\n");
  const ProgramResult result = runBatch(
      dir.path(),
      {"evaluate", "in.dat", "--observed", "obs.csv", "--svg", "e.svg"});
  ASSERT_EQ(result.status, 0) << result.error;
  const std::string svg = dir.read("e.svg");
  EXPECT_EQ(readXml(svg).problem, "");
  EXPECT_EQ(ofClass(svg, "pair").size(), 3u);
  // Months 1 (two years) and 2 have a mean; the others have none.
  EXPECT_EQ(ofClass(svg, "regime-observed").size(), 1u);
  EXPECT_EQ(ofClass(svg, "regime-observed-point").size(), 2u);
  // The observed flows' largest is 3: a step of 1 over 0 to 3 would be 3
  // parts, within five; the scatter's x ticks 0 1 2 3 ... as far as the
  // computed flows reach.
  EXPECT_EQ(ticksAt(svg, "scatter-x-tick", "x").front(), "80.0 0");
  EXPECT_NE(svg.find("months compared: 3"), std::string::npos);
}

}  // namespace
}  // namespace kajiyama::testing
