/*
 * Pairs computed with observed months and searches for the K that gives the chosen objective its
 * largest value. K is handled as the closing record can hold it: candidates pass through 5-decimal
 * text and back to a single before the model runs. calibrate checks the range and the observed
 * flows, then scans, refines around the best point and looks for both ends of the interval near
 * it. These steps share one KSearch, which remembers the K tried and the best so far, so their
 * order matters: each starts from what the one before has tried.
 */
#include "batch/fit/calibration.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <set>
#include <utility>

#include "arithmetic/decimal_text.h"
#include "batch/inputs/csv_table.h"
#include "input/field_rewrite.h"
#include "input/input_format.h"
#include "records/field_input.h"

namespace kajiyama::batch {

namespace {

// One unit of the field's last decimal. It has to agree with COEFFICIENT_DECIMALS, since the steps
// from one held K to the next are built from both.
constexpr double FINEST_STEP = 0.00001;
constexpr int COEFFICIENT_DECIMALS = input::COEFFICIENT_FIELD.decimals;
constexpr int COEFFICIENT_WIDTH = input::COEFFICIENT_FIELD.width;

}  // namespace

std::vector<std::optional<double>> observedByRow(
    const std::vector<DischargeYear>& computed,
    const std::vector<ObservedMonth>& observed) {
  std::map<std::pair<long, int>, double> flows;
  for (const ObservedMonth& month : observed) {
    // emplace keeps the entry already there, so of two observations for the same month the first
    // counts.
    flows.emplace(std::make_pair(month.year, month.month), month.discharge);
  }
  std::vector<std::optional<double>> byRow;
  std::set<long> seen;
  for (const DischargeYear& year : computed) {
    const std::optional<long> label = parseWhole(year.label);
    // The label is tested before it is dereferenced. insert tells whether the year is new: a
    // second row labelled 1981 gets empty months, so that no observation is paired twice.
    const bool matched = label && seen.insert(*label).second;
    for (int month = 1; month <= MONTHS; ++month) {
      const auto flow = matched ? flows.find({*label, month}) : flows.end();
      // An unmatched month still adds an empty element. pairMonths finds the year and month from
      // the position alone, so a skipped one would shift all that follow.
      byRow.push_back(flow == flows.end() ? std::nullopt
                                          : std::optional(flow->second));
    }
  }
  return byRow;
}

PairedMonths pairMonths(const std::vector<DischargeYear>& computed,
                        const std::vector<ObservedMonth>& observed) {
  const std::vector<std::optional<double>> byRow =
      observedByRow(computed, observed);
  PairedMonths pairs;
  for (std::size_t i = 0; i < byRow.size(); ++i) {
    if (!byRow[i]) continue;
    pairs.observed.push_back(*byRow[i]);
    // Undoes the row-by-row numbering: element 14 is year row 1, month index 2, the third month of
    // the second year.
    pairs.computed.push_back(
        static_cast<double>(computed[i / MONTHS].discharge[i % MONTHS]));
  }
  return pairs;
}

namespace {

bool heldEnds(double low, double high, float& lowest, float& highest);

}  // namespace

std::string numberText(double value) {
  // Below 1e15 a whole number prints in at most 16 characters, sign included, so the 32 bytes
  // suffice. The finite test comes first and leaves inf and NaN to shortestText.
  if (std::isfinite(value) && std::fabs(value) < 1e15 &&
      value == std::floor(value)) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
  }
  return shortestText(value);
}

namespace {

std::string shown(double value) { return numberText(value); }

std::string fiveDecimals(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", COEFFICIENT_DECIMALS, value);
  return text;
}

}  // namespace

std::string kRangeProblem(double low, double high) {
  // This test comes first because NaN compares false with everything and would slip through the
  // sign and size tests below.
  for (const double end : {low, high}) {
    if (!std::isfinite(end)) {
      return "--k-range takes finite numbers, not " + shown(end);
    }
  }
  if (low < 0.0 || high < 0.0) {
    return "--k-range: K below 0 makes the runoff exceed the rainfall (by "
           "138.6 \xC3\x97 |K| mm a month or more): A must be at least 0";
  }
  for (const double end : {low, high}) {
    if (end > HIGHEST_K) {
      return "--k-range: " + shown(end) + " is above " + shown(HIGHEST_K) +
             ", the largest K that the closing record's F10.5 field holds";
    }
  }
  if (!(low <= high)) return "--k-range A B needs A <= B";
  float lowest = 0.0f;
  float highest = 0.0f;
  // Comes last, as heldEnds expects ends that are finite, in order and within what the field
  // holds.
  if (!heldEnds(low, high, lowest, highest)) {
    return "--k-range: no K from " + shown(low) + " to " + shown(high) +
           " is one the closing record's F10.5 field holds: it holds K in "
           "steps of 0.00001";
  }
  return {};
}

float coefficientWithFiveDecimals(double value) {
  // Going through the text rounds twice, to 5 decimals and then to a single, as happens to a K
  // written in the field: 0.1234567 becomes "0.12346" and then the single for that. Rounding
  // straight to a single could give a K that the field doesn't hold.
  const float k =
      records::convertReal(fiveDecimals(value), COEFFICIENT_DECIMALS).value;
  return k == 0.0f ? 0.0f : k;  // "-0.00000" is 0 too
}

double shownK(float k) {
  return readDecimal(fiveDecimals(static_cast<double>(k))).value_or(0.0);
}

namespace {

// Whether the singles next to `k` lie 0.00001 or more apart, so that every
// one of them is held.
bool everySingleHeld(float k, float toward) {
  // The direction matters where the spacing changes: from 128 the next single up is about
  // 0.0000153 away, the next one down only 0.0000076. So 128 steps up by a single but down by a
  // decimal, to 127.99999.
  return std::fabs(static_cast<double>(std::nextafter(k, toward)) -
                   static_cast<double>(k)) >= FINEST_STEP;
}

}  // namespace

float heldKAbove(float k) {
  if (everySingleHeld(k, HUGE_VALF)) return std::nextafter(k, HUGE_VALF);
  // The step starts from the shown decimals, not from the single, so that the single's rounding
  // error doesn't build up over many steps. Singles are closer together than 0.00001 here, so the
  // result is a different single.
  return coefficientWithFiveDecimals(shownK(k) + FINEST_STEP);
}

float heldKBelow(float k) {
  if (everySingleHeld(k, -HUGE_VALF)) return std::nextafter(k, -HUGE_VALF);
  return coefficientWithFiveDecimals(shownK(k) - FINEST_STEP);
}

namespace {

// The lowest and the highest held K whose 5 decimals lie from `low` to
// `high`; false when there is none.
bool heldEnds(double low, double high, float& lowest, float& highest) {
  // Rounding can carry an end just outside the range, and one step back inside is enough. For
  // 0.123451 to 0.123459, the low end rounds to 0.12345 and moves up to 0.12346, the high end
  // rounds to 0.12346 and moves down to 0.12345; the ends have crossed, so no K is held.
  lowest = coefficientWithFiveDecimals(low);
  // Compared by the shown decimals, because the single for 0.7 is slightly below 0.7 and would
  // otherwise be taken as outside a range that starts there.
  if (shownK(lowest) < low) lowest = heldKAbove(lowest);
  highest = coefficientWithFiveDecimals(high);
  if (shownK(highest) > high) highest = heldKBelow(highest);
  return lowest <= highest;
}

}  // namespace

std::string coefficientField(float k) {
  char text[64];
  std::snprintf(text, sizeof text, "%*.*f", COEFFICIENT_WIDTH,
                COEFFICIENT_DECIMALS, static_cast<double>(k));
  const std::string field = text;
  // The width given to snprintf is only a minimum: 0.437 is padded with three blanks to 10
  // columns, but a longer number is not cut and has to be turned down here.
  if (field.size() != COEFFICIENT_WIDTH) return {};
  return field;
}

const ObjectiveName OBJECTIVES[4] = {
    {Objective::kNse, "nse", "NSE", "the Nash-Sutcliffe efficiency"},
    {Objective::kKge, "kge", "KGE", "the Kling-Gupta efficiency (2009)"},
    {Objective::kKge2012, "kge2012", "KGE\xE2\x80\xB2",
     "the Kling-Gupta efficiency of 2012, KGE\xE2\x80\xB2"},
    {Objective::kLogNse, "lognse", "lnNSE",
     "the Nash-Sutcliffe efficiency of ln(Q + \xCE\xB5)"},
};

const ObjectiveName& objectiveName(Objective objective) {
  for (const ObjectiveName& name : OBJECTIVES) {
    if (name.objective == objective) return name;
  }
  // Reached only by a value outside the enumeration, as the table has a row for each of its four.
  // A new Objective needs its row too, or it would go by the name of the first.
  return OBJECTIVES[0];
}

std::optional<Objective> objectiveNamed(std::string_view key) {
  for (const ObjectiveName& name : OBJECTIVES) {
    if (name.key == key) return name.objective;
  }
  return std::nullopt;
}

std::optional<double> objectiveValue(Objective objective,
                                     const FlowMetrics& metrics) {
  switch (objective) {
    case Objective::kNse:
      return metrics.nse;
    case Objective::kKge:
      return metrics.kge;
    case Objective::kKge2012:
      return metrics.kge2012;
    case Objective::kLogNse:
      return metrics.logNse;
  }
  return std::nullopt;
}

std::vector<ObservedMonth> observedIn(
    const std::vector<ObservedMonth>& observed, long from, long to) {
  std::vector<ObservedMonth> months;
  for (const ObservedMonth& month : observed) {
    // Both end years count, and the order of the months is kept; with `from` after `to` the result
    // is empty.
    if (month.year >= from && month.year <= to) months.push_back(month);
  }
  return months;
}

bool metricsAt(DischargeModel& model,
               const std::vector<ObservedMonth>& observed, float k,
               FlowMetrics& metrics) {
  std::vector<DischargeYear> years;
  // On false `metrics` is left as the caller had it.
  if (!model.discharge(k, years)) return false;
  const PairedMonths pairs = pairMonths(years, observed);
  metrics = flowMetrics(pairs.observed, pairs.computed);
  return true;
}

namespace {

constexpr int SCAN_POINTS = 201;

// The search over the held K of [lowest, highest], each K tried once.
class KSearch {
 public:
  KSearch(DischargeModel& model, const std::vector<ObservedMonth>& observed,
          Objective objective, float lowest, float highest)
      : model_(model),
        observed_(observed),
        objective_(objective),
        lowest_(lowest),
        highest_(highest) {}

  // The objective at the held K nearest `candidate` within the range, that
  // K in `k`; -inf where it has no value.
  double at(double candidate, float& k) {
    // Clamped after the rounding, which could itself carry the candidate past an end. Both ends
    // are held K, so the result is one too.
    k = std::clamp(coefficientWithFiveDecimals(candidate), lowest_, highest_);
    return at(k);
  }
  // Takes `k` as it is, neither rounded nor clamped: the caller has to pass a held K within the
  // range.
  double at(float k) {
    // Later steps come back to the same K often, and each would cost a run of the model. A K at
    // which the run stopped is remembered as well, with -inf.
    if (const auto known = tried_.find(k); known != tried_.end()) {
      return known->second.value;
    }
    Tried point;
    if (metricsAt(model_, observed_, k, point.metrics)) {
      point.value = objectiveValue(objective_, point.metrics)
                        .value_or(-std::numeric_limits<double>::infinity());
    }
    tried_.emplace(k, point);
    // Only a strictly better value replaces the best, so among equals the K tried first stays. The
    // first K is taken even at -inf, so that best() names a K in the map.
    if (point.value > bestValue_ || !any_) {
      any_ = true;
      best_ = k;
      bestValue_ = point.value;
    }
    return point.value;
  }

  float best() const { return best_; }
  double bestValue() const { return bestValue_; }
  // Only for a K already tried: map::at throws for another.
  const FlowMetrics& metricsOf(float k) const { return tried_.at(k).metrics; }
  int runs() const { return static_cast<int>(tried_.size()); }

  // The K tried, from the lowest up.
  std::vector<float> triedK() const {
    std::vector<float> ks;
    for (const auto& [k, point] : tried_) ks.push_back(k);
    return ks;
  }

  std::vector<ProfilePoint> profile() const {
    std::vector<ProfilePoint> points;
    for (const auto& [k, point] : tried_) {
      points.push_back({k, std::isfinite(point.value)
                               ? std::optional<double>(point.value)
                               : std::nullopt});
    }
    return points;
  }

 private:
  struct Tried {
    double value = -std::numeric_limits<double>::infinity();
    FlowMetrics metrics;
  };

  // Held by reference, so the model and the observed months have to outlive the search.
  DischargeModel& model_;
  const std::vector<ObservedMonth>& observed_;
  Objective objective_;
  float lowest_;
  float highest_;
  std::map<float, Tried> tried_;
  bool any_ = false;
  float best_ = 0.0f;
  double bestValue_ = -std::numeric_limits<double>::infinity();
};

// 1. The scan, evenly in ln(1 + K); the K of the scan, from the lowest up.
std::vector<float> scan(KSearch& search, float lowest, float highest) {
  const double from = std::log1p(static_cast<double>(lowest));
  const double to = std::log1p(static_cast<double>(highest));
  std::vector<float> ks;
  for (int i = 0; i < SCAN_POINTS; ++i) {
    // The two ends are tried as they are, since a way through log1p and expm1 could miss them by a
    // rounding. intervalEnd relies on both having been tried.
    float k = i == 0 ? lowest : highest;
    if (i == 0 || i == SCAN_POINTS - 1) {
      search.at(k);
    } else {
      // From 0 to 2, point 100 of 0 to 200 lies at the square root of 3 less 1, K = 0.73205, not
      // at 1: the points are denser where K is small.
      search.at(std::expm1(from + (to - from) * i / (SCAN_POINTS - 1)), k);
    }
    // In a narrow range several points round to the same held K. They come in rising order, so a
    // look at the last one kept is enough to drop repeats.
    if (ks.empty() || ks.back() != k) ks.push_back(k);
  }
  return ks;
}

// 2. Grids of 21 points between `from` and `to`, ten times finer each
// around the best, down to the field's step; then the held K beside the
// best until neither is better.
void refine(KSearch& search, float from, float to) {
  constexpr int GRID_POINTS = 21;
  double low = from;
  double high = to;
  for (;;) {
    // 21 points make 20 steps. A stretch of 0.02 gives steps of 0.001; the next one, a step to
    // each side of the best, is 0.002 wide and gives 0.0001.
    const double step = (high - low) / (GRID_POINTS - 1);
    float k = 0.0f;
    for (int i = 0; i < GRID_POINTS; ++i) {
      search.at(i == GRID_POINTS - 1 ? high : low + step * i, k);
    }
    const float best = search.best();
    const double heldStep =
        static_cast<double>(heldKAbove(best)) - static_cast<double>(best);
    // The field's step is taken at the best K: near 5000 the singles lie about 0.00049 apart, and
    // finer grids would only meet the same K again. With `from` equal to `to` the step is 0 and
    // the loop ends here at once.
    if (step <= heldStep) break;
    // Kept between the scan's neighbours, so with the best at one of them the next grid reaches to
    // one side only.
    low = std::max(static_cast<double>(from), static_cast<double>(best) - step);
    high = std::min(static_cast<double>(to), static_cast<double>(best) + step);
  }
  // Climbs one held K at a time. The best moves only to a strictly larger value, so the climb
  // ends, and the two tests keep it between `from` and `to`.
  for (float best = search.best();;) {
    if (best > from) search.at(heldKBelow(best));
    if (best < to) search.at(heldKAbove(best));
    if (search.best() == best) break;
    best = search.best();
  }
}

// 3. One end of the interval: from the best outwards (`down` towards the
// lowest K) over the K tried to the first below `threshold`, then halving
// between it and the K before it down to the field's step. The last K at
// or above the threshold; `reached` when that is the end of the range.
float intervalEnd(KSearch& search, double threshold, bool down, bool& reached) {
  // A copy of the K tried so far; those that the halving adds below don't enter it.
  const std::vector<float> ks = search.triedK();
  auto at = std::find(ks.begin(), ks.end(), search.best());
  float inside = *at;
  std::optional<float> outside;
  while (down ? at != ks.begin() : std::next(at) != ks.end()) {
    at = down ? std::prev(at) : std::next(at);
    // These K are all known, so the walk outwards costs no run. A K where the run stopped counts
    // as -inf and ends the interval.
    if (search.at(*at) < threshold) {
      outside = *at;
      break;
    }
    inside = *at;
  }
  // With none below the threshold the walk has come to the last K of the list, an end of the
  // range, because the scan tried both ends.
  reached = !outside;
  if (!outside) return inside;
  // Throughout, `inside` is at or above the threshold and `outside` below it. The loop ends when
  // no held K is left between them.
  for (;;) {
    const float next = down ? heldKBelow(inside) : heldKAbove(inside);
    if (next == *outside) break;
    float middle = 0.0f;
    search.at((static_cast<double>(inside) + static_cast<double>(*outside)) / 2,
              middle);
    // If rounding puts the middle on one of the two, the next held K is taken instead. It lies
    // strictly between them, so the gap shrinks with every turn.
    if (middle == inside || middle == *outside) middle = next;
    if (search.at(middle) >= threshold) {
      inside = middle;
    } else {
      outside = middle;
    }
  }
  return inside;
}

}  // namespace

bool calibrate(DischargeModel& model,
               const std::vector<ObservedMonth>& observed,
               const CalibrationSettings& settings, Calibration& result,
               std::vector<Diagnostic>& messages) {
  // Cleared first, so that after a failure no figures of an earlier call are left.
  result = {};
  const auto fail = [&](std::string text) {
    messages.push_back({model.path(), 0, 0, Severity::kError, std::move(text)});
    return false;
  };
  // Beyond these the grid never narrows (an infinite end) or K is no
  // longer one the closing record holds.
  if (std::string problem = kRangeProblem(settings.low, settings.high);
      !problem.empty()) {
    return fail(std::move(problem));
  }
  const ObjectiveName& name = objectiveName(settings.objective);
  // Only the pairing and the observed flows are used here; the computed flows of these pairs are
  // not scored.
  const PairedMonths pairs = pairMonths(model.loadedDischarge(), observed);
  if (pairs.observed.empty()) {
    return fail("no month of the observed flows matches a computed month");
  }
  // Flows computed as observed give the objective its best value, unless
  // the observed flows themselves leave it without one.
  if (!objectiveValue(settings.objective,
                      flowMetrics(pairs.observed, pairs.observed))) {
    // Looks for two neighbours that differ: 3, 3, 4 has a pair, 3, 3, 3 has none and counts as
    // equal, as does a single month.
    const bool equal =
        std::adjacent_find(pairs.observed.begin(), pairs.observed.end(),
                           std::not_equal_to<>()) == pairs.observed.end();
    return fail(equal ? "the observed flows are all equal: " +
                            std::string(name.words) + " has no value"
                      : "the observed flows give " + std::string(name.words) +
                            " no value");
  }

  // The answer needs no test, since kRangeProblem has already made the same call and refused a
  // range without a held K.
  heldEnds(settings.low, settings.high, result.lowest, result.highest);
  KSearch search(model, observed, settings.objective, result.lowest,
                 result.highest);
  const std::vector<float> scanned =
      scan(search, result.lowest, result.highest);
  if (!std::isfinite(search.bestValue())) {
    return fail("every coefficient tried stops the run or gives " +
                std::string(name.words) + " no value");
  }
  // Must come right after the scan: until refine tries more, the best is surely among the scanned
  // K, and the iterators below may be dereferenced.
  const auto best = std::find(scanned.begin(), scanned.end(), search.best());
  // A best at an end of the scan has no neighbour on that side and is its own limit there.
  refine(search, best == scanned.begin() ? *best : *std::prev(best),
         std::next(best) == scanned.end() ? *best : *std::next(best));

  // Halving towards an end of the interval may come upon a K better still
  // (the top is rough with the singles' rounding of the flows): the
  // interval is then sought again around that one.
  for (float found = search.best();; found = search.best()) {
    const double threshold = search.bestValue() - settings.tolerance;
    result.intervalLow =
        intervalEnd(search, threshold, true, result.lowReached);
    result.intervalHigh =
        intervalEnd(search, threshold, false, result.highReached);
    if (search.best() == found) break;
  }
  result.k = search.best();
  result.metrics = search.metricsOf(result.k);
  // With a single K in the range both flags stay false, as its being at an end says nothing about
  // a better K beyond.
  const bool one = result.lowest == result.highest;
  result.atLowEnd = !one && result.k == result.lowest;
  result.atHighEnd = !one && result.k == result.highest;
  // Read after the interval search, so the count and the profile include the K tried while
  // halving.
  result.runs = search.runs();
  result.profile = search.profile();
  return true;
}

std::string replaceCoefficient(std::string_view bytes, long closingLine,
                               std::string_view field) {
  // `field` is passed on without a look at its width, so it should be the 10 bytes that
  // coefficientField gives.
  return input::rewriteFields(
      bytes,
      {{closingLine, input::COEFFICIENT_FIELD.first, std::string(field)}});
}

}  // namespace kajiyama::batch
