#include "projections/lambert.h"

#include <cmath>

#include "projections/isometric_latitude.h"

namespace korvan {

namespace {

// Point scale factor of the cone at a latitude with sine s and cosine c:
// k = sin(phi0) * sqrt(1 - e2 s^2) * R / (a c), R the mapping radius.
double lambert_scale(double sinphi0, double e2, double s, double c, double r, double a) {
  return sinphi0 * std::sqrt(1.0 - e2 * s * s) * r / (a * c);
}

}  // namespace

void lconst(double a, double rf, double phi1, double phi2, double phib, double& e2, double& e,
            double& sinphi0, double& rb, double& kk) {
  const double f = 1.0 / rf;
  const double ecc2 = 2.0 * f - f * f;
  const double ecc = std::sqrt(ecc2);
  const double sinphi1 = std::sin(phi1);
  const double cosphi1 = std::cos(phi1);
  const double sinphi2 = std::sin(phi2);
  const double cosphi2 = std::cos(phi2);
  const double sinphib = std::sin(phib);
  const double psi1 = isometric_latitude(sinphi1, ecc);
  const double psi2 = isometric_latitude(sinphi2, ecc);
  const double psib = isometric_latitude(sinphib, ecc);
  const double w1 = std::sqrt(1.0 - ecc2 * sinphi1 * sinphi1);
  const double w2 = std::sqrt(1.0 - ecc2 * sinphi2 * sinphi2);
  // Cone constant: sin(phi0) = ln((w2 cos(phi1)) / (w1 cos(phi2))) / (psi2 - psi1).
  const double cone = std::log((w2 * cosphi1) / (w1 * cosphi2)) / (psi2 - psi1);
  // K = a cos(phi1) exp(sin(phi0) psi1) / (w1 sin(phi0)); Rb = K / exp(sin(phi0) psib).
  const double radius_constant = a * cosphi1 * std::exp(cone * psi1) / (w1 * cone);
  e2 = ecc2;
  e = ecc;
  sinphi0 = cone;
  kk = radius_constant;
  rb = radius_constant / std::exp(cone * psib);
}

void lamd1(double phi, double lam, double& north, double& east, double& gamma, double& k, double a,
           double e2, double e, double lam0, double e0, double nb, double sinphi0, double rb,
           double kk) {
  const double s = std::sin(phi);
  const double c = std::cos(phi);
  // The convergence is also the polar angle of the point about the apex of the cone.
  const double theta = (lam0 - lam) * sinphi0;
  const double r = kk / std::exp(sinphi0 * isometric_latitude(s, e));
  north = (rb + nb) - r * std::cos(theta);
  east = r * std::sin(theta) + e0;
  gamma = theta;
  k = lambert_scale(sinphi0, e2, s, c, r, a);
}

void lamr1(double north, double east, double& phi, double& lam, double lam0, double e0, double nb,
           double sinphi0, double rb, double kk, double a, double e2, double& gamma, double& k) {
  const double e = std::sqrt(e2);
  const double rprime = (rb - north) + nb;
  const double eprime = east - e0;
  // One-argument arctangent: R' is positive everywhere in a zone.
  const double theta = std::atan(eprime / rprime);
  const double longitude = lam0 - theta / sinphi0;
  const double r = std::sqrt(rprime * rprime + eprime * eprime);
  const double iso = std::log(kk / r) / sinphi0;  // isometric latitude of the point
  // Start from the sphere, x = tanh(Q), then three Newton steps on x = sin(phi) for
  // psi(x) = Q, with d psi / dx = 1/(1 - x^2) - e2/(1 - e2 x^2). Three steps always
  // suffice inside the zones, so there is no tolerance test.
  const double exp2q = std::exp(2.0 * iso);
  double x = (exp2q - 1.0) / (exp2q + 1.0);
  for (int step = 0; step < 3; ++step) {
    const double g = isometric_latitude(x, e) - iso;
    const double gprime = 1.0 / (1.0 - x * x) - e2 / (1.0 - e2 * x * x);
    x = x - g / gprime;
  }
  const double latitude = std::asin(x);
  // Convergence and scale factor at the computed position; R is taken afresh from phi.
  const double s = std::sin(latitude);
  const double c = std::cos(latitude);
  const double radius = kk / std::exp(sinphi0 * isometric_latitude(s, e));
  phi = latitude;
  lam = longitude;
  gamma = (lam0 - longitude) * sinphi0;
  k = lambert_scale(sinphi0, e2, s, c, radius, a);
}

}  // namespace korvan
