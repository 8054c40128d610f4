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

namespace korvan {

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
