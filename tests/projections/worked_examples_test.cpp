// Worked examples and set-up values of the three projections, as a table of cases read by
// one runner each: forward to the printed millimetre, 0.01" and 8 decimals, then the inverse
// of the printed northing and easting back to the position.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "projections/constants.h"
#include "projections/lambert.h"
#include "projections/oblique_mercator.h"
#include "projections/transverse_mercator.h"
#include "zone_math.h"
#include "zones/zone_table.h"

namespace korvan {
namespace {

using test::arcsec;
using test::radians;

constexpr double kHalfMillimetre = 0.0005;   // results printed to the millimetre
constexpr double kHalfHundredth = 0.005;     // convergence printed to 0.01"
constexpr double kHalfEighthDecimal = 5e-9;  // scale factor printed to 8 decimals

struct Example {
  int code;
  double lat_d, lat_m, lat_s;  // north
  double lon_d, lon_m, lon_s;  // west
  double north, east;          // m, as printed
  double gamma_sec;            // signed arc seconds, as printed
  double k;                    // as printed
  double inverse_tolerance;    // arc seconds, inverse of the printed northing and easting
};

constexpr Example kExamples[] = {
    // Lambert, zone 0302 (AR S)
    {302, 33, 30, 0, 92, 30, 0, 492540.977, 353540.694, -(16 * 60 + 47.44), 0.99996167, 0.00002},
    {302, 34, 46, 0, 91, 10, 30.5, 633228.113, 475512.373, 27 * 60 + 42.00, 1.00000000, 0.00002},
    // Transverse Mercator, zone 0101 (AL E)
    {101, 33, 0, 0, 86, 0, 0, 277207.560, 184425.078, -(5 * 60 + 26.78), 0.99996299, 0.00002},
    {101, 32, 30, 0, 85, 10, 0, 221943.269, 262649.270, 21 * 60 + 29.56, 1.00000838, 0.00002},
    // Oblique Mercator, zone 5001 (AK 1): the centre, then two stations
    {5001, 57, 0, 0, 133, 40, 0, 575097.689, 818676.734, 0.0, 0.99990000, 0.0001},
    {5001, 57, 30, 0, 135, 0, 0, 631556.888, 738749.389, -(1 * 3600 + 7 * 60 + 24.16), 0.99991108,
     0.0001},
    {5001, 55, 20, 10.25, 131, 30, 5.5, 392021.972, 956054.984, 1 * 3600 + 47 * 60 + 55.59,
     0.99990005, 0.0001},
};

class ProjectionExamples : public ::testing::Test {
 protected:
  void SetUp() override {
    setconst();
    tblspc();
  }
};

TEST_F(ProjectionExamples, ForwardAndInverseMatchTheWorkedExamples) {
  for (const Example& ex : kExamples) {
    SCOPED_TRACE(::testing::Message()
                 << "zone " << ex.code << " at " << ex.lat_d << " " << ex.lat_m << " " << ex.lat_s
                 << " N, " << ex.lon_d << " " << ex.lon_m << " " << ex.lon_s << " W");
    const int slot = test::slot_of(ex.code);
    ASSERT_GE(slot, 0);
    const double phi = radians(ex.lat_d, ex.lat_m, ex.lat_s);
    const double lam = radians(ex.lon_d, ex.lon_m, ex.lon_s);
    const test::Grid g = zone_forward(slot, phi, lam);
    EXPECT_NEAR(g.north, ex.north, kHalfMillimetre);
    EXPECT_NEAR(g.east, ex.east, kHalfMillimetre);
    EXPECT_NEAR(arcsec(g.gamma), ex.gamma_sec, kHalfHundredth);
    EXPECT_NEAR(g.k, ex.k, kHalfEighthDecimal);

    const test::Geo p = zone_inverse(slot, ex.north, ex.east);
    EXPECT_NEAR(arcsec(p.phi - phi), 0.0, ex.inverse_tolerance);
    EXPECT_NEAR(arcsec(p.lam - lam), 0.0, ex.inverse_tolerance);
    EXPECT_NEAR(arcsec(p.gamma), ex.gamma_sec, kHalfHundredth);
    EXPECT_NEAR(p.k, ex.k, kHalfEighthDecimal);
  }
}

// The oblique zone's inverse of the unrounded forward result is limited only by the
// latitude series.
TEST_F(ProjectionExamples, ObliqueInverseOfUnroundedResultsIsExactToTheSeries) {
  const int slot = test::slot_of(5001);
  for (const Example& ex : kExamples) {
    if (ex.code != 5001) continue;
    const double phi = radians(ex.lat_d, ex.lat_m, ex.lat_s);
    const double lam = radians(ex.lon_d, ex.lon_m, ex.lon_s);
    const test::Grid g = zone_forward(slot, phi, lam);
    const test::Geo p = zone_inverse(slot, g.north, g.east);
    EXPECT_NEAR(arcsec(p.phi - phi), 0.0, 1e-7) << ex.north;
    EXPECT_NEAR(arcsec(p.lam - lam), 0.0, 1e-7) << ex.north;
  }
}

// Set-up values, each computed from the zone's constants as the drivers hand them over.
struct SetupValue {
  const char* what;
  std::function<double()> value;
  double want;
  double tolerance;
};

struct LambertSetup {
  double e2, e, sinphi0, rb, kk;
};

LambertSetup lambert_setup_0302() {
  const double rho = const_.rhodeg;
  LambertSetup s{};
  lconst(const_.semaj, const_.rflat, (33 + 18 / 60.0) / rho, (34 + 46 / 60.0) / rho,
         (32 + 40 / 60.0) / rho, s.e2, s.e, s.sinphi0, s.rb, s.kk);
  return s;
}

double tconst_so_0101() {
  double e2 = 0, ep2 = 0, r = 0, u2 = 0, u4 = 0, u6 = 0, so = 0;
  tconst(const_.semaj, const_.rflat, 1.0 - 1.0 / 25000, (30 + 30 / 60.0) / const_.rhodeg, e2, ep2,
         r, u2, u4, u6, so);
  return so;
}

double tconpc_so_0101() {
  double ep2 = 0, r = 0, so = 0, v0 = 0, v2 = 0, v4 = 0, v6 = 0;
  tconpc(1.0 - 1.0 / 25000, (30 + 30 / 60.0) / const_.rhodeg, ep2, r, so, v0, v2, v4, v6,
         const_.semaj, const_.eccsq);
  return so;
}

struct ObliqueSetup {
  double b, c, akcb, singam0, cosgam0, sinalphac, cosalphac, akca, lam0, f0, f2, f4, f6;
};

ObliqueSetup oblique_setup_5001() {
  const double rho = const_.rhodeg;
  ObliqueSetup s{};
  oconst(const_.semaj, s.b, s.c, s.akcb, s.singam0, s.cosgam0, std::atan(-0.75), s.sinalphac,
         s.cosalphac, s.akca, 1.0 - 1.0 / 10000, s.lam0, s.f0, s.f2, s.f4, s.f6, 57.0 / rho,
         (133 + 40 / 60.0) / rho, const_.eccsq);
  return s;
}

TEST_F(ProjectionExamples, SetupValuesMatchTheWorkedExamples) {
  const SetupValue values[] = {
      {"0302 sin phi0", [] { return lambert_setup_0302().sinphi0; }, 0.5596906868, 5e-11},
      {"0302 Rb", [] { return lambert_setup_0302().rb; }, 9604584.229, kHalfMillimetre},
      {"0302 K", [] { return lambert_setup_0302().kk; }, 13438989.770, kHalfMillimetre},
      {"0302 e2 is eccsq", [] { return lambert_setup_0302().e2; }, 0.006694380022900787, 0.0},
      // Each transverse Mercator direction keeps its own So; they differ by 0.03 mm.
      {"0101 So of tconst", tconst_so_0101, 3375406.71121, 5e-6},
      {"0101 So of tconpc", tconpc_so_0101, 3375406.71118, 5e-6},
      {"5001 B", [] { return oblique_setup_5001().b; }, 1.0002964614, 5e-11},
      {"5001 C", [] { return oblique_setup_5001().c; }, 0.0044268339, 5e-11},
      {"5001 A kc/B", [] { return oblique_setup_5001().akcb; }, 6386186.7325, 5e-5},
      {"5001 A kc/a", [] { return oblique_setup_5001().akca; }, 1.0015589177, 5e-11},
      {"5001 sin gamma0", [] { return oblique_setup_5001().singam0; }, -0.3270129554, 5e-11},
      {"5001 gamma0 (\")", [] { return arcsec(std::asin(oblique_setup_5001().singam0)); },
       -(19 * 3600 + 5 * 60 + 15.27), kHalfHundredth},
      {"5001 lam0 (\")", [] { return arcsec(oblique_setup_5001().lam0); },
       101 * 3600 + 30 * 60 + 49.82, kHalfHundredth},
  };
  for (const SetupValue& v : values) EXPECT_NEAR(v.value(), v.want, v.tolerance) << v.what;
}

}  // namespace
}  // namespace korvan
