// Transverse Mercator (Gauss-Krueger) projection of an ellipsoid by the classical power series.
//
// Legend (angles in radians, lengths in metres):
//   phi, lam     latitude (positive north), longitude (positive west)
//   phi0, lam0   latitude of origin, central meridian (positive west)
//   fe, fn       false easting and false northing; k0 scale factor on the central meridian
//   e2, ep2      first and second eccentricity squared
//   r            rectifying radius; so the scaled meridian distance of phi0
//   u2, u4, u6   coefficients of the rectifying latitude series (forward set-up)
//   v0 .. v6     coefficients of the footpoint latitude series in powers of cos (inverse set-up)
//   gamma        grid convergence, positive east of the central meridian; k scale factor
#pragma once

namespace korvan {

// Forward set-up from the semi-major axis a and the inverse flattening rf.
void tconst(double a, double rf, double k0, double phi0, double& e2, double& ep2, double& r,
            double& u2, double& u4, double& u6, double& so);

// Geodetic position to northing and easting.
void tmgrid(double phi, double lam, double& north, double& east, double& gamma, double& k, double a,
            double e2, double ep2, double lam0, double fe, double fn, double k0, double so,
            double r, double u2, double u4, double u6);

// Inverse set-up; the flattening is built in, the ellipsoid comes as a and e2.
void tconpc(double k0, double phi0, double& ep2, double& r, double& so, double& v0, double& v2,
            double& v4, double& v6, double a, double e2);

// Northing and easting to geodetic position.
void tmgeod(double north, double east, double& phi, double& lam, double ep2, double lam0, double fe,
            double k0, double so, double r, double v0, double v2, double v4, double v6, double fn,
            double a, double e2, double& gamma, double& k);

}  // namespace korvan
