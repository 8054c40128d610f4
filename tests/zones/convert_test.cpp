// The degree-level entry points of the conversion core and its catalogue of
// zones, as the command line uses them.
#include "zones/convert.h"

#include <gtest/gtest.h>

#include <cmath>

#include "projections/geodesy.h"

namespace korvan {
namespace {

class ConvertDegreesTest : public ::testing::Test {
 protected:
  void SetUp() override { set_up_conversions(); }
};

TEST_F(ConvertDegreesTest, ZoneInfoNamesTheZoneAndItsProjection) {
  struct Case {
    int code;
    ZoneLookup status;
    const char* name;
    Projection projection;
  };
  static constexpr Case cases[]{
      {405, ZoneLookup::found, "CA 5", Projection::lambert},
      {101, ZoneLookup::found, "AL E", Projection::transverse_mercator},
      {5001, ZoneLookup::found, "AK 1", Projection::oblique_mercator},
      {9999, ZoneLookup::improper, "", Projection::none},
      // 0 ends a list of codes: the placeholders that hold it are no zone.
      {0, ZoneLookup::improper, "", Projection::none},
  };
  for (const Case& c : cases) {
    const ZoneInfo info = zone_info(c.code);
    EXPECT_EQ(info.status, c.status) << c.code;
    EXPECT_EQ(info.name, c.name) << c.code;
    EXPECT_EQ(info.projection, c.projection) << c.code;
  }
  // Every usable code is found, once, in the catalogue's order.
  const std::vector<int> codes = usable_codes();
  ASSERT_FALSE(codes.empty());
  for (const int code : codes) EXPECT_EQ(zone_info(code).status, ZoneLookup::found) << code;
}

// Degrees in are east positive; the zones take the longitude west.
TEST_F(ConvertDegreesTest, DegreesInAreEastPositiveAndComeBackSo) {
  struct Case {
    int code;
    double lat;
    double lon;
  };
  static constexpr Case cases[]{{405, 36.5, -119.5}, {101, 32.0, -85.8}, {5001, 57.0, -134.0}};
  for (const Case& c : cases) {
    const GridPoint g = zone_forward_degrees(c.code, c.lat, c.lon);
    const GridPoint west = zone_forward(find_slot(c.code), radians(c.lat), radians(-c.lon));
    EXPECT_EQ(g.north, west.north) << c.code;
    EXPECT_EQ(g.east, west.east) << c.code;
    const GeoDegrees p = zone_inverse_degrees(c.code, g.north, g.east);
    // 1e-9 degrees is 0.1 mm on the ground.
    EXPECT_NEAR(p.lat, c.lat, 1e-9) << c.code;
    EXPECT_NEAR(p.lon, c.lon, 1e-9) << c.code;
    EXPECT_NEAR(p.phi, radians(c.lat), 1e-11) << c.code;
    EXPECT_NEAR(p.lam, radians(-c.lon), 1e-11) << c.code;
    EXPECT_EQ(p.gamma, zone_inverse(find_slot(c.code), g.north, g.east).gamma) << c.code;
  }
}

// 0 E stays the meridian of Greenwich (as 0 W is), not a turn away.
TEST_F(ConvertDegreesTest, LongitudesEastAndWestOfTheZeroMeridian) {
  static constexpr std::pair<double, double> lam_of[]{
      {0.0, 0.0}, {-0.0, 0.0}, {-118.0, 118.0}, {118.0, 360.0 - 118.0}};
  for (const auto& [lon, west] : lam_of) {
    EXPECT_EQ(lam_of_degrees(lon), radians(west)) << lon;
  }
  // West radians back to east degrees in (-180, 180], a whole turn off where past.
  static constexpr std::pair<double, double> east_of[]{{0.0, 0.0},     {118.0, -118.0},
                                                       {180.0, 180.0}, {-180.0, 180.0},
                                                       {242.0, 118.0}, {-190.0, -170.0}};
  for (const auto& [west, lon] : east_of) {
    EXPECT_NEAR(east_degrees(radians(west)), lon, 1e-12) << west;
  }
}

}  // namespace
}  // namespace korvan
