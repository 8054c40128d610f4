// Isometric latitude on an ellipsoid, shared by the conformal projections.
//
// Legend: sinphi the sine of the latitude; e the first eccentricity; psi the
// isometric latitude (radians).
#pragma once

#include <cmath>

namespace korvan {

// Isometric latitude of the latitude whose sine is sinphi, for eccentricity e:
// psi = 1/2 [ln((1 + sinphi)/(1 - sinphi)) - e ln((1 + e sinphi)/(1 - e sinphi))].
// The Lambert mapping radius and the oblique Mercator aposphere both take it.
inline double isometric_latitude(double sinphi, double e) {
  return 0.5 * (std::log((1.0 + sinphi) / (1.0 - sinphi)) -
                e * std::log((1.0 + e * sinphi) / (1.0 - e * sinphi)));
}

}  // namespace korvan
