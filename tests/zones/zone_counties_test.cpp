// The point-in-polygon rule and the distance to a line, on small figures;
// and the committed county map, whose regions must close and cover every
// zone that EPSG gives counties or a whole state.
#include "zones/zone_counties.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "zones/zone_areas.h"

namespace korvan {
namespace {

// A square 0..10 drawn as two polylines, and a square 10..20 beside it
// sharing the edge x = 10.
const std::vector<std::int32_t> kSouthWest{10, 0, 0, 0, 0, 10};
const std::vector<std::int32_t> kNorthEast{0, 10, 10, 10, 10, 0};
const std::vector<std::int32_t> kBeside{10, 0, 20, 0, 20, 10, 10, 10};
const std::vector<std::int32_t> kBesideClosed{10, 10, 10, 0};
const std::vector<std::int32_t> kOnePoint{3, 4};

int square_crossings(double x, double y) {
  return crossings(kSouthWest, x, y) + crossings(kNorthEast, x, y);
}

TEST(CountyPolygons, TheEvenOddRuleHoldsInsideAndNotOutside) {
  struct Case {
    double x, y;
    bool inside;
    const char* why;
  };
  static constexpr Case cases[]{
      {5, 5, true, "the middle"},
      {0.5, 9.5, true, "near a corner"},
      {-1, 5, false, "west: the ray crosses both sides"},
      {11, 5, false, "east: the ray crosses nothing"},
      {5, 11, false, "north"},
      {5, 10, false, "on the north edge: its upper end does not count"},
      {-1, 0, false, "a ray along the south edge through two vertices"},
      {5, 0, true, "on the south edge, its lower end"},
  };
  for (const Case& c : cases) EXPECT_EQ(square_crossings(c.x, c.y) % 2 == 1, c.inside) << c.why;
}

TEST(CountyPolygons, AnEdgeTwoRingsShareCancelsOut) {
  // Each square as its own closed ring; together their union.
  const auto both = [](double x, double y) {
    return square_crossings(x, y) + crossings(kBeside, x, y) + crossings(kBesideClosed, x, y);
  };
  EXPECT_EQ(both(5, 5) % 2, 1);
  EXPECT_EQ(both(15, 5) % 2, 1);
  EXPECT_EQ(both(-5, 5) % 2, 0);  // the ray crosses x = 0, 10 twice and 20
  EXPECT_EQ(both(25, 5) % 2, 0);
}

TEST(CountyPolygons, TheDistanceIsToTheNearestEdgeInTheBand) {
  constexpr double kAll = 1e9;
  EXPECT_DOUBLE_EQ(distance_to_line(kSouthWest, 5, 3, 1, -kAll, kAll), 3);    // to y = 0
  EXPECT_DOUBLE_EQ(distance_to_line(kSouthWest, 5, 3, 2, -kAll, kAll), 3);    // x = 0 is 10 away
  EXPECT_DOUBLE_EQ(distance_to_line(kSouthWest, -3, 14, 1, -kAll, kAll), 5);  // to the end (0, 10)
  EXPECT_DOUBLE_EQ(distance_to_line(kSouthWest, 5, 3, 0.5, -kAll, kAll), 2.5);  // x weighed half
  // The west edge reaches y = 10, out of the band y <= 5: the south edge is the nearest.
  EXPECT_DOUBLE_EQ(distance_to_line(kSouthWest, -3, 8, 1, -kAll, kAll), 3);
  EXPECT_DOUBLE_EQ(distance_to_line(kSouthWest, -3, 8, 1, -kAll, 5), std::hypot(3, 8));
  EXPECT_EQ(distance_to_line(kOnePoint, 0, 0, 1, -kAll, kAll),
            std::numeric_limits<double>::infinity());
}

// Each region's arcs close into rings: every end of an arc is met an even
// number of times. An arc lost in the join would leave a region open, and
// the even-odd rule would then fill or empty half a state.
TEST(CountyMap, EveryRegionCloses) {
  const CountyMap& map = county_map;
  for (const CountyRegion& r : map.regions) {
    std::map<std::pair<std::int32_t, std::int32_t>, int> ends;
    for (int i = r.first_arc; i < r.end_arc; ++i) {
      const auto arc = static_cast<std::size_t>(map.region_arcs[static_cast<std::size_t>(i)]);
      const auto first = static_cast<std::size_t>(map.arc_starts[arc]) * 2;
      const auto last = static_cast<std::size_t>(map.arc_starts[arc + 1]) * 2 - 2;
      ++ends[{map.points[first], map.points[first + 1]}];
      ++ends[{map.points[last], map.points[last + 1]}];
    }
    for (const auto& [point, count] : ends) {
      EXPECT_EQ(count % 2, 0) << "region of zone " << r.zone << r.north_zone << " at "
                              << point.first << ' ' << point.second;
    }
  }
}

// Every zone has counties in the map but those whose areas EPSG gives by
// meridians, islands or a whole state another zone shares.
TEST(CountyMap, EveryZoneOfCountiesHasARegion) {
  std::set<int> drawn;
  for (const CountyRegion& r : county_map.regions)
    drawn.insert({r.zone, r.north_zone, r.south_zone});
  drawn.erase(0);
  std::set<int> undrawn;
  for (const ZoneArea& a : zone_areas) {
    if (!drawn.contains(a.code)) undrawn.insert(a.code);
  }
  const std::set<int> by_box{1600, 1703, 5001, 5002, 5003, 5004, 5005, 5006, 5007,
                             5008, 5009, 5010, 5101, 5102, 5103, 5104, 5105};
  EXPECT_EQ(undrawn, by_box);
  for (const int code : drawn) EXPECT_NE(area_of(code), nullptr) << code;
}

}  // namespace
}  // namespace korvan
