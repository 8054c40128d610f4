// Geodetic rules on the ellipsoid of const_ that no projection owns: degrees
// to radians and back, east or west longitude to the zones' west longitude,
// the range of a latitude and of an angle, and the
// elevation factor.
#pragma once

#include <cmath>

#include "projections/constants.h"

namespace korvan {

// An angle of `degrees` in radians, degrees / rhodeg. Reads const_.rhodeg.
inline double radians(double degrees) {
  return degrees / const_.rhodeg;
}

// An angle of `radians` in degrees, radians * rhodeg. Reads const_.rhodeg.
inline double degrees(double radians) {
  return radians * const_.rhodeg;
}

// The west longitude in radians of the zones, of a longitude of `degrees`
// (its magnitude, 0 to 360) east or west: a west longitude is lambda itself;
// an east longitude becomes 2 pi - lambda, the west longitude of the same
// meridian between 0 and 2 pi, save 0 E, which stays 0 (the meridian of
// Greenwich, as 0 W is; 2 pi would put it a turn away from every zone).
// Reads const_.rhodeg.
inline double west_longitude(double magnitude, bool east) {
  constexpr double kFullTurnDegrees = 360.0;
  const double lam = radians(magnitude);
  return east && magnitude != 0 ? radians(kFullTurnDegrees) - lam : lam;
}

// Whether phi (radians) is a latitude: no more than a quarter turn from the
// equator. NaN fails. Reads const_.pi.
inline bool is_latitude(double phi) {
  return std::fabs(phi) <= const_.pi / 2;
}

// Whether an angle (radians) is within a half turn of zero. NaN fails.
// Reads const_.pi.
inline bool within_half_turn(double angle) {
  return std::fabs(angle) <= const_.pi;
}

// The elevation factor R/(R + h) at latitude phi (radians) for an ellipsoid
// height h in metres, R = sqrt(M N) the geometric mean radius of curvature.
// Reads const_.semaj and const_.eccsq.
inline double elevation_factor(double phi, double h) {
  // W^2 = 1 - e^2 sin^2(phi); M = a (1 - e^2) / W^3, N = a / W, so
  // R = sqrt(M N) = a sqrt(1 - e^2) / W^2.
  const double sinphi = std::sin(phi);
  const double w2 = 1.0 - const_.eccsq * sinphi * sinphi;
  const double r = const_.semaj * std::sqrt(1.0 - const_.eccsq) / w2;
  return r / (r + h);
}

}  // namespace korvan
