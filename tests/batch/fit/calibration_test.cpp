// Fitting the watershed coefficient K: the fit recovers the K that made
// the observed flows, it agrees with a fine grid, and the computed flows
// at any K are those the run would store with that K in its file.
#include "batch/fit/calibration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "batch/support/input_fixture.h"
#include "support/program_run.h"

namespace kajiyama::testing {
namespace {

using batch::DischargeModel;
using batch::DischargeYear;
using batch::ObservedMonth;

batch::CalibrationSettings range(double low, double high) {
  batch::CalibrationSettings settings;
  settings.low = low;
  settings.high = high;
  return settings;
}

// The fixture's years 2001 and 2002 with K replaced.
std::string fixtureWithK(const std::string& k) {
  return fixtureWith({{17, "    2" + std::string(10 - k.size(), ' ') + k}});
}

DischargeModel loadedModel(const TempDir& dir, const std::string& bytes) {
  dir.write("in.dat", bytes);
  DischargeModel model;
  std::vector<batch::Diagnostic> messages;
  EXPECT_TRUE(model.load(dir.file("in.dat"), messages));
  return model;
}

// Observed months from computed years, each flow times factor(i) for the
// i-th month (0-based).
template <class Factor>
std::vector<ObservedMonth> observedFrom(const std::vector<DischargeYear>& years,
                                        Factor factor) {
  std::vector<ObservedMonth> months;
  int i = 0;
  for (const DischargeYear& year : years) {
    for (int month = 1; month <= 12; ++month, ++i) {
      months.push_back(
          {std::stol(year.label), month,
           static_cast<double>(
               year.discharge[static_cast<std::size_t>(month - 1)]) *
               factor(i)});
    }
  }
  return months;
}

TEST(CalibrationTest, DischargeAtAnyKIsTheRunsWithThatKInItsFile) {
  const TempDir dir;
  DischargeModel model = loadedModel(dir, fixtureWithK("0.35000"));
  std::vector<DischargeYear> atK;
  ASSERT_TRUE(model.discharge(0.8f, atK));

  const TempDir other;
  const DischargeModel written = loadedModel(other, fixtureWithK("0.80000"));
  ASSERT_EQ(atK.size(), 2u);
  for (std::size_t y = 0; y < atK.size(); ++y) {
    EXPECT_EQ(atK[y].label, written.loadedDischarge()[y].label);
    EXPECT_EQ(atK[y].discharge, written.loadedDischarge()[y].discharge);
  }
  EXPECT_EQ(atK[0].label, "2001");
}

TEST(CalibrationTest, RecoversTheCoefficientThatMadeTheFlows) {
  for (const char* made : {"0.43700", "0.05200", "1.76100"}) {
    const TempDir dir;
    DischargeModel truth = loadedModel(dir, fixtureWithK(made));
    const std::vector<ObservedMonth> observed =
        observedFrom(truth.loadedDischarge(), [](int) { return 1.0; });

    const TempDir other;
    DischargeModel model = loadedModel(other, fixtureWithK("0.35000"));
    batch::Calibration result;
    std::vector<batch::Diagnostic> messages;
    ASSERT_TRUE(
        batch::calibrate(model, observed, range(0.0, 2.0), result, messages))
        << messages.front().text;
    EXPECT_NEAR(result.k, std::stod(made), 0.001) << made;
    EXPECT_NEAR(*result.metrics.nse, 1.0, 1e-9) << made;
  }
}

TEST(CalibrationTest, AgreesWithAFineGrid) {
  // Observed flows: the run's at K = 0.6 with a month-to-month scatter of up
  // to ±25 %, so no K fits exactly.
  const TempDir dir;
  DischargeModel truth = loadedModel(dir, fixtureWithK("0.60000"));
  const std::vector<ObservedMonth> observed =
      observedFrom(truth.loadedDischarge(),
                   [](int i) { return 1.0 + 0.25 * std::sin(1.7 * i + 0.3); });

  const TempDir other;
  DischargeModel model = loadedModel(other, fixtureWithK("0.35000"));
  batch::Calibration result;
  std::vector<batch::Diagnostic> messages;
  ASSERT_TRUE(
      batch::calibrate(model, observed, range(0.0, 2.0), result, messages));

  double gridK = 0.0;
  double gridNse = -1e300;
  for (int step = 0; step <= 2000; ++step) {
    const float k = batch::coefficientWithFiveDecimals(step * 0.001);
    batch::FlowMetrics metrics;
    ASSERT_TRUE(batch::metricsAt(model, observed, k, metrics));
    if (*metrics.nse > gridNse) {
      gridNse = *metrics.nse;
      gridK = static_cast<double>(k);
    }
  }
  EXPECT_NEAR(static_cast<double>(result.k), gridK, 0.001);
  EXPECT_GE(*result.metrics.nse, gridNse - 1e-12);
  // The scan of 201, some 80 more in the grids, and the interval's ends.
  EXPECT_LT(result.runs, 400);
}

// Over the whole range the closing record holds, the search finds the top
// that a fine grid finds, evenly in ln(1 + K) over 0 to 9999.99902 and
// evenly in K around its best, for flows made at K near 0, in the middle
// and far up, with a scatter so that no K fits exactly.
TEST(CalibrationTest, AWideRangeFindsTheTopOfAFineGrid) {
  for (const char* made : {"0.05000", "2.50000", "40.00000"}) {
    SCOPED_TRACE(made);
    const TempDir dir;
    DischargeModel truth = loadedModel(dir, fixtureWithK(made));
    const std::vector<ObservedMonth> observed =
        observedFrom(truth.loadedDischarge(),
                     [](int i) { return 1.0 + 0.2 * std::sin(2.3 * i + 0.7); });
    const TempDir other;
    DischargeModel model = loadedModel(other, fixtureWithK("0.35000"));
    batch::Calibration result;
    std::vector<batch::Diagnostic> messages;
    ASSERT_TRUE(batch::calibrate(model, observed, range(0.0, batch::HIGHEST_K),
                                 result, messages));

    const auto nseAt = [&](double k) {
      batch::FlowMetrics metrics;
      EXPECT_TRUE(batch::metricsAt(
          model, observed, batch::coefficientWithFiveDecimals(k), metrics));
      return *metrics.nse;
    };
    double gridK = 0.0;
    double gridNse = -1e300;
    for (int step = 0; step <= 3000; ++step) {
      const double k = std::expm1(step * std::log1p(batch::HIGHEST_K) / 3000);
      if (const double nse = nseAt(k); nse > gridNse) {
        gridNse = nse;
        gridK = k;
      }
    }
    const double around = gridK * 0.01 + 0.001;
    for (int step = -1000; step <= 1000; ++step) {
      const double k = std::max(0.0, gridK + around * step / 1000);
      gridNse = std::max(gridNse, nseAt(k));
    }
    // Far up the top is flat and rough with the singles' rounding of the
    // flows, by a few 1e-8 at K = 30.
    EXPECT_GE(*result.metrics.nse, gridNse - 1e-7)
        << gridNse - *result.metrics.nse << " at " << gridK << " " << result.k;
  }
}

// The K next to a K the closing record holds: the singles nearest the
// multiples of 0.00001 up to 128, every single from 128 on.
TEST(CalibrationTest, TheHeldKNextToAHeldK) {
  const struct {
    float k;
    float below;
    float above;
  } cases[] = {
      {0.437f, 0.43699f, 0.43701f},
      {0.0f, -0.00001f, 0.00001f},
      {0.7f, 0.69999f, 0.70001f},
      {127.99999f, 127.99998f, 128.0f},
      {128.0f, 127.99999f, std::nextafter(128.0f, 129.0f)},
      {9999.99902f, 9999.998046875f, 10000.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.k);
    EXPECT_EQ(batch::heldKBelow(c.k), c.below);
    EXPECT_EQ(batch::heldKAbove(c.k), c.above);
  }
  EXPECT_EQ(batch::shownK(0.7f), 0.7);
  EXPECT_EQ(batch::shownK(5000.12353515625f), 5000.12354);
  EXPECT_EQ(batch::coefficientWithFiveDecimals(-0.000001), 0.0f);
  EXPECT_FALSE(std::signbit(batch::coefficientWithFiveDecimals(-0.000001)));
}

// Every K of a search over the whole range is one the closing record holds:
// written in its 10 columns it reads back as itself; the profile is every K
// tried, once each from the lowest up, with the objective there.
TEST(CalibrationTest, EveryKTriedIsHeldAndTheProfileIsTheObjectiveThere) {
  const TempDir dir;
  DischargeModel truth = loadedModel(dir, fixtureWithK("2.50000"));
  const std::vector<ObservedMonth> observed = observedFrom(
      truth.loadedDischarge(), [](int i) { return 1.0 + 0.1 * (i % 3); });
  for (const batch::Objective objective :
       {batch::Objective::kNse, batch::Objective::kKge,
        batch::Objective::kKge2012, batch::Objective::kLogNse}) {
    SCOPED_TRACE(std::string(batch::objectiveName(objective).key));
    batch::CalibrationSettings settings = range(0.0, batch::HIGHEST_K);
    settings.objective = objective;
    batch::Calibration result;
    std::vector<batch::Diagnostic> messages;
    ASSERT_TRUE(batch::calibrate(truth, observed, settings, result, messages));
    ASSERT_EQ(result.profile.size(), static_cast<std::size_t>(result.runs));
    EXPECT_EQ(result.profile.front().k, 0.0f);
    EXPECT_EQ(result.profile.back().k, 9999.99902f);
    for (std::size_t i = 0; i < result.profile.size(); ++i) {
      const float k = result.profile[i].k;
      if (i > 0) {
        EXPECT_LT(result.profile[i - 1].k, k);
      }
      const std::string field = batch::coefficientField(k);
      ASSERT_EQ(field.size(), 10u) << k;
      EXPECT_EQ(batch::coefficientWithFiveDecimals(std::stod(field)), k)
          << field;
      if (i % 25 == 0 || k == result.k) {
        batch::FlowMetrics metrics;
        ASSERT_TRUE(batch::metricsAt(truth, observed, k, metrics));
        EXPECT_EQ(result.profile[i].value,
                  batch::objectiveValue(objective, metrics))
            << field;
      }
    }
  }
}

// The interval's ends are held K whose objective lies within the tolerance
// of the best, and the held K beyond each lies further below; an interval
// that reaches an end of the range says so.
TEST(CalibrationTest, TheIntervalEndsWhereTheObjectiveLeavesTheTolerance) {
  const TempDir dir;
  DischargeModel truth = loadedModel(dir, fixtureWithK("0.60000"));
  const std::vector<ObservedMonth> observed =
      observedFrom(truth.loadedDischarge(),
                   [](int i) { return 1.0 + 0.25 * std::sin(1.7 * i + 0.3); });
  const struct {
    double low, high, tolerance;
    bool lowReached, highReached;
  } cases[] = {
      {0.0, 2.0, 0.01, false, false},       {0.0, 2.0, 0.1, false, false},
      {0.0, 2.0, 0.0, false, false},        {0.55, 0.6, 0.01, true, true},
      {0.0, 9999.99902, 0.5, false, false}, {0.3, 9999.99902, 5.0, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.low) + " " + std::to_string(c.high) + " " +
                 std::to_string(c.tolerance));
    batch::CalibrationSettings settings = range(c.low, c.high);
    settings.tolerance = c.tolerance;
    batch::Calibration result;
    std::vector<batch::Diagnostic> messages;
    ASSERT_TRUE(batch::calibrate(truth, observed, settings, result, messages));
    const auto nseAt = [&](float k) {
      batch::FlowMetrics metrics;
      EXPECT_TRUE(batch::metricsAt(truth, observed, k, metrics));
      return *metrics.nse;
    };
    const double threshold = *result.metrics.nse - c.tolerance;
    EXPECT_LE(result.intervalLow, result.k);
    EXPECT_GE(result.intervalHigh, result.k);
    EXPECT_GE(nseAt(result.intervalLow), threshold);
    EXPECT_GE(nseAt(result.intervalHigh), threshold);
    EXPECT_EQ(result.lowReached, c.lowReached);
    EXPECT_EQ(result.highReached, c.highReached);
    if (c.lowReached) {
      EXPECT_EQ(result.intervalLow, result.lowest);
    } else {
      EXPECT_LT(nseAt(batch::heldKBelow(result.intervalLow)), threshold);
    }
    if (c.highReached) {
      EXPECT_EQ(result.intervalHigh, result.highest);
    } else {
      EXPECT_LT(nseAt(batch::heldKAbove(result.intervalHigh)), threshold);
    }
  }
}

TEST(CalibrationTest, TheSearchStaysInsideTheRange) {
  const TempDir dir;
  DischargeModel truth = loadedModel(dir, fixtureWithK("0.43700"));
  const std::vector<ObservedMonth> observed =
      observedFrom(truth.loadedDischarge(), [](int) { return 1.0; });
  batch::Calibration result;
  std::vector<batch::Diagnostic> messages;
  ASSERT_TRUE(
      batch::calibrate(truth, observed, range(0.8, 1.2), result, messages));
  EXPECT_EQ(result.k, 0.8f);
}

TEST(CalibrationTest, NoMonthInCommon) {
  const TempDir dir;
  DischargeModel model = loadedModel(dir, fixtureWithK("0.35000"));
  batch::Calibration result;
  std::vector<batch::Diagnostic> messages;
  EXPECT_FALSE(batch::calibrate(model, {{1999, 1, 5.0}, {1999, 2, 6.0}},
                                range(0.0, 2.0), result, messages));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(batch::formatDiagnostic(messages[0]),
            model.path() +
                ": error: no month of the observed flows matches a computed "
                "month\n");
}

// LOWEST_K and HIGHEST_K are the outermost singles the F10.5 field holds:
// each is written in 10 columns and reads back as itself, and the next
// single beyond takes 11.
TEST(CalibrationTest, TheEndsOfTheKRangeAreTheFieldsOutermostSingles) {
  const struct {
    double end;
    float beyond;
    const char* field;
  } ends[] = {{batch::LOWEST_K, -1000.0f, "-999.99994"},
              {batch::HIGHEST_K, 10000.0f, "9999.99902"}};
  for (const auto& e : ends) {
    const float k = batch::coefficientWithFiveDecimals(e.end);
    EXPECT_EQ(batch::coefficientField(k), e.field);
    EXPECT_EQ(batch::coefficientWithFiveDecimals(std::stod(e.field)), k);
    EXPECT_EQ(std::nextafter(k, e.beyond), e.beyond);
    EXPECT_EQ(batch::coefficientField(e.beyond), "");
  }
  // A search that could never narrow, or reach K the field can't hold, is
  // refused before it starts.
  const TempDir dir;
  DischargeModel model = loadedModel(dir, fixtureWithK("0.35000"));
  const std::vector<ObservedMonth> observed =
      observedFrom(model.loadedDischarge(), [](int) { return 1.0; });
  batch::Calibration result;
  std::vector<batch::Diagnostic> messages;
  EXPECT_FALSE(batch::calibrate(model, observed, range(0.0, HUGE_VAL), result,
                                messages));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(
      batch::formatDiagnostic(messages[0]),
      model.path() + ": error: --k-range takes finite numbers, not inf\n");
}

TEST(CalibrationTest, CoefficientFieldAndItsReplacement) {
  EXPECT_EQ(batch::coefficientField(0.437f), "   0.43700");
  EXPECT_EQ(batch::coefficientField(12345.5f), "");  // 11 bytes
  EXPECT_EQ(batch::coefficientWithFiveDecimals(0.4370049), 0.437f);
  // The closing record keeps its count and what stands after column 15; a
  // short record is filled with blanks; the line end is kept.
  EXPECT_EQ(batch::replaceCoefficient("a\r\n   12   0.35000 note\r\nz\r\n", 2,
                                      "   0.43700"),
            "a\r\n   12   0.43700 note\r\nz\r\n");
  EXPECT_EQ(batch::replaceCoefficient("a\n   12\n", 2, "   0.43700"),
            "a\n   12   0.43700\n");
  EXPECT_EQ(batch::replaceCoefficient("a\n   12  .35", 2, "   0.43700"),
            "a\n   12   0.43700");
}

}  // namespace
}  // namespace kajiyama::testing
