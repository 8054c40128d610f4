#include "projections/transverse_mercator.h"

#include <cmath>

namespace korvan {

namespace {

// Flattening of GRS 80, 1/298.257222101, built into the inverse set-up.
constexpr double kInverseSetupFlattening = 0.003352810681182319;

// Rectifying radius r = a (1 - n)(1 - n^2)(1 + 9/4 n^2 + 225/64 n^4), n the third flattening.
double rectifying_radius(double a, double n) {
  return a * (1.0 - n) * (1.0 - n * n) * (1.0 + 2.25 * n * n + 3.515625 * n * n * n * n);
}

struct GammaScale {
  double gamma;
  double k;
};

// Convergence and scale factor from the longitude term L = (lam - lam0) cos(phi);
// shared by both directions so the inverse reports what the forward does.
GammaScale tm_gamma_scale(double s, double c, double l, double ep2, double k0) {
  const double t = s / c;
  const double tt = t * t;
  const double eta2 = ep2 * c * c;
  const double l2 = l * l;
  const double c1 = -t;
  const double c3 = (1.0 + 3.0 * eta2 + 2.0 * eta2 * eta2) / 3.0;
  const double c5 = (2.0 - tt) / 15.0;
  const double f2 = (1.0 + eta2) / 2.0;
  const double f4 = (5.0 - 4.0 * tt + eta2 * (9.0 - 24.0 * tt)) / 12.0;
  return {c1 * l * (1.0 + l2 * (c3 + c5 * l2)), k0 * (1.0 + f2 * l2 * (1.0 + f4 * l2))};
}

}  // namespace

void tconst(double a, double rf, double k0, double phi0, double& e2, double& ep2, double& r,
            double& u2, double& u4, double& u6, double& so) {
  const double f = 1.0 / rf;
  const double ecc2 = 2.0 * f - f * f;
  const double b = a * (1.0 - f);
  const double n = (a - b) / (a + b);  // third flattening
  const double n2 = n * n;
  const double n3 = n2 * n;
  const double n4 = n3 * n;
  const double radius = rectifying_radius(a, n);
  // Rectifying latitude omega = phi + u2 sin 2phi + u4 sin 4phi + u6 sin 6phi.
  const double c2 = -1.5 * n + 0.5625 * n3;
  const double c4 = 0.9375 * n2 - 0.46875 * n4;
  const double c6 = -35.0 * n3 / 48.0;
  const double omega0 =
      phi0 + c2 * std::sin(2.0 * phi0) + c4 * std::sin(4.0 * phi0) + c6 * std::sin(6.0 * phi0);
  e2 = ecc2;
  ep2 = ecc2 / (1.0 - ecc2);
  r = radius;
  u2 = c2;
  u4 = c4;
  u6 = c6;
  so = k0 * radius * omega0;
}

void tmgrid(double phi, double lam, double& north, double& east, double& gamma, double& k, double a,
            double e2, double ep2, double lam0, double fe, double fn, double k0, double so,
            double r, double u2, double u4, double u6) {
  // Scaled meridian distance through the rectifying latitude.
  const double omega =
      phi + u2 * std::sin(2.0 * phi) + u4 * std::sin(4.0 * phi) + u6 * std::sin(6.0 * phi);
  const double sm = r * omega * k0;
  const double s = std::sin(phi);
  const double c = std::cos(phi);
  const double t = s / c;
  const double tt = t * t;
  const double eta2 = ep2 * c * c;
  const double l = (lam - lam0) * c;  // positive west of the central meridian
  const double l2 = l * l;
  const double rn = k0 * a / std::sqrt(1.0 - e2 * s * s);  // scaled prime-vertical radius
  const double a2 = rn * t / 2.0;
  const double a4 = (5.0 - tt + eta2 * (9.0 + 4.0 * eta2)) / 12.0;
  const double a6 = (61.0 - 58.0 * tt + tt * tt + eta2 * (270.0 - 330.0 * tt)) / 360.0;
  const double a1 = -rn;
  const double a3 = (1.0 - tt + eta2) / 6.0;
  const double a5 = (5.0 - 18.0 * tt + tt * tt + eta2 * (14.0 - 58.0 * tt)) / 120.0;
  const double a7 = (61.0 - 479.0 * tt + 179.0 * tt * tt - tt * tt * tt) / 5040.0;
  const GammaScale gk = tm_gamma_scale(s, c, l, ep2, k0);
  north = sm - so + a2 * l2 * (1.0 + l2 * (a4 + a6 * l2)) + fn;
  east = a1 * l * (1.0 + l2 * (a3 + l2 * (a5 + a7 * l2))) + fe;
  gamma = gk.gamma;
  k = gk.k;
}

void tconpc(double k0, double phi0, double& ep2, double& r, double& so, double& v0, double& v2,
            double& v4, double& v6, double a, double e2) {
  const double b = (1.0 - kInverseSetupFlattening) * a;
  const double n = (a - b) / (a + b);  // third flattening
  const double n2 = n * n;
  const double n3 = n2 * n;
  const double n4 = n3 * n;
  const double radius = rectifying_radius(a, n);
  // Rectifying latitude series to n^4, sin 2j phi recast in powers of cos^2 phi:
  // omega = phi + sin cos (U0 + U2 cos^2 + U4 cos^4 + U6 cos^6).
  const double u2 = -3.0 * n / 2.0 + 9.0 * n3 / 16.0;
  const double u4 = 15.0 * n2 / 16.0 - 15.0 * n4 / 32.0;
  const double u6 = -35.0 * n3 / 48.0;
  const double u8 = 315.0 * n4 / 512.0;
  const double uu0 = 2.0 * (u2 - 2.0 * u4 + 3.0 * u6 - 4.0 * u8);
  const double uu2 = 8.0 * (u4 - 4.0 * u6 + 10.0 * u8);
  const double uu4 = 32.0 * (u6 - 6.0 * u8);
  const double uu6 = 128.0 * u8;
  // Footpoint latitude from the rectifying latitude, the reverse series in the same form.
  const double w2 = 3.0 * n / 2.0 - 27.0 * n3 / 32.0;
  const double w4 = 21.0 * n2 / 16.0 - 55.0 * n4 / 32.0;
  const double w6 = 151.0 * n3 / 96.0;
  const double w8 = 1097.0 * n4 / 512.0;
  const double s0 = std::sin(phi0);
  const double c0 = std::cos(phi0);
  const double cc0 = c0 * c0;
  const double omega0 =
      phi0 + s0 * c0 * (uu0 + uu2 * cc0 + uu4 * cc0 * cc0 + uu6 * cc0 * cc0 * cc0);
  ep2 = e2 / (1.0 - e2);
  r = radius;
  so = k0 * radius * omega0;
  v0 = 2.0 * (w2 - 2.0 * w4 + 3.0 * w6 - 4.0 * w8);
  v2 = 8.0 * (w4 - 4.0 * w6 + 10.0 * w8);
  v4 = 32.0 * (w6 - 6.0 * w8);
  v6 = 128.0 * w8;
}

void tmgeod(double north, double east, double& phi, double& lam, double ep2, double lam0, double fe,
            double k0, double so, double r, double v0, double v2, double v4, double v6, double fn,
            double a, double e2, double& gamma, double& k) {
  const double omega = (north - fn + so) / (r * k0);
  const double sinomega = std::sin(omega);
  const double cosomega = std::cos(omega);
  const double cc = cosomega * cosomega;
  // Footpoint latitude: the latitude whose meridian distance is the northing.
  const double phif =
      omega + sinomega * cosomega * (v0 + v2 * cc + v4 * cc * cc + v6 * cc * cc * cc);
  const double sf = std::sin(phif);
  const double cf = std::cos(phif);
  const double tf = sf / cf;
  const double ttf = tf * tf;
  const double eta2f = ep2 * cf * cf;
  const double rf = k0 * a / std::sqrt(1.0 - e2 * sf * sf);
  const double qe = (east - fe) / rf;  // reduced easting
  const double q2 = qe * qe;
  const double b2 = -tf * (1.0 + eta2f) / 2.0;
  const double b4 = -(5.0 + 3.0 * ttf + eta2f * (1.0 - 9.0 * ttf) - 4.0 * eta2f * eta2f) / 12.0;
  const double b6 =
      (61.0 + 90.0 * ttf + 45.0 * ttf * ttf + eta2f * (46.0 - 252.0 * ttf - 60.0 * ttf * ttf)) /
      360.0;
  const double b3 = -(1.0 + 2.0 * ttf + eta2f) / 6.0;
  const double b5 = (5.0 + 28.0 * ttf + 24.0 * ttf * ttf + eta2f * (6.0 + 8.0 * ttf)) / 120.0;
  const double b7 = -(61.0 + 662.0 * ttf + 1320.0 * ttf * ttf + 720.0 * ttf * ttf * ttf) / 5040.0;
  const double latitude = phif + b2 * q2 * (1.0 + q2 * (b4 + b6 * q2));
  const double lterm = qe * (1.0 + q2 * (b3 + q2 * (b5 + b7 * q2)));
  const double longitude = lam0 - lterm / cf;  // positive easting: smaller west longitude
  // Convergence and scale factor at the computed position, as the forward direction gives them.
  const double s = std::sin(latitude);
  const double c = std::cos(latitude);
  const GammaScale gk = tm_gamma_scale(s, c, (longitude - lam0) * c, ep2, k0);
  phi = latitude;
  lam = longitude;
  gamma = gk.gamma;
  k = gk.k;
}

}  // namespace korvan
