/*
 * Looks up a zone's area by code and tests whether a position in radians, longitude west, lies in
 * it.
 */
#include <algorithm>
#include <cmath>

#include "projections/constants.h"
#include "projections/geodesy.h"
#include "zones/zone_areas.h"

namespace korvan {

const ZoneArea* area_of(int code) {
  const auto at = std::lower_bound(zone_areas.begin(), zone_areas.end(), code,
                                   [](const ZoneArea& a, int c) { return a.code < c; });
  // For an absent code lower_bound stops at the next greater one, hence the equality test.
  return at != zone_areas.end() && at->code == code ? &*at : nullptr;
}

bool area_holds(int code, double phi, double lam) {
  constexpr double kFullTurnDegrees = 360.0;
  const ZoneArea* area = area_of(code);
  // A zone with no area listed accepts every position.
  if (!area) return true;
  // Degrees east, brought into -180..180 by whole turns.
  const double lon = -std::remainder(degrees(lam), kFullTurnDegrees);
  return holds(*area, degrees(phi), lon);
}

}  // namespace korvan
