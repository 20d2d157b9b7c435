/*
 * Wraps PROJ handles in owning types and builds transformations to and from WGS 84 longitude and
 * latitude. Definitions become CRSs first, then pairs of CRSs become transformations with easting
 * first. A failed construction leaves the transformation empty, so valid() has to be checked
 * before a point is passed through.
 */
#include "batch/thiessen/crs.h"

#include <proj.h>

#include <cmath>
#include <cstdio>

namespace kajiyama::batch {

ProjContext::ProjContext() : context_(proj_context_create()) {
  // Never from the network: the transformations are those of the files
  // installed.
  proj_context_set_enable_network(context_, 0);
  proj_log_level(context_, PJ_LOG_ERROR);
  // PROJ keeps this object's address for the callback, so the object must stay where it is; the
  // deleted copy operations see to that.
  proj_log_func(context_, this, &ProjContext::keepMessage);
}

void ProjContext::keepMessage(void* context, int level, const char* message) {
  if (level <= PJ_LOG_ERROR && message != nullptr) {
    static_cast<ProjContext*>(context)->lastMessage_ = message;
  }
}

ProjContext::~ProjContext() { proj_context_destroy(context_); }

std::string ProjContext::lastError() const {
  if (!lastMessage_.empty()) return lastMessage_;
  const char* text =
      proj_context_errno_string(context_, proj_context_errno(context_));
  return text != nullptr ? text : "unknown failure";
}

void PjDeleter::operator()(PJconsts* pj) const { proj_destroy(pj); }

PjPointer makeCrs(const ProjContext& context, const std::string& definition,
                  std::string& why) {
  PjPointer crs(proj_create(context.get(), definition.c_str()));
  if (!crs) {
    why = context.lastError();
    return {};
  }
  // PROJ also creates objects that are not CRSs: "+proj=utm +zone=52" without "+type=crs" is a
  // bare conversion.
  if (proj_is_crs(crs.get()) == 0) {
    why = "not a coordinate reference system";
    return {};
  }
  return crs;
}

bool isGeographic(const PjPointer& crs) {
  switch (proj_get_type(crs.get())) {
    case PJ_TYPE_GEOGRAPHIC_CRS:
    case PJ_TYPE_GEOGRAPHIC_2D_CRS:
    case PJ_TYPE_GEOGRAPHIC_3D_CRS:
      return true;
    default:
      return false;
  }
}

namespace {

// A transformation from `source` to `target` that takes and gives easting
// (longitude) first: the order of every file here, whatever order the CRS
// names its axes in (EPSG:4326 names latitude first).
PjPointer eastingFirstTransform(const ProjContext& context, PJconsts* source,
                                PJconsts* target, std::string& why) {
  const PjPointer transform(proj_create_crs_to_crs_from_pj(
      context.get(), source, target, nullptr, nullptr));
  if (!transform) {
    why = context.lastError();
    return {};
  }
  // Normalising returns a new object, so the first transformation can be released on return.
  PjPointer normalised(
      proj_normalize_for_visualization(context.get(), transform.get()));
  if (!normalised) why = context.lastError();
  return normalised;
}

PjPointer wgs84(const ProjContext& context) {
  return PjPointer(proj_create(context.get(), "EPSG:4326"));
}

}  // namespace

ToLonLat::ToLonLat(const ProjContext& context, const PjPointer& crs,
                   std::string& why) {
  const PjPointer target = wgs84(context);
  if (!target) {
    why = context.lastError();
    return;
  }
  transform_ = eastingFirstTransform(context, crs.get(), target.get(), why);
}

bool ToLonLat::apply(double x, double y, LonLat& out) const {
  // An error number stays on the transformation until it is reset; without this, one failed point
  // could make later good ones fail too.
  proj_errno_reset(transform_.get());
  const PJ_COORD result =
      proj_trans(transform_.get(), PJ_FWD, proj_coord(x, y, 0.0, 0.0));
  // PROJ marks a failed point with infinite coordinates, so the result is checked as well as the
  // error number. `out` is written only on success.
  if (proj_errno(transform_.get()) != 0 || !std::isfinite(result.xy.x) ||
      !std::isfinite(result.xy.y) || std::fabs(result.xy.y) > 90.0) {
    return false;
  }
  out = {result.xy.x, result.xy.y};
  return true;
}

LocalProjection::LocalProjection(const ProjContext& context, LonLat centre,
                                 std::string& why) {
  char definition[160];
  // "+type=crs" is needed for makeCrs to accept the definition. Twelve decimals of a degree place
  // the centre to well under a micrometre.
  std::snprintf(definition, sizeof definition,
                "+proj=aeqd +lat_0=%.12f +lon_0=%.12f +datum=WGS84 +units=m "
                "+type=crs",
                centre.lat, centre.lon);
  const PjPointer source = wgs84(context);
  const PjPointer target = makeCrs(context, definition, why);
  if (!source || !target) return;
  transform_ = eastingFirstTransform(context, source.get(), target.get(), why);
}

// Takes degrees and gives metres east and north of the centre, so the centre itself maps to about
// (0, 0).
void LocalProjection::forward(LonLat in, double& x, double& y) const {
  const PJ_COORD result =
      proj_trans(transform_.get(), PJ_FWD, proj_coord(in.lon, in.lat, 0, 0));
  x = result.xy.x;
  y = result.xy.y;
}

LonLat LocalProjection::inverse(double x, double y) const {
  // The same transformation run backwards, so longitude comes first here too, in degrees.
  const PJ_COORD result =
      proj_trans(transform_.get(), PJ_INV, proj_coord(x, y, 0, 0));
  return {result.lp.lam, result.lp.phi};
}

}  // namespace kajiyama::batch
