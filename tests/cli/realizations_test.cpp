// EPSG codes of NAD83's realizations, run as the real program: each converts
// exactly as its zone in its unit, both ways, at the northing and easting
// cs2cs gives; codes that are no zone of the table are refused; and
// korvan zones --epsg lists each code with its zone, unit and realization.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_process.h"

namespace korvan {
namespace {

using testing::run_cli;
using testing::Scratch;

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> all;
  for (std::string w; in >> w;) all.push_back(w);
  return all;
}

struct RealizationCase {
  const char* epsg;
  const char* zone;
  const char* units;
  const char* point;  // latitude longitude, degrees
  // cs2cs -f %.5f EPSG:<geographic CRS of the code> EPSG:<code>, in the unit
  double north;
  double east;
};

// 1 mm in the unit: EPSG gives the false origin of a foot CRS to 0.001 ft
// (Oregon North's 2 500 000 m is 8202099.738 ft), which moves its points by
// up to 0.3 mm from the zone's.
double millimetre_in(const std::string& units) {
  constexpr double kMillimetre = 0.001;
  if (units == "us-ft") return kMillimetre * 3937.0 / 1200.0;
  if (units == "ft") return kMillimetre / 0.3048;
  return kMillimetre;
}

TEST(Realizations, EachCodeConvertsAsItsZoneInItsUnit) {
  static const RealizationCase cases[]{
      {"EPSG:6423", "0405", "m", "34.3375 -118.5", 593014.00598, 1953993.67486},  // 2011
      {"EPSG:6424", "0405", "us-ft", "34.3375 -118.5", 1945580.11828, 6410727.58194},
      {"EPSG:2770", "0405", "m", "34.3375 -118.5", 593014.00598, 1953993.67486},  // HARN
      {"EPSG:2874", "0405", "us-ft", "34.3375 -118.5", 1945580.11828, 6410727.58194},
      {"EPSG:3499", "0406", "m", "33.0 -116.5", 592446.67526, 1976637.39568},  // NSRS2007
      {"EPSG:3500", "0406", "us-ft", "33.0 -116.5", 1943718.80075, 6485017.85600},
      // International feet: NAD83(2011) Arizona, HARN and NSRS2007 Oregon.
      {"EPSG:6405", "0202", "ft", "34.0 -111.9", 1091384.43295, 705051.15639},
      {"EPSG:2913", "3601", "ft", "45.5 -122.7", 676066.63742, 7638086.49632},
      {"EPSG:3646", "3601", "ft", "45.5 -122.7", 676066.63742, 7638086.49632},
      {"EPSG:6885", "3601", "ft", "45.5 -122.7", 676066.63742, 7638086.49632},  // CORS96
      // New Jersey and New York East have one definition: each code names
      // the zone of its own area.
      {"EPSG:6527", "2900", "us-ft", "40.2 -74.6", 497782.12057, 464193.39784},
      {"EPSG:6537", "3101", "us-ft", "41.5 -74.0", 971756.83803, 629080.02534},
      // PA11 in Hawaii, and MA11 in Guam, a zone EPSG gives no NAD83 CRS.
      {"EPSG:6633", "5103", "us-ft", "21.3 -157.85", 48457.67704, 1691479.69512},
      {"EPSG:6637", "5400", "m", "13.45 144.78", 194468.46815, 103248.57930},
  };
  Scratch scratch;
  for (const RealizationCase& c : cases) {
    const std::string point = std::string(c.point) + "\n";
    const auto by_code = run_cli({"forward", "-z", c.epsg}, point);
    const auto by_zone = run_cli({"forward", "-z", c.zone, "--units", c.units}, point);
    ASSERT_EQ(by_code.status, 0) << c.epsg << ": " << by_code.err;
    EXPECT_EQ(by_code.out, by_zone.out) << c.epsg;
    EXPECT_EQ(by_code.err, by_zone.err) << c.epsg;
    const auto grid = words(by_code.out);
    ASSERT_GE(grid.size(), 3u) << by_code.out;
    EXPECT_EQ(grid[2], c.zone) << c.epsg;
    EXPECT_NEAR(std::stod(grid[0]), c.north, millimetre_in(c.units)) << c.epsg;
    EXPECT_NEAR(std::stod(grid[1]), c.east, millimetre_in(c.units)) << c.epsg;
    // Back again: the code's northing and easting are read in its unit.
    const std::string plane = grid[0] + " " + grid[1] + "\n";
    const auto back_by_code = run_cli({"inverse", "-z", c.epsg}, plane);
    const auto back_by_zone = run_cli({"inverse", "-z", c.zone, "--units", c.units}, plane);
    EXPECT_EQ(back_by_code.status, 0) << c.epsg << ": " << back_by_code.err;
    EXPECT_EQ(back_by_code.out, back_by_zone.out) << c.epsg;
  }
}

TEST(Realizations, CodesThatAreNoZoneOfTheTableAreRefused) {
  static const char* const refused[]{
      "EPSG:6339",   // NAD83(2011) / UTM zone 10N
      "EPSG:3081",   // NAD83 / Texas State Mapping System, a Lambert of its own
      "EPSG:6786",   // NAD83(2011) / Oregon Baker zone (m), a low-distortion zone
      "EPSG:26979",  // NAD83 / Kentucky North, deprecated: both parallels at 37 58'
      "EPSG:6318",   // NAD83(2011), geographic
      "EPSG:2953",   // NAD83(CSRS) / New Brunswick Stereographic
  };
  Scratch scratch;
  for (const char* code : refused) {
    const auto r = run_cli({"forward", "-z", code}, "37.5 -84.5\n");
    EXPECT_EQ(r.status, 2) << code;
    EXPECT_EQ(r.out, "") << code;
    EXPECT_TRUE(
        r.err.starts_with("korvan: " + std::string(code) + " is not a NAD 83 state plane zone\n"))
        << r.err;
  }
}

TEST(Realizations, ZonesEpsgListsEachCodeWithItsZoneUnitAndRealization) {
  Scratch scratch;
  const auto text = run_cli({"zones", "--epsg"});
  const auto csv = run_cli({"zones", "--epsg", "--csv"});
  ASSERT_EQ(text.status, 0) << text.err;
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_TRUE(text.out.starts_with(" EPSG zone unit  realization     name\n")) << text.out;
  EXPECT_TRUE(csv.out.starts_with("epsg,zone,unit,realization,name\n")) << csv.out;
  static const std::pair<const char*, const char*> rows[]{
      {" 6423 0405 m     NAD83(2011)     NAD83(2011) / California zone 5\n",
       "6423,0405,m,NAD83(2011),\"NAD83(2011) / California zone 5\"\n"},
      {" 2874 0405 us-ft NAD83(HARN)     NAD83(HARN) / California zone 5 (ftUS)\n",
       "2874,0405,us-ft,NAD83(HARN),\"NAD83(HARN) / California zone 5 (ftUS)\"\n"},
      {" 3646 3601 ft    NAD83(NSRS2007) NAD83(NSRS2007) / Oregon North (ft)\n",
       "3646,3601,ft,NAD83(NSRS2007),\"NAD83(NSRS2007) / Oregon North (ft)\"\n"},
      // The codes of plain NAD83 that -z took before stay.
      {"26945 0405 m     NAD83           NAD83 / California zone 5\n",
       "26945,0405,m,NAD83,\"NAD83 / California zone 5\"\n"},
  };
  for (const auto& [line, row] : rows) {
    EXPECT_NE(text.out.find(std::string("\n") + line), std::string::npos) << line;
    EXPECT_NE(csv.out.find(std::string("\n") + row), std::string::npos) << row;
  }
  const auto lines = [](const std::string& out) {
    return std::count(out.begin(), out.end(), '\n');
  };
  EXPECT_EQ(lines(text.out), lines(csv.out));
  // Every code of every realization is told; proj.db holds well over 800.
  EXPECT_GT(lines(csv.out), 800);
}

}  // namespace
}  // namespace korvan
