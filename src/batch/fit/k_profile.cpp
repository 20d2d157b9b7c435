#include "batch/fit/k_profile.h"

#include <cstdio>

#include "arithmetic/decimal_text.h"

namespace kajiyama::batch {

namespace {

std::string kText(float k) {
  char text[64];
  std::snprintf(text, sizeof text, "%.5f", static_cast<double>(k));
  return text;
}

std::string valueText(const std::optional<double>& value) {
  return value ? shortestText(*value) : std::string();
}

}  // namespace

std::string profileCsv(const KProfile& profile) {
  const std::string key(objectiveName(profile.objective).key);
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

std::string profileSvg(const KProfile& profile) {
  (void)profile;
  return {};
}

}  // namespace kajiyama::batch
