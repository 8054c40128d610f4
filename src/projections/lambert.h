// Lambert conformal conic projection with two standard parallels, on an ellipsoid.
//
// Legend (angles in radians, lengths in metres):
//   phi, lam     latitude (positive north), longitude (positive west)
//   phi1, phi2   standard parallels; phib base latitude (latitude of the grid origin)
//   lam0         central meridian (positive west)
//   e0, nb       false easting (easting of lam0), false northing (northing of phib on lam0)
//   sinphi0      cone constant, the sine of the latitude of the central parallel
//   kk           mapping-radius constant K; rb = mapping radius of phib
//   gamma        grid convergence, positive east of the central meridian; k scale factor
#pragma once

#include <cmath>

namespace korvan {

// Isometric latitude of the latitude whose sine is s, for eccentricity e:
// psi = 1/2 [ln((1 + s)/(1 - s)) - e ln((1 + e s)/(1 - e s))].
inline double q(double e, double s) {
  return 0.5 * (std::log((1.0 + s) / (1.0 - s)) - e * std::log((1.0 + e * s) / (1.0 - e * s)));
}

// Zone set-up from the semi-major axis a, the inverse flattening rf and the three latitudes.
void lconst(double a, double rf, double phi1, double phi2, double phib, double& e2, double& e,
            double& sinphi0, double& rb, double& kk);

// Geodetic position to northing and easting.
void lamd1(double phi, double lam, double& north, double& east, double& gamma, double& k, double a,
           double e2, double e, double lam0, double e0, double nb, double sinphi0, double rb,
           double kk);

// Northing and easting to geodetic position.
void lamr1(double north, double east, double& phi, double& lam, double lam0, double e0, double nb,
           double sinphi0, double rb, double kk, double a, double e2, double& gamma, double& k);

}  // namespace korvan
