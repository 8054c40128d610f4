// Hotine oblique Mercator projection of an ellipsoid through the aposphere.
//
// Legend (angles in radians, lengths in metres):
//   phi, lam        latitude (positive north), longitude (positive west)
//   phic, lamc      centre of the projection (longitude positive west)
//   alphac          azimuth of the skew axis at the centre; kc scale factor on the axis
//   b, c            aposphere constants B (exponent) and C (isometric offset)
//   akcb, akca      A kc / B (m) and A kc / a, A the radius of the aposphere
//   singam0, cosgam0  azimuth gamma0 of the skew axis where it crosses the aposphere's equator
//   lam0            longitude of that crossing (positive west)
//   f0 .. f6        geodetic-from-conformal latitude series in powers of cos^2 chi
//   n0, e0          false northing and false easting
//   gamma           grid convergence; k scale factor
#pragma once

#include <cmath>

namespace korvan {

// Inverse hyperbolic cosine, arcosh x = ln(x + sqrt(x^2 - 1)).
inline double coshi(double x) {
  return std::log(x + std::sqrt(x * x - 1.0));
}

// Zone set-up, shared by both directions.
void oconst(double a, double& b, double& c, double& akcb, double& singam0, double& cosgam0,
            double alphac, double& sinalphac, double& cosalphac, double& akca, double kc,
            double& lam0, double& f0, double& f2, double& f4, double& f6, double phic, double lamc,
            double e2);

// Geodetic position to northing and easting.
void skewd(double phi, double lam, double& north, double& east, double& gamma, double& k, double b,
           double c, double akcb, double singam0, double cosgam0, double alphac, double cosalphac,
           double sinalphac, double akca, double e2, double lam0, double n0, double e0);

// Northing and easting to geodetic position.
void skewr(double north, double east, double& phi, double& lam, double b, double c, double akcb,
           double singam0, double cosgam0, double sinalphac, double cosalphac, double lam0,
           double e0, double n0, double f0, double f2, double f4, double f6, double e2,
           double& gamma, double& k, double alphac, double akca);

}  // namespace korvan
