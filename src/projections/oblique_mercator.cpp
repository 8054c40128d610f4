#include "projections/oblique_mercator.h"

#include <cmath>

#include "projections/isometric_latitude.h"

namespace korvan {

namespace {

struct Rectified {
  double u;  // along the skew axis, from its crossing with the aposphere's equator
  double v;  // across the skew axis
  double gamma;
  double k;
};

// Rectified coordinates, convergence and scale factor of a geodetic position: the
// forward core of both directions.
Rectified skew_core(double phi, double lam, double b, double c, double akcb, double singam0,
                    double cosgam0, double alphac, double akca, double e2, double lam0) {
  const double e = std::sqrt(e2);
  const double s = std::sin(phi);
  const double cphi = std::cos(phi);
  const double beta = (lam - lam0) * b;  // longitude on the aposphere, from the axis crossing
  const double sbeta = std::sin(beta);
  const double cbeta = std::cos(beta);
  const double qv = b * isometric_latitude(s, e) + c;  // isometric latitude on the aposphere
  const double ss = std::sinh(qv);
  const double tt = std::cosh(qv);
  // One-argument arctangent of the quotient.
  const double u = akcb * std::atan((cosgam0 * ss - singam0 * sbeta) / cbeta);
  const double v =
      akcb * 0.5 *
      std::log((tt - singam0 * ss - cosgam0 * sbeta) / (tt + singam0 * ss + cosgam0 * sbeta));
  const double gamma =
      std::atan((singam0 - cosgam0 * sbeta * ss) / (cosgam0 * cbeta * tt)) - alphac;
  const double k = akca * std::sqrt(1.0 - e2 * s * s) * std::cos(u / akcb) / cphi / cbeta;
  return {u, v, gamma, k};
}

}  // namespace

void oconst(double a, double& b, double& c, double& akcb, double& singam0, double& cosgam0,
            double alphac, double& sinalphac, double& cosalphac, double& akca, double kc,
            double& lam0, double& f0, double& f2, double& f4, double& f6, double phic, double lamc,
            double e2) {
  const double e = std::sqrt(e2);
  const double ep2 = e2 / (1.0 - e2);
  const double sinphic = std::sin(phic);
  const double cosphic = std::cos(phic);
  const double bb = std::sqrt(1.0 + ep2 * cosphic * cosphic * cosphic * cosphic);
  const double w = std::sqrt(1.0 - e2 * sinphic * sinphic);
  const double aa = bb * a * std::sqrt(1.0 - e2) / (w * w);  // radius of the aposphere
  const double psic = isometric_latitude(sinphic, e);
  const double cc = coshi(std::sqrt(1.0 - e2) * bb / (w * cosphic)) - bb * psic;
  const double sg0 = std::sin(alphac) * cosphic * a / (aa * w);
  const double cg0 = std::sqrt(1.0 - sg0 * sg0);
  // Series of the geodetic latitude in the conformal latitude chi, coefficients of sin 2j chi.
  const double e4 = e2 * e2;
  const double e6 = e4 * e2;
  const double e8 = e6 * e2;
  const double c2 = e2 / 2.0 + 5.0 * e4 / 24.0 + e6 / 12.0 + 13.0 * e8 / 360.0;
  const double c4 = 7.0 * e4 / 48.0 + 29.0 * e6 / 240.0 + 811.0 * e8 / 11520.0;
  const double c6 = 7.0 * e6 / 120.0 + 81.0 * e8 / 1120.0;
  const double c8 = 4279.0 * e8 / 161280.0;
  b = bb;
  c = cc;
  akcb = aa * kc / bb;
  singam0 = sg0;
  cosgam0 = cg0;
  sinalphac = std::sin(alphac);
  cosalphac = std::cos(alphac);
  akca = aa * kc / a;
  lam0 = lamc + std::asin(std::sinh(bb * psic + cc) * sg0 / cg0) / bb;
  // The same series recast in powers of cos^2 chi.
  f0 = 2.0 * c2 - 4.0 * c4 + 6.0 * c6 - 8.0 * c8;
  f2 = 8.0 * c4 - 32.0 * c6 + 80.0 * c8;
  f4 = 32.0 * c6 - 192.0 * c8;
  f6 = 128.0 * c8;
}

void skewd(double phi, double lam, double& north, double& east, double& gamma, double& k, double b,
           double c, double akcb, double singam0, double cosgam0, double alphac, double cosalphac,
           double sinalphac, double akca, double e2, double lam0, double n0, double e0) {
  const Rectified uv = skew_core(phi, lam, b, c, akcb, singam0, cosgam0, alphac, akca, e2, lam0);
  // Turn the rectified axes through the azimuth of the skew axis at the centre.
  north = uv.u * cosalphac - uv.v * sinalphac + n0;
  east = uv.u * sinalphac + uv.v * cosalphac + e0;
  gamma = uv.gamma;
  k = uv.k;
}

void skewr(double north, double east, double& phi, double& lam, double b, double c, double akcb,
           double singam0, double cosgam0, double sinalphac, double cosalphac, double lam0,
           double e0, double n0, double f0, double f2, double f4, double f6, double e2,
           double& gamma, double& k, double alphac, double akca) {
  const double de = east - e0;
  const double dn = north - n0;
  const double u = de * sinalphac + dn * cosalphac;
  const double v = de * cosalphac - dn * sinalphac;
  const double sp = std::sinh(v / akcb);
  const double tp = std::cosh(v / akcb);
  const double vp = std::sin(u / akcb);
  // Isometric latitude of the point on the ellipsoid.
  const double qp =
      (0.5 * std::log((tp - singam0 * sp + cosgam0 * vp) / (tp + singam0 * sp - cosgam0 * vp)) -
       c) /
      b;
  const double eq = std::exp(qp);
  const double chi = 2.0 * std::atan((eq - 1.0) / (eq + 1.0));  // conformal latitude
  const double cchi = std::cos(chi);
  const double cc = cchi * cchi;
  const double latitude =
      chi + std::sin(chi) * cchi * (f0 + f2 * cc + f4 * cc * cc + f6 * cc * cc * cc);
  const double longitude = lam0 - std::atan((singam0 * vp + cosgam0 * sp) / std::cos(u / akcb)) / b;
  // Convergence and scale factor from the forward core at the computed position.
  const Rectified back =
      skew_core(latitude, longitude, b, c, akcb, singam0, cosgam0, alphac, akca, e2, lam0);
  phi = latitude;
  lam = longitude;
  gamma = back.gamma;
  k = back.k;
}

}  // namespace korvan
