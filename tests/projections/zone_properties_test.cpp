// Properties every zone of a kind must show: the grid origin, the central meridian, the
// standard parallels, the signs either side of the central meridian, and the skew axis.
#include <gtest/gtest.h>

#include <cmath>

#include "projections/constants.h"
#include "projections/lambert.h"
#include "zone_math.h"
#include "zones/zone_table.h"

namespace korvan {
namespace {

class ZoneProperties : public ::testing::Test {
 protected:
  void SetUp() override {
    setconst();
    tblspc();
  }
  static double rad(double degrees) { return degrees / const_.rhodeg; }
};

TEST_F(ZoneProperties, LambertOriginMeridianParallelsAndSides) {
  for (int i = 0; i < kZoneSlots; ++i) {
    if (!test::usable(i) || char_.ap[test::at(i)] != 'L') continue;
    SCOPED_TRACE(::testing::Message() << "zone " << tab.izc[test::at(i)]);
    const double lam0 = rad(test::spcc(i, 1));
    const double e0 = test::spcc(i, 2);
    const double nb = test::spcc(i, 3);
    const test::Grid origin = zone_forward(i, rad(test::spcc(i, 6)), lam0);
    EXPECT_NEAR(origin.north, nb, 1e-6);
    EXPECT_EQ(origin.east, e0);
    EXPECT_EQ(origin.gamma, 0.0);
    for (int parallel : {4, 5}) {  // scale is true on both standard parallels
      EXPECT_NEAR(zone_forward(i, rad(test::spcc(i, parallel)), lam0 + rad(1.3)).k, 1.0, 1e-12);
    }
    const double phi = rad(test::spcc(i, 4) + 0.2);
    const test::Grid west = zone_forward(i, phi, lam0 + rad(1.0));
    const test::Grid east = zone_forward(i, phi, lam0 - rad(1.0));
    EXPECT_LT(west.gamma, 0.0);
    EXPECT_LT(west.east, e0);
    EXPECT_GT(east.gamma, 0.0);
    EXPECT_GT(east.east, e0);
  }
}

// The cone depends on the two standard parallels, not on the order they are given in.
TEST_F(ZoneProperties, LambertConeIgnoresTheOrderOfTheParallels) {
  const int i = test::slot_of(302);
  double e2 = 0, e = 0, sin12 = 0, rb12 = 0, k12 = 0, sin21 = 0, rb21 = 0, k21 = 0;
  lconst(const_.semaj, const_.rflat, rad(test::spcc(i, 4)), rad(test::spcc(i, 5)),
         rad(test::spcc(i, 6)), e2, e, sin12, rb12, k12);
  lconst(const_.semaj, const_.rflat, rad(test::spcc(i, 5)), rad(test::spcc(i, 4)),
         rad(test::spcc(i, 6)), e2, e, sin21, rb21, k21);
  EXPECT_NEAR(sin12, sin21, 1e-14);
  EXPECT_NEAR(rb12, rb21, 1e-6);
  EXPECT_NEAR(k12, k21, 1e-6);
}

TEST_F(ZoneProperties, TransverseMercatorOriginAndCentralMeridian) {
  for (int i = 0; i < kZoneSlots; ++i) {
    if (!test::usable(i) || char_.ap[test::at(i)] != 'T') continue;
    SCOPED_TRACE(::testing::Message() << "zone " << tab.izc[test::at(i)]);
    const double lam0 = rad(test::spcc(i, 1));
    const double fe = test::spcc(i, 2);
    const double phi0 = rad(test::spcc(i, 3));
    const double fn = test::spcc(i, 5);
    // Expected k0 from the zones' definitions: 1 - 1/D, but exactly 1 for
    // HI 5 and Guam, whose tables store D = 1.
    const bool true_scale = char_.zn[test::at(i)] == "HI 5" || char_.zn[test::at(i)] == "GU  ";
    const double k0 = true_scale ? 1.0 : 1.0 - 1.0 / test::spcc(i, 4);
    const test::Grid origin = zone_forward(i, phi0, lam0);
    EXPECT_NEAR(origin.north, fn, 1e-9);
    EXPECT_EQ(origin.east, fe);
    EXPECT_EQ(origin.gamma, 0.0);
    EXPECT_EQ(origin.k, k0);
    const test::Grid north = zone_forward(i, phi0 + rad(3.0), lam0);
    EXPECT_EQ(north.east, fe);
    EXPECT_EQ(north.gamma, 0.0);
    EXPECT_EQ(north.k, k0);
    const test::Grid west = zone_forward(i, phi0 + rad(1.0), lam0 + rad(0.8));
    const test::Grid east = zone_forward(i, phi0 + rad(1.0), lam0 - rad(0.8));
    EXPECT_LT(west.east, fe);
    EXPECT_LT(west.gamma, 0.0);
    EXPECT_GT(east.east, fe);
    EXPECT_GT(east.gamma, 0.0);
    // The false origin fed back: the origin, no convergence, the central scale factor.
    // Each direction has its own So (0.03 mm apart), so the latitude agrees to 1e-11 rad.
    const test::Geo back = zone_inverse(i, fn, fe);
    EXPECT_NEAR(back.phi, phi0, 1e-11);
    EXPECT_EQ(back.lam, lam0);
    EXPECT_EQ(back.gamma, 0.0);
    EXPECT_EQ(back.k, k0);
  }
}

// HI 5 and Guam are defined with a central scale factor of exactly 1 (their stored
// denominator 1 would give 0); Guam's east longitude reaches the projection as 2 pi minus it.
TEST_F(ZoneProperties, UnitScaleZonesAndTheEastLongitudeOfGuam) {
  const int hi5 = test::slot_of(5105);
  const test::Grid hawaii = zone_forward(hi5, rad(22.0), rad(160 + 10 / 60.0));
  EXPECT_EQ(hawaii.k, 1.0);
  const int guam = test::slot_of(5400);
  const double east_longitude = rad(144 + 45 / 60.0);
  const test::Grid g = zone_forward(guam, rad(13.45), rad(360.0) - east_longitude);
  EXPECT_NEAR(g.east, 100000.0, 0.0005);
  EXPECT_NEAR(test::arcsec(g.gamma), 0.0, 0.005);
  EXPECT_NEAR(g.k, 1.0, 1e-15);
  const test::Geo back = zone_inverse(guam, g.north, g.east);
  EXPECT_NEAR(back.lam * const_.rhodeg, 215.25, 1e-12);  // reported as a west longitude
}

// Points on the skew axis (v = 0) through the centre of zone 5001: the scale factor is kc
// only at the centre and stays within 1e-6 of it for 600 km either way.
TEST_F(ZoneProperties, ObliqueSkewAxisKeepsNearlyTheAxisScale) {
  const int i = test::slot_of(5001);
  const double kc = 1.0 - 1.0 / test::spcc(i, 6);
  const double alphac = test::spcc(i, 4);
  const test::Grid centre = zone_forward(i, rad(57.0), rad(133 + 40 / 60.0));
  EXPECT_NEAR(centre.k, kc, 1e-15);
  EXPECT_NEAR(test::arcsec(centre.gamma), 0.0, 1e-9);
  double farthest = 0;
  for (double along = -600000; along <= 600000; along += 50000) {
    const double north = centre.north + along * std::cos(alphac);
    const double east = centre.east + along * std::sin(alphac);
    const test::Geo p = zone_inverse(i, north, east);
    SCOPED_TRACE(::testing::Message() << along << " m along the axis");
    EXPECT_NEAR(p.k, kc, 1e-6);
    farthest = std::max(farthest, std::fabs(p.k - kc));
    const test::Grid again = zone_forward(i, p.phi, p.lam);
    EXPECT_NEAR(again.north, north, 5e-6);  // 1e-7" of latitude series is 3 micrometres
    EXPECT_NEAR(again.east, east, 5e-6);
  }
  EXPECT_GT(farthest, 1e-8);  // kc holds exactly only at the centre
}

}  // namespace
}  // namespace korvan
