/*
 * Loads the two sides of a comparison, matches observed rows to computed years by year label, and
 * turns the counts and the measures into warnings, text and JSON. loadComparison fills the model
 * and the observed flows; countFlows reduces them to a FlowCounts, which the warning and counts
 * functions below only read. metricsText and metricsJson do the same for a FlowMetrics. A measure
 * without a value passes through small helpers that turn it into "n/a", an empty note or null, so
 * neither function tests each measure itself. Nothing is kept between calls.
 */
#include "batch/fit/flow_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "batch/diagnostics/diagnostics.h"
#include "batch/files/file_bytes.h"
#include "batch/inputs/csv_table.h"
#include "batch/outputs/json_writer.h"

namespace kajiyama::batch {

namespace {

constexpr std::size_t NAME_COLUMNS = 6;

std::string fixed(double value, int decimals) {
  // A value that rounds to zero shows as 0, without a minus sign.
  const double shown =
      std::fabs(value) < 0.5 * std::pow(10.0, -decimals) ? 0.0 : value;
  // The largest double has 309 digits before the point, so sign, point, the few decimals asked for
  // here and the final zero byte still fit.
  char number[400];
  std::snprintf(number, sizeof number, "%.*f", decimals, shown);
  return number;
}

// `name` and blanks up to 6 columns (a UTF-8 character is one column), the
// value right-aligned in 10 columns, the unit, and the note after two
// blanks.
std::string line(std::string_view name, const std::optional<double>& value,
                 int decimals, std::string_view unit,
                 const std::string& note = {}) {
  std::string text = "  ";
  text += name;
  std::size_t columns = 0;
  // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted: "KGE′" is 6 bytes
  // but 4 columns.
  for (const char c : name) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++columns;
  }
  // The cap at NAME_COLUMNS keeps the unsigned difference from wrapping and leaves at least one
  // blank after a long name. "NSE" gets 4 blanks.
  text.append(NAME_COLUMNS + 1 - std::min(columns, NAME_COLUMNS), ' ');
  const std::string number = value ? fixed(*value, decimals) : "n/a";
  // A number of 10 characters or more is written whole and pushes the rest of the line to the
  // right; "n/a" gets 7 blanks before it.
  text.append(number.size() < 10 ? 10 - number.size() : 0, ' ');
  text += number;
  // Unit and note belong to a value, so after "n/a" both are left out even when the caller passes
  // them.
  if (value && !unit.empty()) {
    text += ' ';
    text += unit;
  }
  if (value && !note.empty()) {
    text += "  ";
    text += note;
  }
  text += '\n';
  return text;
}

// "r 0.9958, α 0.9876, β 0.9952"
std::string components(const std::optional<double>& r, std::string_view name,
                       const std::optional<double>& middle,
                       const std::optional<double>& beta) {
  // One missing part drops the whole note, since line() takes an empty string as no note.
  if (!r || !middle || !beta) return {};
  return "r " + fixed(*r, 4) + ", " + std::string(name) + " " +
         fixed(*middle, 4) + ", \xCE\xB2 " + fixed(*beta, 4);
}

// ε in four significant digits: 0.02500, 123.4.
std::string epsilonText(double epsilon) {
  char number[64];
  std::snprintf(number, sizeof number, "%.4g", epsilon);
  return number;
}

// `rate` is called only with a value present. Without one the result is empty, which line() leaves
// out.
template <class Rate>
std::string rating(const std::optional<double>& value, Rate rate) {
  return value ? std::string(ratingName(rate(*value))) : std::string();
}

// A default-constructed JSON value is null, so the key stays in the object with null rather than
// being absent.
nlohmann::ordered_json valueOrNull(const std::optional<double>& value) {
  return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json();
}

// The JSON counterpart of rating(): the same rating names, but null in place of an empty string.
template <class Rate>
nlohmann::ordered_json ratingOrNull(const std::optional<double>& value,
                                    Rate rate) {
  return value ? nlohmann::ordered_json(ratingName(rate(*value)))
               : nlohmann::ordered_json();
}

}  // namespace

// The text is UTF-8 spelled in hex escapes. A literal is broken after an escape when the next
// character is a hex digit, as in "\xCF\x83" "c", because the c would otherwise be read as part of
// the escape. The limit of 24 months is written out here and must be changed together with
// FEW_MONTHS.
const char* const MEASURES_HELP =
    "Measures over the n months compared, observed o and computed c, with "
    "means \xC5\x8D and c\xCC\x84, standard deviations \xCF\x83o and "
    "\xCF\x83"
    "c (divided by n) and Pearson's correlation r:\n"
    "  NSE    1 - \xCE\xA3(c - o)\xC2\xB2 / \xCE\xA3(o - \xC5\x8D)\xC2\xB2"
    "  (Nash and Sutcliffe 1970)\n"
    "  KGE    1 - \xE2\x88\x9A((r - 1)\xC2\xB2 + (\xCE\xB1 - 1)\xC2\xB2 + "
    "(\xCE\xB2 - 1)\xC2\xB2), \xCE\xB1 = \xCF\x83"
    "c/\xCF\x83o, "
    "\xCE\xB2 = c\xCC\x84/\xC5\x8D  (Gupta et al. 2009)\n"
    "  KGE\xE2\x80\xB2   1 - \xE2\x88\x9A((r - 1)\xC2\xB2 + "
    "(\xCE\xB3 - 1)\xC2\xB2 + (\xCE\xB2 - 1)\xC2\xB2), \xCE\xB3 = "
    "(\xCF\x83"
    "c/c\xCC\x84)/(\xCF\x83o/\xC5\x8D)  (Kling et al. 2012)\n"
    "  lnNSE  NSE of ln(q + \xCE\xB5), \xCE\xB5 = \xC5\x8D/100, so that "
    "a month without flow has a logarithm\n"
    "  RSR    \xE2\x88\x9A\xCE\xA3(c - o)\xC2\xB2 / "
    "\xE2\x88\x9A\xCE\xA3(o - \xC5\x8D)\xC2\xB2  (Moriasi et al. 2007)\n"
    "  VE     1 - \xCE\xA3|c - o| / \xCE\xA3o, volumetric efficiency  "
    "(Criss and Winston 2008)\n"
    "  r\xC2\xB2     r\xC2\xB2, the squared Pearson correlation\n"
    "  PBIAS  100 \xCE\xA3(c - o) / \xCE\xA3o %: above 0 when the computed "
    "flows are too high (Moriasi et al. 2007 write 100 \xCE\xA3(o - c) / "
    "\xCE\xA3o, the opposite sign)\n"
    "  MAE    \xCE\xA3|c - o| / n m\xC2\xB3/s;  RMSE  "
    "\xE2\x88\x9A(\xCE\xA3(c - o)\xC2\xB2 / n) m\xC2\xB3/s\n"
    "Ratings of monthly streamflow after Moriasi et al. (2007): very good "
    "NSE > 0.75, RSR <= 0.50, |PBIAS| < 10; good NSE > 0.65, RSR <= 0.60, "
    "|PBIAS| < 15; satisfactory NSE > 0.50, RSR <= 0.70, |PBIAS| < 25; "
    "unsatisfactory otherwise.\n"
    "A discharge below 0 or not finite is an error unless declared with "
    "--missing-value; fewer than 24 months compared, or a year label on "
    "more than one computed year, is a warning. Every measure stays finite "
    "for any finite flows: the sums are formed over the flows divided by a "
    "power of two near the largest.";

// The table is read before the model is run, so an unreadable or malformed table ends the call
// with one message and leaves `model` untouched.
bool loadComparison(const std::string& input, const std::string& observedPath,
                    const std::vector<std::string>& missingCodes,
                    DischargeModel& model, ObservedFlows& observed,
                    std::vector<Diagnostic>& messages) {
  std::string bytes;
  if (const std::optional<FileFailure> failure =
          readWholeFile(observedPath, bytes)) {
    messages.push_back(fileFailureDiagnostic(*failure));
    return false;
  }
  TableError tableError;
  if (!readObservedFlows(bytes, missingCodes, observed, tableError)) {
    messages.push_back(tableDiagnostic(observedPath, tableError));
    return false;
  }
  return model.load(input, messages);
}

bool loadComparison(const std::string& input, const std::string& observedPath,
                    DischargeModel& model, std::vector<ObservedMonth>& observed,
                    std::vector<Diagnostic>& messages) {
  ObservedFlows flows;
  const bool loaded =
      loadComparison(input, observedPath, {}, model, flows, messages);
  // The months are moved out even when loading failed, so the caller's earlier contents are
  // replaced either way. The rows without a discharge are dropped with `flows`.
  observed = std::move(flows.months);
  return loaded;
}

// Collects the computed year labels first, then sorts every observed row by whether its year is
// among them. With computed labels 1990, 1991 and 1991, 12 flows of 1990, 10 of 1991 and 2 missing
// in 1991, compared is 22, missing 2 and unobserved 36 - 22 - 2 = 12, the months of the repeated
// row.
FlowCounts countFlows(const std::vector<DischargeYear>& computed,
                      const ObservedFlows& observed) {
  FlowCounts counts;
  counts.rows = observed.rows();
  std::set<long> years;
  for (const DischargeYear& year : computed) {
    const std::optional<long> label = parseWhole(year.label);
    // A label that is no whole number matches no observed row, yet its 12 months still count as
    // unobserved through computed.size().
    if (!label) continue;
    // The insertion fails from the second occurrence on; the search keeps a label that occurs
    // three times from being listed twice.
    if (!years.insert(*label).second &&
        std::find(counts.repeatedYears.begin(), counts.repeatedYears.end(),
                  *label) == counts.repeatedYears.end()) {
      counts.repeatedYears.push_back(*label);
    }
  }
  for (const ObservedMonth& month : observed.months) {
    // The conditional yields the counter itself, so the increment lands on exactly one of the two.
    ++(years.count(month.year) ? counts.compared : counts.outside);
  }
  for (const ObservedMonth& month : observed.missing) {
    ++(years.count(month.year) ? counts.missing : counts.outside);
  }
  // Needs at most one observed row for each month of a year; with more, the unsigned difference
  // could wrap.
  counts.unobserved =
      MONTHS * computed.size() - counts.compared - counts.missing;
  return counts;
}

// Repeated years come first, in the order countFlows found them, and the warning on too few months
// last.
std::vector<Diagnostic> comparisonWarnings(const FlowCounts& counts,
                                           const std::string& input,
                                           const std::string& observedPath) {
  std::vector<Diagnostic> warnings;
  for (const long year : counts.repeatedYears) {
    const std::string label = std::to_string(year);
    warnings.push_back(
        {input, 0, 0, Severity::kWarning,
         "the year label " + label +
             " is on more than one computed year; the observed flows of " +
             label + " are compared with the first"});
  }
  // The limit itself passes: 24 months give no warning, 23 do, and so does a comparison of none.
  if (counts.compared < FEW_MONTHS) {
    warnings.push_back({observedPath, 0, 0, Severity::kWarning,
                        "only " + std::to_string(counts.compared) +
                            (counts.compared == 1 ? " month" : " months") +
                            " compared; measures of fewer than " +
                            std::to_string(FEW_MONTHS) +
                            " months say little of the fit"});
  }
  return warnings;
}

// The first line reads as a sum, which holds because countFlows puts each row in exactly one of
// the three counts. `observedName` is inserted as it stands, so a caller with a raw path passes it
// through printableText first, as countsText does.
std::vector<std::string> countsLines(const FlowCounts& counts,
                                     const std::string& observedName) {
  return {"rows of " + observedName + ": " + std::to_string(counts.rows) +
              " = " + std::to_string(counts.compared) + " compared + " +
              std::to_string(counts.missing) + " missing + " +
              std::to_string(counts.outside) + " outside the computed years",
          "computed months without an observed row: " +
              std::to_string(counts.unobserved)};
}

std::string countsText(const FlowCounts& counts,
                       const std::string& observedPath) {
  std::string text;
  for (const std::string& line :
       countsLines(counts, printableText(observedPath))) {
    text += "  " + line + "\n";
  }
  return text;
}

// An ordered_json keeps the order of insertion, so the order of these assignments is the order in
// the output. The compared months are not among them; metricsJson writes its own count as
// "months".
nlohmann::ordered_json countsJson(const FlowCounts& counts) {
  nlohmann::ordered_json json;
  json["observed_rows"] = counts.rows;
  json["missing_months"] = counts.missing;
  json["outside_rows"] = counts.outside;
  json["unobserved_months"] = counts.unobserved;
  return json;
}

std::string metricsText(const FlowMetrics& m) {
  // The direction is added only to a PBIAS that exists and is not exactly 0, so -12.5 gives "good,
  // computed below observed". Without a value the note stays empty.
  std::string pbiasNote = rating(m.pbias, pbiasRating);
  if (m.pbias && *m.pbias != 0.0) {
    pbiasNote += *m.pbias > 0.0 ? ", computed above observed"
                                : ", computed below observed";
  }
  std::string text;
  text += line("NSE", m.nse, 4, "", rating(m.nse, nseRating));
  // KGE and KGE′ share r and β and differ in the middle component, α here and γ in the next line.
  text +=
      line("KGE", m.kge, 4, "", components(m.r, "\xCE\xB1", m.alpha, m.beta));
  text += line("KGE\xE2\x80\xB2", m.kge2012, 4, "",
               components(m.r, "\xCE\xB3", m.gamma, m.beta));
  text +=
      line("lnNSE", m.logNse, 4, "",
           m.epsilon ? "\xCE\xB5 = " + epsilonText(*m.epsilon) + " m\xC2\xB3/s"
                     : std::string());
  text += line("RSR", m.rsr, 4, "", rating(m.rsr, rsrRating));
  text += line("VE", m.ve, 4, "");
  text += line("r\xC2\xB2", m.r2, 4, "", "squared Pearson correlation");
  text += line("PBIAS", m.pbias, 2, "%", pbiasNote);
  // MAE and RMSE are plain doubles, which convert to an optional that holds a value, so these two
  // lines show a number and not "n/a".
  text += line("MAE", m.mae, 3, "m\xC2\xB3/s");
  text += line("RMSE", m.rmse, 3, "m\xC2\xB3/s");
  text += "  ratings: Moriasi et al. (2007), monthly streamflow\n";
  return text;
}

// Values are stored unrounded, unlike those of metricsText. The keys are what readers of the
// output look up, so renaming one breaks them.
nlohmann::ordered_json metricsJson(const FlowMetrics& m) {
  nlohmann::ordered_json json;
  json["months"] = m.months;
  json["nse"] = valueOrNull(m.nse);
  json["kge"] = valueOrNull(m.kge);
  json["r2"] = valueOrNull(m.r2);
  json["pbias_percent"] = valueOrNull(m.pbias);
  json["rmse_m3s"] = m.rmse;
  json["r"] = valueOrNull(m.r);
  json["kge_alpha"] = valueOrNull(m.alpha);
  json["kge_beta"] = valueOrNull(m.beta);
  json["kge2012"] = valueOrNull(m.kge2012);
  json["kge2012_gamma"] = valueOrNull(m.gamma);
  json["log_nse"] = valueOrNull(m.logNse);
  json["log_nse_epsilon_m3s"] = valueOrNull(m.epsilon);
  json["rsr"] = valueOrNull(m.rsr);
  json["ve"] = valueOrNull(m.ve);
  json["mae_m3s"] = m.mae;
  // Each inner pair starts with a string, so the braces build an object and not an array. A rating
  // is null exactly when its measure is.
  json["ratings"] = {{"nse", ratingOrNull(m.nse, nseRating)},
                     {"rsr", ratingOrNull(m.rsr, rsrRating)},
                     {"pbias", ratingOrNull(m.pbias, pbiasRating)}};
  return json;
}

}  // namespace kajiyama::batch
